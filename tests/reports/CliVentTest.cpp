// velkor-cli calc with the room's pressure limit: the pressure-relief opening in the JSON and at the end of
// both hydraulic reports, its two inputs saved in the zone's reserved bytes, and an object file written
// without them calculated and saved byte for byte as before.
#include "CliSupport.h"
#include "DocxReader.h"
#include "core/Cp1251.h"
#include "core/File1.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velkor {
namespace {

// Where the first object's first zone starts in an object file: the count, the 408-byte header and the
// zone count before it.
constexpr std::size_t kFirstZone = 4 + 408 + 4;
constexpr std::size_t kPressureLimitAt = kFirstZone + 80;
constexpr std::size_t kOpenAreaAt = kFirstZone + 88;

std::string sample() {
    return readWholeFile(VELKOR_SAMPLE).value_or("");
}

template <class T> void patch(std::string& file, std::size_t at, T value) {
    std::memcpy(file.data() + at, &value, sizeof value);
}

double doubleAt(const std::string& file, std::size_t at) {
    double value = 0;
    std::memcpy(&value, file.data() + at, sizeof value);
    return value;
}

// The check room: the bundled sample (a 3 x 2 x 2.5 m store, four 100 l modules, one nozzle) at
// 5.915 kg/m3, that is 248.5 kg of CO2, with Tmin −20 °C; T0 20 °C and the height 0 m as in the sample.
std::string checkRoom() {
    std::string file = sample();
    patch<std::int32_t>(file, 4 + 288, -20); // tMin
    patch<double>(file, 4 + 400, 5.915);     // massConcentrationNorm
    return file;
}

// The lines of the text report (read from Windows-1251), without their CR.
std::vector<std::string> textLines(const std::filesystem::path& file) {
    const std::string text = fromCp1251(readWholeFile(file).value_or(""));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(CliVent, TheCheckRoomInTheJsonAndBothReports) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "check.vlk", checkRoom()));
    const test::CliRun run = test::runCli(
        dir.path(), "calc check.vlk 1 --room-pressure 500 --open-area 0 --text-report r --docx-report r");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& zone = run.json["object"]["zones"][0];
    EXPECT_EQ(zone["mass"], 248.5);
    EXPECT_EQ(zone["pressureLimit"], 500.0);
    EXPECT_EQ(zone["openArea"], 0.0);
    ASSERT_EQ(run.json["vent"].size(), 1u);
    const auto& vent = run.json["vent"][0];
    EXPECT_EQ(vent["pressureLimit"], 500.0);
    EXPECT_EQ(vent["openArea"], 0.0);
    EXPECT_NEAR(vent["area"].get<double>(), 0.216, 0.002);
    EXPECT_EQ(vent["needed"], true);
    EXPECT_NEAR(vent["rho1"].get<double>(), 2.176, 0.0005);
    EXPECT_NEAR(vent["rhoAir"].get<double>(), 353 / 293.15, 1e-12);
    EXPECT_EQ(vent["pa"], 0.1013);
    EXPECT_EQ(vent["kh"], 1.0);
    const std::string area = numberText(roundHalf(vent["area"].get<double>(), 4));
    const std::string time = numberText(roundHalf(zone["dischargeTime"].get<double>(), 1));

    // The text report ends with the block.
    const std::vector<std::string> lines = textLines(dir / "r.txt");
    ASSERT_GE(lines.size(), 14u);
    const std::vector<std::string> block(lines.end() - 14, lines.end());
    EXPECT_EQ(block[0], "     ПЛОЩАДЬ ПРОЕМА ДЛЯ СБРОСА ИЗБЫТОЧНОГО ДАВЛЕНИЯ");
    EXPECT_EQ(block[2],
              "F = K2*K3*Мр / (0.7*K1*р1*t) * sqrt(рв / (7E6*pа*(((Рпр + pа) / pа)^0.2857 - 1))) - Fо");
    const std::vector<std::string> figures = {
        "Допустимое избыточное давление в помещении Рпр, Па   -   500",
        "Площадь проемов, открытых при выпуске ГОТВ, Fо, кв.м   -   0",
        "Масса ГОТВ для создания огнетушащей концентрации Мр, кг   -   248.5",
        "Время выпуска ГОТВ t, с   -   " + time,
        "Коэффициенты K1; K2; K3   -   1.05; 1.2; 1",
        "Коэффициент высоты над уровнем моря Kh   -   1",
        "Плотность паров ГОТВ при Tmin = -20 °C, р1, кг/куб.м   -   2.176",
        "Плотность воздуха в помещении при T0 = 20 °C, рв, кг/куб.м   -   1.204",
        "Атмосферное давление pа, МПа   -   0.1013",
        "Площадь проема сброса давления, кв.м F   -   " + area,
    };
    EXPECT_EQ(std::vector<std::string>(block.begin() + 4, block.end()), figures);

    // The Word report: the same block as the last text before the schematic's pages.
    const nlohmann::json docx = test::readDocx(dir / "r.docx");
    const nlohmann::json& body = test::bodyOf(docx);
    std::size_t heading = body.size();
    for (std::size_t i = 0; i < body.size(); ++i)
        if (body[i]["type"] == "p" && body[i]["text"] == "ПЛОЩАДЬ ПРОЕМА ДЛЯ СБРОСА ИЗБЫТОЧНОГО ДАВЛЕНИЯ")
            heading = i;
    ASSERT_LT(heading, body.size());
    std::size_t table = heading;
    while (table < body.size() && body[table]["type"] != "table")
        ++table;
    ASSERT_LT(table, body.size());
    const auto& cells = body[table]["cells"];
    ASSERT_EQ(cells.size(), figures.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const std::string caption = cells[r][0][0]["text"];
        const std::string value = cells[r][1][0]["text"];
        EXPECT_EQ(caption + "   -   " + value.substr(value.find_first_not_of('\t')), figures[r]);
    }
}

