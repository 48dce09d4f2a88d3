// The assortment book: its text format read and written, its factory contents checked against the
// standard's mass formula, its file created, saved, reloaded, and refused whole when damaged.
#include "refdata/Sortament.h"

#include "RefdataTestSupport.h"
#include "TestSupport.h"
#include "refdata/Factory.h"
#include "refdata/RefBooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::putFile;

SortamentRecord pipe(double d, const char* designation, double mass) {
    SortamentRecord r = sortamentEntry(kSortamentPipe, d, {});
    setSortamentDesignation(r, designation);
    r.unitMass = mass;
    return r;
}

SortamentRecord item(SortamentKind kind, const char* name, const char* designation, double mass) {
    SortamentRecord r = sortamentEntry(kind, 0, name);
    setSortamentDesignation(r, designation);
    r.unitMass = mass;
    return r;
}

void expectSame(const std::vector<SortamentRecord>& a, const std::vector<SortamentRecord>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].diameter, b[i].diameter) << i;
        EXPECT_EQ(sortamentItem(a[i]), sortamentItem(b[i])) << i;
        EXPECT_EQ(sortamentDesignation(a[i]), sortamentDesignation(b[i])) << i;
        EXPECT_EQ(a[i].unitMass, b[i].unitMass) << i;
    }
}

TEST(Sortament, EntriesOfEveryKindGoThroughTheTextAndBackExactly) {
    const std::vector<SortamentRecord> entries = {
        pipe(27.3, "Труба 33,5×3,2 ГОСТ 3262-75", 2.39),
        pipe(0.1 + 0.2, "", 1.0 / 3), // a diameter and a mass with no short decimal text
        item(kSortamentModule, "2ЛТ(150-40-12)", "Модуль МГП «Тест» № 5", 61.5),
        item(kSortamentHose, "РВД 16.25.350", "", 0.8),
        item(kSortamentFiting, "Тройник на проток", "Тройник 45×4 ГОСТ 17376-2001", 0),
    };
    const std::string bytes = encodeSortament(entries);
    EXPECT_EQ(bytes.substr(0, bytes.find('\n')), "VELKOR-SORTAMENT 1");
    EXPECT_NE(bytes.find("pipe\t27.3\tТруба 33,5×3,2 ГОСТ 3262-75\t2.39\n"), std::string::npos);
    // No mass is an empty field, not 0.
    EXPECT_NE(bytes.find("fitting\tТройник на проток\tТройник 45×4 ГОСТ 17376-2001\t\n"), std::string::npos);
    const SortamentParse back = parseSortament(bytes);
    EXPECT_EQ(back.fault, "");
    expectSame(back.entries, entries);
    // Windows line ends, a byte order mark and comments are read too.
    std::string windows = "\xEF\xBB\xBF";
    for (const char c : bytes)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    windows += "# the end\r\n\r\n";
    expectSame(parseSortament(windows).entries, entries);
}

