// Feeds arbitrary bytes to the reference book readers. The first byte chooses the book (0 GOTV.gaz,
// 1 Balon.gaz, 2 Rukav.gaz, 3 Fiting.gaz, 4 Diametr.gaz, by its value modulo 5; the values 250 to 254
// also run the load, save and reload on a real file, which is slow for every save flushes to disk); the
// rest is the file. Besides the sanitizers it checks that what was read
// is written back and read again to the same records.
#include "core/SafeFile.h"
#include "model/AppState.h"
#include "refdata/Passwords.h"
#include "refdata/RefBooks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using namespace velkor;

void require(bool condition) {
    if (!condition)
        std::abort();
}

template <class Record> std::string images(const std::vector<Record>& list) {
    return std::string(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(Record));
}

// The records read stay within what the file and its count allow.
template <class Record> void checkBounds(const BookRecords<Record>& book, std::string_view file) {
    require(book.records.size() * sizeof(Record) <= file.size());
    require(book.count > 0 || book.records.empty());
    require(book.records.size() <= static_cast<std::size_t>(book.count > 0 ? book.count : 0));
}

template <class Record>
void checkCounted(std::string_view file, BookRecords<Record> (*parse)(std::string_view),
                  std::string (*encode)(const std::vector<Record>&)) {
    const BookRecords<Record> book = parse(file);
    checkBounds(book, file);
    const BookRecords<Record> again = parse(encode(book.records));
    require(again.count == static_cast<std::int32_t>(book.records.size()));
    require(images(again.records) == images(book.records));
}

void checkBalon(std::string_view file) {
    const BookRecords<BalonRecord> book = parseBalonBook(file);
    checkBounds(book, file);
    std::vector<BalonRecord> list1, list2;
    splitBalon(book.records, list1, list2);
    require(list1.size() + list2.size() == book.records.size());
    for (const auto& r : list1)
        require(r.gasType == Liquefied);
    for (const auto& r : list2)
        require(r.gasType != Liquefied);
    const BookRecords<BalonRecord> again = parseBalonBook(encodeBalonBook(list1, list2));
    require(images(again.records) == images(list1) + images(list2));
}

void checkDiametr(std::string_view file) {
    const BookRecords<DiametrRecord> book = parseDiametrBook(file);
    checkBounds(book, file);
    const PasswordBlock block = parsePasswordBlock(file);
    std::string raw;
    for (const auto& slot : block.slots) {
        raw.append(reinterpret_cast<const char*>(slot.bytes.data()), slot.bytes.size());
        // Digest checks cost a deliberate hundred thousand hashes or more: only the scrambled form here.
        if (!isDigestSlot(slot)) {
            const int n = static_cast<int>(&slot - block.slots) + 1;
            const bool empty = checkPassword(block, n, "");
            require(!empty || slot.complete); // a cut-off slot never lets the empty password in
            checkPassword(block, n, "gazuser");
            checkPassword(block, n, "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c");
        }
    }
    const BookRecords<DiametrRecord> again = parseDiametrBook(encodeDiametrBook(book.records, raw));
    require(images(again.records) == images(book.records));
}

// The same through the files: load, save, reload.
void checkFiles(int book, std::string_view file) {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velkor-fuzz-books-XXXXXX").string();
        require(::mkdtemp(tmpl.data()) != nullptr);
        return std::filesystem::path(tmpl);
    }();
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::error_code ec;
                   std::filesystem::remove_all(dir, ec);
               }) == 0;
    }();
    (void)cleanup;
    const char* names[] = {kGotvFile, kBalonFile, kRukavFile, kFitingFile, kDiametrFile};
    AppState state;
    state.workDir = dir;
    require(writeFileAtomically(dir / names[book], file));
    switch (book) {
    case 0:
        require(loadGotv(state) && saveGotv(state) && reloadGotv(state));
        break;
    case 1:
        require(loadBalon(state) && saveBalon(state) && reloadBalon(state));
        break;
    case 2:
        require(loadRukav(state) && saveRukav(state) && reloadRukav(state));
        break;
    case 3:
        require(loadFiting(state) && saveFiting(state) && reloadFiting(state));
        break;
    default:
        require(loadDiametr(state));
        // A save into a file without a whole password block hashes the factory passwords: too slow here.
        if (file.size() >= 84)
            require(saveDiametr(state) && reloadDiametr(state));
        require(readPasswordBlock(state).has_value());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int book = data[0] % 5;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (book) {
    case 0:
        checkCounted<GotvRecord>(file, parseGotvBook, encodeGotvBook);
        break;
    case 1:
        checkBalon(file);
        break;
    case 2:
        checkCounted<RukavRecord>(file, parseRukavBook, encodeRukavBook);
        break;
    case 3:
        checkCounted<FitingRecord>(file, parseFitingBook, encodeFitingBook);
        break;
    default:
        checkDiametr(file);
        break;
    }
    if (data[0] >= 250)
        checkFiles(book, file);
    return 0;
}