TEST(CliVent, WithoutThePressureLimitOrAfterAFailedRunNothingIsCalculated) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "check.vlk", checkRoom()));
    const test::CliRun none = test::runCli(dir.path(), "calc check.vlk 1 --text-report r");
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.json["vent"], nlohmann::ordered_json::array({nullptr}));
    // A report without the limit is the report as it was: no block.
    const std::vector<std::string> lines = textLines(dir / "r.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Объем трубопроводов от объема жидкой фазы ГОТВ составляет,%", 0), 0u);

    const test::CliRun failed =
        test::runCli(dir.path(), "calc check.vlk 1 --room-pressure 500 --time '' --text-report f");
    EXPECT_EQ(failed.status, 3) << failed.err;
    EXPECT_EQ(failed.json["vent"], nlohmann::ordered_json::array({nullptr}));
    const std::vector<std::string> stale = textLines(dir / "f.txt");
    ASSERT_FALSE(stale.empty());
    EXPECT_EQ(stale.back(), "Площадь проема сброса давления, кв.м F   -   не рассчитана: нет результатов "
                            "гидравлического расчета");
}

// An object file written without the two inputs (zeros in the zone's reserved bytes) reads, calculates and
// saves byte for byte as before: the bundled sample, made before them, comes back unchanged.
TEST(CliVent, AFileWrittenWithoutTheInputsSavesBackUnchanged) {
    test::TempDir dir;
    const std::string before = sample();
    ASSERT_EQ(before.size() > kOpenAreaAt + 8 + 8, true);
    for (std::size_t at = kPressureLimitAt; at < kFirstZone + 104; ++at)
        ASSERT_EQ(before[at], '\0') << at;
    ASSERT_TRUE(writeFileAtomically(dir / "sample.vlk", before));
    const test::CliRun run = test::runCli(dir.path(), "calc sample.vlk 1 --save");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json["vent"], nlohmann::ordered_json::array({nullptr}));
    EXPECT_TRUE(readWholeFile(dir / "sample.vlk").value_or("") == before);

    // With the inputs given, the save changes exactly their 16 bytes.
    const test::CliRun given =
        test::runCli(dir.path(), "calc sample.vlk 1 --room-pressure 500.5 --open-area 0.05 --save");
    ASSERT_EQ(given.status, 0) << given.err;
    const std::string after = readWholeFile(dir / "sample.vlk").value_or("");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(doubleAt(after, kPressureLimitAt), 500.5);
    EXPECT_EQ(doubleAt(after, kOpenAreaAt), 0.05);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (i < kPressureLimitAt || i >= kOpenAreaAt + 8)
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
    // They are read back: the next run calculates with them without being told.
    const test::CliRun again = test::runCli(dir.path(), "calc sample.vlk 1");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.json["vent"][0]["pressureLimit"], 500.5);
    EXPECT_EQ(again.json["vent"][0]["openArea"], 0.05);
}

TEST(CliVent, ValuesThatAreNoNumberAreUsageErrors) {
    const struct {
        const char* args;
        const char* told;
    } cases[] = {
        {"--room-pressure x", "параметр \"--room-pressure\": нужно неотрицательное число, а не \"x\""},
        {"--room-pressure -500", "параметр \"--room-pressure\": нужно неотрицательное число, а не \"-500\""},
        {"--room-pressure 1e3", "параметр \"--room-pressure\": нужно неотрицательное число, а не \"1e3\""},
        {"--room-pressure 5,5", "параметр \"--room-pressure\": нужно неотрицательное число, а не \"5,5\""},
        {"--open-area ''", "параметр \"--open-area\": нужно неотрицательное число, а не \"\""},
        {"--open-area 0.1.2", "параметр \"--open-area\": нужно неотрицательное число, а не \"0.1.2\""},
        {"--open-area", "параметр \"--open-area\": не указано значение M2"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const test::CliRun run = test::runCli(dir.path(), std::string("calc t.vlk 1 ") + c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.err, "velkor-cli: " + std::string(c.told) +
                               "\nИспользование: velkor-cli calc ФАЙЛ N [ПАРАМЕТР]... (подробнее: velkor-cli "
                               "--help)\n")
            << c.args;
    }
}

} // namespace
} // namespace velkor