// Every way a file can be wrong refuses it whole, naming the line and the fault.
TEST(Sortament, ADamagedFileIsRefusedWholeWithItsLineAndFault) {
    const std::string head = "VELKOR-SORTAMENT 1\npipe\t32\tТруба 38×3 ГОСТ 8732-78\t2.59\n";
    const struct {
        std::string file;
        const char* fault; // the start of the fault
    } cases[] = {
        {"", "файл пуст"},
        {"VELKOR-SORTAMEN 1\n", "строка 1: первая строка файла должна быть"},
        {"GOTV\r\n", "строка 1: первая строка"},
        {"VELKOR-SORTAMENT x\n", "строка 1: версия файла «x» не число"},
        {"VELKOR-SORTAMENT 2\npipe\t32\t\t\n", "строка 1: файл версии 2 записан более новой программой"},
        {head + "pipe\t36\tx\n", "строка 3: ожидается 4 поля"},
        {head + "pipe\t36\tx\t1\t2\n", "строка 3: ожидается 4 поля"},
        {head + "tube\t36\tx\t1\n", "строка 3: неизвестный вид записи «tube»"},
        {head + "pipe\t0\tx\t1\n", "строка 3: диаметр трубы «0» не положительное число"},
        {head + "pipe\t3,6\tx\t1\n", "строка 3: диаметр трубы «3,6»"},
        {head + "pipe\tnan\tx\t1\n", "строка 3: диаметр трубы «nan»"},
        {head + "pipe\t36\tx\t-1\n", "строка 3: масса «-1» не неотрицательное число"},
        {head + "pipe\t36\tx\t 1\n", "строка 3: масса « 1»"},
        {head + "pipe\t32.0\tx\t1\n", "строка 3: запись для «32.0» уже есть выше"},
        {head + "module\t\tx\t1\n", "строка 3: не указано наименование"},
        {head + "hose\t" + std::string(51, 'a') + "\tx\t1\n", "строка 3: наименование длиннее 50"},
        {head + "hose\ta\t" + std::string(101, 'a') + "\t1\n", "строка 3: обозначение длиннее 100"},
        {head + "hose\ta\t\xC3\x28\t1\n", "строка 3: поле не в кодировке UTF-8"},
        {head + "hose\ta\t\xE0\x80\xAF\t1\n", "строка 3: поле не в кодировке UTF-8"}, // overlong
        {head + "hose\ta\tx\x01y\t1\n", "строка 3: поле не в кодировке UTF-8 или содержит управляющие"},
        {head + std::string("hose\ta\0\tx\t1\n", 12), "файл содержит нулевые байты"},
    };
    for (const auto& c : cases) {
        const SortamentParse p = parseSortament(c.file);
        EXPECT_TRUE(p.entries.empty()) << c.file;
        EXPECT_EQ(p.fault.substr(0, std::string(c.fault).size()), c.fault) << c.file << " -> " << p.fault;
    }
}

// Damage made at random to a good file (bytes replaced, dropped, doubled, the file cut short): every
// result is either refused whole with a fault or read as entries that write back and read again alike.
TEST(Sortament, DamagedBytesAreRefusedOrReadBackAlike) {
    std::vector<SortamentRecord> entries = factorySortament();
    entries.push_back(item(kSortamentModule, "2ЛТ(150-40-12)", "Модуль № 5 «Т»", 61.5));
    const std::string good = encodeSortament(entries);
    std::mt19937 random(28);
    int refused = 0, read = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < edits && !bytes.empty(); ++k) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                bytes.erase(at, 1 + random() % 8);
                break;
            case 2:
                bytes.insert(at, bytes.substr(at, 1 + random() % 8));
                break;
            default:
                bytes.resize(at);
                break;
            }
        }
        const SortamentParse p = parseSortament(bytes);
        if (!p.fault.empty()) {
            EXPECT_TRUE(p.entries.empty());
            ++refused;
            continue;
        }
        ++read;
        const SortamentParse again = parseSortament(encodeSortament(p.entries));
        ASSERT_EQ(again.fault, "") << bytes;
        expectSame(again.entries, p.entries);
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(read, 100);
}

// The factory pipes: ГОСТ 8732-78 pipes D×s whose inner diameter D - 2s is the factory size, with the
// standard's mass of 1 m, 0.02466 s (D - s) kg, to 0.01; worked out here from the designation's figures.
TEST(Sortament, FactoryPipesMatchTheirSizesAndTheStandardsMassFormula) {
    const std::vector<SortamentRecord> factory = factorySortament();
    ASSERT_FALSE(factory.empty());
    std::vector<double> sizes;
    for (const DiametrRecord& d : factoryDiametr())
        sizes.push_back(d.diameter);
    for (const SortamentRecord& r : factory) {
        SCOPED_TRACE(sortamentDesignation(r));
        EXPECT_EQ(r.kind, kSortamentPipe);
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), r.diameter), sizes.end());
        double outer = 0, wall = 0;
        std::string text = sortamentDesignation(r);
        for (char& c : text)
            if (c == ',')
                c = '.';
        const auto times = text.find("×");
        ASSERT_NE(times, std::string::npos);
        ASSERT_EQ(std::sscanf(text.c_str(), "Труба %lf", &outer), 1);
        ASSERT_EQ(std::sscanf(text.c_str() + times + std::string("×").size(), "%lf", &wall), 1);
        EXPECT_NE(text.find(" ГОСТ 8732-78"), std::string::npos);
        EXPECT_NEAR(outer - 2 * wall, r.diameter, 1e-9);
        EXPECT_NEAR(r.unitMass, 0.02466 * wall * (outer - wall), 0.005 + 1e-9);
    }
}

AppState stateIn(const test::TempDir& dir) {
    AppState s;
    s.workDir = dir.path();
    return s;
}

TEST(Sortament, AMissingBookIsCreatedWithTheFactoryContentsAndSavedEditsLoadBack) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    BookLoad how;
    ASSERT_TRUE(loadSortament(s, how));
    EXPECT_EQ(how.status, BookLoadStatus::Created);
    EXPECT_EQ(fileBytes(dir / kSortamentFile), encodeSortament(factorySortament()));
    expectSame(s.sortamentList, factorySortament());

    s.sortamentList.push_back(item(kSortamentModule, "2ЛТ(150-40-12)", "Модуль № 1", 70.25));
    ASSERT_TRUE(saveSortament(s));
    AppState again = stateIn(dir);
    ASSERT_TRUE(loadSortament(again, how));
    EXPECT_EQ(how.status, BookLoadStatus::Read);
    expectSame(again.sortamentList, s.sortamentList);
    // A reload drops what was not saved.
    again.sortamentList.clear();
    ASSERT_TRUE(reloadSortament(again));
    expectSame(again.sortamentList, s.sortamentList);
}

// A damaged book is told, leaves the list empty, and neither the program's save nor its reload replaces
// the user's file; once mended, a reload reads it.
TEST(Sortament, ADamagedBookIsToldAndNeverSavedOver) {
    test::TempDir dir;
    const std::string damaged = "VELKOR-SORTAMENT 1\npipe\t32\tТруба\t2.59\nmodule\n";
    putFile(dir / kSortamentFile, damaged);
    AppState s = stateIn(dir);
    BookLoad how;
    EXPECT_TRUE(loadSortament(s, how));
    EXPECT_EQ(how.status, BookLoadStatus::Damaged);
    EXPECT_TRUE(s.sortamentList.empty());
    EXPECT_EQ(s.sortamentFault.rfind("строка 3: ожидается 4 поля", 0), 0u) << s.sortamentFault;
    s.sortamentList = factorySortament();
    EXPECT_FALSE(saveSortament(s));
    EXPECT_EQ(fileBytes(dir / kSortamentFile), damaged);

    // Another program mends the file meanwhile: a reload reads it and the fault is gone.
    putFile(dir / kSortamentFile, encodeSortament({pipe(32, "Труба 38×3 ГОСТ 8732-78", 2.59)}));
    ASSERT_TRUE(reloadSortament(s));
    EXPECT_EQ(s.sortamentFault, "");
    ASSERT_EQ(s.sortamentList.size(), 1u);
    EXPECT_TRUE(saveSortament(s));

    // A file damaged after a good load is not saved over either.
    putFile(dir / kSortamentFile, "not a book");
    EXPECT_FALSE(saveSortament(s));
    EXPECT_EQ(fileBytes(dir / kSortamentFile), "not a book");
}

TEST(Sortament, EntriesAreFoundByDiameterOrByName) {
    const std::vector<SortamentRecord> entries = {pipe(32, "a", 1), item(kSortamentHose, "РВД 1", "b", 2),
                                                  item(kSortamentFiting, "РВД 1", "c", 3)};
    EXPECT_EQ(sortamentDesignation(*findSortament(entries, kSortamentPipe, 32, {})), "a");
    EXPECT_EQ(findSortament(entries, kSortamentPipe, 32.5, {}), nullptr);
    EXPECT_EQ(sortamentDesignation(*findSortament(entries, kSortamentFiting, 0, "РВД 1")), "c");
    EXPECT_EQ(findSortament(entries, kSortamentModule, 0, "РВД 1"), nullptr);
}

} // namespace
} // namespace velkor
