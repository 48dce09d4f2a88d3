#include "refdata/RefBooks.h"

#include "core/SafeFile.h"
#include "refdata/Factory.h"
#include "refdata/Passwords.h"
#include "refdata/Sortament.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <type_traits>
#include <unistd.h>

namespace velkor {

namespace {

namespace fs = std::filesystem;

constexpr char kCR = 0x0D;
constexpr char kLF = 0x0A;

// Diametr.gaz: the count, then the two 40-byte password slots, then the records.
constexpr std::size_t kDiametrCountSize = 4;
constexpr std::size_t kPasswordBlockSize = 80;
constexpr std::size_t kDiametrRecordsOffset = kDiametrCountSize + kPasswordBlockSize;

// Reads the count line: optional blanks, an optional minus sign, decimal digits, then the line end
// (0x0A, optionally after 0x0D; the end of the file also ends it). Anything else gives nothing. A count
// too large for an int32 is taken as the largest one: the records that follow limit what is read.
// On success `pos` is just past the line.
std::optional<std::int32_t> readCountLine(std::string_view file, std::size_t& pos) {
    std::size_t i = 0;
    while (i < file.size() && (file[i] == ' ' || file[i] == '\t'))
        ++i;
    const bool negative = i < file.size() && file[i] == '-';
    if (negative)
        ++i;
    const std::size_t digitsStart = i;
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    while (i < file.size() && file[i] >= '0' && file[i] <= '9') {
        value = std::min(value * 10 + (file[i] - '0'), kLimit);
        ++i;
    }
    if (i == digitsStart)
        return std::nullopt;
    if (i < file.size() && file[i] == kCR)
        ++i;
    if (i < file.size()) {
        if (file[i] != kLF)
            return std::nullopt;
        ++i;
    }
    pos = i;
    if (negative)
        return static_cast<std::int32_t>(-value < std::numeric_limits<std::int32_t>::min()
                                             ? std::numeric_limits<std::int32_t>::min()
                                             : -value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

template <class Record> std::vector<Record> recordsFromBytes(std::string_view bytes) {
    static_assert(std::is_trivially_copyable_v<Record>);
    std::vector<Record> out(bytes.size() / sizeof(Record));
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Record));
    return out;
}

template <class Record> std::string_view recordBytes(const std::vector<Record>& list) {
    static_assert(std::is_trivially_copyable_v<Record>);
    return {reinterpret_cast<const char*>(list.data()), list.size() * sizeof(Record)};
}

template <class Record> BookRecords<Record> parseCounted(std::string_view file) {
    CountedBook book = parseCountedBook(file, sizeof(Record));
    return {book.count, recordsFromBytes<Record>(book.recordBytes)};
}

template <class Record> std::string encodeCounted(const std::vector<Record>& list) {
    return encodeCountedBook(static_cast<std::int32_t>(list.size()), recordBytes(list));
}

fs::path bookPath(const AppState& state, const char* name) {
    return state.workDir / name;
}

// What a load found: the file's bytes, or that it was missing and has just been created with the factory
// contents, or that neither worked.
enum class Opened { Existing, Created, Failed };

// What this copy of the program last read or wrote of each book is kept in the state (seenBooks) as a
// hash of the bytes that a save would replace, so that a save never writes over a book another copy (or
// another program) has saved since. The bytes themselves are compared, not the file's times, which
// network shares do not always keep. Diametr.gaz is compared without its password block, which a save
// carries over from the file as it finds it and the password change rewrites in place.

std::string bookKey(const fs::path& path) {
    return path.lexically_normal().string();
}

std::uint64_t savedPartHash(const fs::path& path, std::string_view bytes) {
    if (path.filename() != kDiametrFile || bytes.size() <= 4)
        return contentHash(bytes);
    std::string records(bytes.substr(0, 4));
    if (bytes.size() > 4 + kPasswordBlockSize)
        records.append(bytes.substr(4 + kPasswordBlockSize));
    return contentHash(records);
}

void noteBook(const AppState& state, const fs::path& path, std::string_view bytes) {
    state.seenBooks[bookKey(path)] = savedPartHash(path, bytes);
}

// The book as this copy last saw it; nothing when it never did (the save then writes unchecked).
std::optional<std::uint64_t> seenBook(const AppState& state, const fs::path& path) {
    const auto it = state.seenBooks.find(bookKey(path));
    if (it == state.seenBooks.end())
        return std::nullopt;
    return it->second;
}

// A book whose load, reload or save succeeded is one the objects may refer to again; a reload that found
// it damaged keeps it among the unread ones.
void noteRead(const AppState& state, const fs::path& path, bool whole = true) {
    const std::string name = path.filename().string();
    if (whole)
        state.unreadBooks.erase(name);
    else
        state.unreadBooks[name] =
            bookTitle(name) + " \"" + name + "\" не прочитан (" + fileErrorText(kFileDamaged) + ")";
}

// Writes a book over `now`, the file as the save found it. False, with errno kFileChanged, when another
// copy or program has changed it since this copy last read or wrote it; the file then stays as the
// other left it. The write itself is checked against `now`, for a change made during the save.
// `underLock` (when given) brings the bytes up to date with the file as it is under the save's lock.
bool writeBook(const AppState& state, const fs::path& path, std::string bytes, const FileContents& read,
               const std::function<void(std::string&)>& underLock = {}) {
    FileContents now = read;
    // A change between that read and the save's lock that leaves the saved part as this copy saw it (a
    // password changed in place) is read again and the save goes on; any other change refuses the save.
    for (int attempt = 0;; ++attempt) {
        const std::optional<std::uint64_t> seen =
            now.status == ReadStatus::Read ? seenBook(state, path) : std::nullopt;
        if (seen && *seen != savedPartHash(path, now.bytes)) {
            errno = kFileChanged;
            return false;
        }
        const FilePieces pieces{[&](const std::function<bool(std::string_view)>& put) {
            if (underLock)
                underLock(bytes);
            return put(bytes);
        }};
        switch (writeFileChecked(path, pieces, &now.stamp)) {
        case CheckedWrite::Written:
            noteBook(state, path, bytes);
            noteRead(state, path);
            return true;
        case CheckedWrite::Changed:
            if (seen && attempt < 2) {
                now = readFile(path);
                if (now.status == ReadStatus::Read)
                    continue;
            }
            errno = kFileChanged;
            return false;
        case CheckedWrite::Failed:
            break;
        }
        return false;
    }
}

void tell(BookLoad* how, BookLoadStatus status, int error = 0) {
    if (how != nullptr)
        *how = BookLoad{status, error};
}

// Creates a missing book with its factory bytes. A book the folder lets the program create counts as
// created even when its bytes could not all be written (a full disk): the run goes on with the factory
// records in memory, and as nothing half-written is left, the next start creates the book again. `how`
// tells whether the file is on disk.
Opened createBook(const AppState& state, const fs::path& path, const std::string& factoryBytes,
                  BookLoad* how) {
    bool opened = false;
    if (writeFileAtomically(path, factoryBytes, &opened)) {
        noteBook(state, path, factoryBytes);
        tell(how, BookLoadStatus::Created);
        return Opened::Created;
    }
    tell(how, BookLoadStatus::NotCreated, errno);
    return opened ? Opened::Created : Opened::Failed;
}

// Opens a book for a load: reads it, or creates a missing one with the given factory bytes. A file that
// exists but cannot be read is left alone.
Opened openForLoad(const AppState& state, const fs::path& path, std::string& bytes,
                   const std::string& factoryBytes, BookLoad* how) {
    FileContents file = readFile(path);
    switch (file.status) {
    case ReadStatus::Read:
        noteBook(state, path, file.bytes);
        bytes = std::move(file.bytes);
        tell(how, BookLoadStatus::Read);
        return Opened::Existing;
    case ReadStatus::Unreadable:
        tell(how, BookLoadStatus::Unreadable, file.error);
        return Opened::Failed;
    case ReadStatus::Missing:
        break;
    }
    return createBook(state, path, factoryBytes, how);
}

// A save of a book: refused when the file is there but cannot be read, so that a list its load could not
// fill never replaces it.
bool saveBook(const AppState& state, const fs::path& path, std::string_view bytes) {
    const FileContents now = readFile(path);
    if (now.status == ReadStatus::Unreadable) {
        errno = now.error;
        return false;
    }
    return writeBook(state, path, std::string(bytes), now);
}

// The load of a counted book: the count's records, or the factory records for a count of 0 (and for a
// missing file, which is created with them); a negative count loads nothing.
template <class Record>
bool loadCounted(const AppState& state, const fs::path& path, std::vector<Record> factory,
                 std::vector<Record>& loaded, BookLoad* how) {
    loaded.clear();
    std::string bytes;
    switch (openForLoad(state, path, bytes, encodeCounted(factory), how)) {
    case Opened::Failed:
        return false;
    case Opened::Created:
        loaded = std::move(factory);
        return true;
    case Opened::Existing:
        break;
    }
    BookRecords<Record> book = parseCounted<Record>(bytes);
    if (book.count > 0 && book.records.size() < static_cast<std::size_t>(book.count))
        tell(how, BookLoadStatus::Damaged, kFileDamaged);
    if (book.count == 0)
        loaded = std::move(factory);
    else
        loaded = std::move(book.records);
    return true;
}

// The reload of a counted book: the file's records only, never the factory ones. A file that cannot be
// read leaves the list as it is.
template <class Record>
bool reloadCounted(const AppState& state, const fs::path& path, std::vector<Record>& list) {
    const FileContents file = readFile(path);
    if (file.status != ReadStatus::Read)
        return false;
    noteBook(state, path, file.bytes);
    BookRecords<Record> book = parseCounted<Record>(file.bytes);
    noteRead(state, path, book.count <= 0 || book.records.size() == static_cast<std::size_t>(book.count));
    list = std::move(book.records);
    return true;
}

// The first `size` bytes of a file, read without its lock (for a save that holds it through another
// descriptor) and without waiting on anything but a regular file.
bool readHead(const fs::path& path, std::size_t size, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    out.assign(size, '\0');
    const ssize_t got = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::pread(fd, out.data(), size, 0) : -1;
    ::close(fd);
    if (got < 0)
        return false;
    out.resize(static_cast<std::size_t>(got));
    return true;
}

// The 80 bytes of the block that the next Diametr.gaz will hold: the slots of the current file, or the
// factory passwords for the slots it lacks. Nothing when the file exists but cannot be read, so that an
// unreadable file never loses its passwords to a save.
std::optional<std::string> blockForSave(const FileContents& file) {
    if (file.status == ReadStatus::Unreadable)
        return std::nullopt;
    const PasswordBlock block = parsePasswordBlock(file.bytes);
    std::string out;
    for (int slot = 1; slot <= 2; ++slot) {
        const PasswordSlot& s = block.slots[slot - 1];
        const auto slotBytes = s.complete ? s.bytes : factoryPasswordSlot(slot);
        out.append(reinterpret_cast<const char*>(slotBytes.data()), slotBytes.size());
    }
    return out;
}

std::string factoryBlock() {
    std::string out;
    for (int slot = 1; slot <= 2; ++slot) {
        const auto s = factoryPasswordSlot(slot);
        out.append(reinterpret_cast<const char*>(s.data()), s.size());
    }
    return out;
}

} // namespace

// --- Formats ---

CountedBook parseCountedBook(std::string_view file, std::size_t recordSize) {
    CountedBook book;
    std::size_t pos = 0;
    const auto count = readCountLine(file, pos);
    if (!count)
        return book;
    book.count = *count;
    if (book.count <= 0 || recordSize == 0)
        return book;
    const std::string_view raw = file.substr(pos);
    // The expansion only adds bytes, so the file's size bounds what its records can need.
    const std::uint64_t wanted = static_cast<std::uint64_t>(book.count) * recordSize;
    const std::size_t need = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, raw.size()));
    book.recordBytes.reserve(need);
    // Copy the runs between the pairs 0x0D 0x0A, each pair giving one 0x0A.
    std::size_t i = 0;
    while (i < raw.size() && book.recordBytes.size() < need) {
        const std::size_t room = need - book.recordBytes.size();
        const std::size_t pair = raw.find("\r\n", i);
        const std::size_t run = std::min({pair == std::string_view::npos ? raw.size() - i : pair - i, room});
        book.recordBytes.append(raw.data() + i, run);
        i += run;
        if (i == pair && run < room) {
            book.recordBytes.push_back(kLF);
            i += 2;
        }
    }
    book.recordBytes.resize(book.recordBytes.size() / recordSize * recordSize);
    return book;
}

std::string encodeCountedBook(std::int32_t count, std::string_view recordBytes) {
    char digits[16];
    const auto res = std::to_chars(digits, digits + sizeof digits, count);
    std::string out(digits, res.ptr);
    out += "\r\n";
    out.reserve(out.size() + recordBytes.size() + recordBytes.size() / 8);
    std::size_t i = 0;
    while (i < recordBytes.size()) {
        const std::size_t lf = recordBytes.find(kLF, i);
        if (lf == std::string_view::npos) {
            out.append(recordBytes.substr(i));
            break;
        }
        out.append(recordBytes.substr(i, lf - i));
        out += "\r\n";
        i = lf + 1;
    }
    return out;
}

BookRecords<GotvRecord> parseGotvBook(std::string_view file) {
    return parseCounted<GotvRecord>(file);
}
BookRecords<BalonRecord> parseBalonBook(std::string_view file) {
    return parseCounted<BalonRecord>(file);
}
BookRecords<RukavRecord> parseRukavBook(std::string_view file) {
    return parseCounted<RukavRecord>(file);
}
BookRecords<FitingRecord> parseFitingBook(std::string_view file) {
    return parseCounted<FitingRecord>(file);
}

BookRecords<DiametrRecord> parseDiametrBook(std::string_view file) {
    BookRecords<DiametrRecord> book;
    if (file.size() < kDiametrCountSize)
        return book;
    std::memcpy(&book.count, file.data(), sizeof book.count);
    if (book.count <= 0 || file.size() <= kDiametrRecordsOffset)
        return book;
    const std::size_t available = (file.size() - kDiametrRecordsOffset) / sizeof(DiametrRecord);
    const std::size_t n = std::min<std::size_t>(available, static_cast<std::size_t>(book.count));
    book.records =
        recordsFromBytes<DiametrRecord>(file.substr(kDiametrRecordsOffset, n * sizeof(DiametrRecord)));
    return book;
}

std::string encodeGotvBook(const std::vector<GotvRecord>& list) {
    return encodeCounted(list);
}

std::string encodeBalonBook(const std::vector<BalonRecord>& list1, const std::vector<BalonRecord>& list2) {
    std::string bytes(recordBytes(list1));
    bytes += recordBytes(list2);
    return encodeCountedBook(static_cast<std::int32_t>(list1.size() + list2.size()), bytes);
}

std::string encodeRukavBook(const std::vector<RukavRecord>& list) {
    return encodeCounted(list);
}
std::string encodeFitingBook(const std::vector<FitingRecord>& list) {
    return encodeCounted(list);
}

std::string encodeDiametrBook(const std::vector<DiametrRecord>& list, std::string_view passwordBlock) {
    const auto count = static_cast<std::int32_t>(list.size());
    std::string out(reinterpret_cast<const char*>(&count), sizeof count);
    std::string block(passwordBlock.substr(0, kPasswordBlockSize));
    block.resize(kPasswordBlockSize, '\0');
    out += block;
    out += recordBytes(list);
    return out;
}

void splitBalon(const std::vector<BalonRecord>& records, std::vector<BalonRecord>& list1,
                std::vector<BalonRecord>& list2) {
    for (const auto& r : records)
        (r.gasType == Liquefied ? list1 : list2).push_back(r);
}

// --- Agents ---

static bool loadGotvTold(AppState& state, BookLoad* how) {
    return loadCounted(state, bookPath(state, kGotvFile), factoryGotv(), state.gotvList, how);
}

bool saveGotv(const AppState& state) {
    return saveBook(state, bookPath(state, kGotvFile), encodeGotvBook(state.gotvList));
}

bool reloadGotv(AppState& state) {
    return reloadCounted(state, bookPath(state, kGotvFile), state.gotvList);
}

// --- Modules: one file, two lists ---

static bool loadBalonTold(AppState& state, BookLoad* how) {
    state.balonList1.clear();
    state.balonList2.clear();
    std::vector<BalonRecord> loaded;
    const bool ok = loadCounted(state, bookPath(state, kBalonFile), factoryBalon(), loaded, how);
    splitBalon(loaded, state.balonList1, state.balonList2);
    return ok;
}

bool saveBalon(const AppState& state) {
    return saveBook(state, bookPath(state, kBalonFile), encodeBalonBook(state.balonList1, state.balonList2));
}

bool reloadBalon(AppState& state) {
    std::vector<BalonRecord> loaded;
    if (!reloadCounted(state, bookPath(state, kBalonFile), loaded))
        return false;
    state.balonList1.clear();
    state.balonList2.clear();
    splitBalon(loaded, state.balonList1, state.balonList2);
    return true;
}

// --- Hoses ---

static bool loadRukavTold(AppState& state, BookLoad* how) {
    return loadCounted(state, bookPath(state, kRukavFile), factoryRukav(), state.rukavList, how);
}

bool saveRukav(const AppState& state) {
    return saveBook(state, bookPath(state, kRukavFile), encodeRukavBook(state.rukavList));
}

bool reloadRukav(AppState& state) {
    return reloadCounted(state, bookPath(state, kRukavFile), state.rukavList);
}

// --- Fittings ---

static bool loadFitingTold(AppState& state, BookLoad* how) {
    return loadCounted(state, bookPath(state, kFitingFile), factoryFiting(), state.fitingList, how);
}

bool saveFiting(const AppState& state) {
    return saveBook(state, bookPath(state, kFitingFile), encodeFitingBook(state.fitingList));
}

bool reloadFiting(AppState& state) {
    return reloadCounted(state, bookPath(state, kFitingFile), state.fitingList);
}

// --- Pipe sizes and the password block ---

static bool loadDiametrTold(AppState& state, BookLoad* how) {
    state.diametrList.clear();
    const fs::path path = bookPath(state, kDiametrFile);
    const FileContents file = readFile(path);
    if (file.status == ReadStatus::Read) {
        noteBook(state, path, file.bytes);
        tell(how, BookLoadStatus::Read);
        BookRecords<DiametrRecord> book = parseDiametrBook(file.bytes);
        if (book.count > 0 && book.records.size() < static_cast<std::size_t>(book.count))
            tell(how, BookLoadStatus::Damaged, kFileDamaged);
        state.diametrList = book.count == 0 ? factoryDiametr() : std::move(book.records);
        return true;
    }
    if (file.status == ReadStatus::Unreadable) {
        tell(how, BookLoadStatus::Unreadable, file.error);
        return false;
    }
    // A new file gets the factory pipe sizes and the factory passwords, in the digest form.
    std::vector<DiametrRecord> factory = factoryDiametr();
    if (createBook(state, path, encodeDiametrBook(factory, factoryBlock()), how) == Opened::Failed)
        return false;
    state.diametrList = std::move(factory);
    return true;
}

bool saveDiametr(const AppState& state) {
    const fs::path path = bookPath(state, kDiametrFile);
    const FileContents now = readFile(path);
    const auto block = blockForSave(now);
    if (!block) {
        errno = now.error;
        return false;
    }
    // The password block again as the file holds it under the save's lock: a password changed in place
    // since the read above (under the same lock) is carried over, never undone.
    return writeBook(state, path, encodeDiametrBook(state.diametrList, *block), now, [&](std::string& bytes) {
        FileContents locked;
        locked.status = ReadStatus::Read;
        if (!readHead(path, kDiametrRecordsOffset, locked.bytes))
            return;
        if (const auto current = blockForSave(locked))
            bytes.replace(kDiametrCountSize, kPasswordBlockSize, *current);
    });
}

bool reloadDiametr(AppState& state) {
    const fs::path path = bookPath(state, kDiametrFile);
    const FileContents file = readFile(path);
    if (file.status != ReadStatus::Read)
        return false;
    noteBook(state, path, file.bytes);
    BookRecords<DiametrRecord> book = parseDiametrBook(file.bytes);
    noteRead(state, path, book.count <= 0 || book.records.size() == static_cast<std::size_t>(book.count));
    state.diametrList = std::move(book.records);
    return true;
}

// --- The assortment book ---

// Takes the entries of a book file that was read, or its fault.
static void takeSortament(AppState& state, const std::string& bytes) {
    SortamentParse parsed = parseSortament(bytes);
    state.sortamentList = std::move(parsed.entries);
    state.sortamentFault = std::move(parsed.fault);
}

static bool loadSortamentTold(AppState& state, BookLoad* how) {
    state.sortamentList.clear();
    state.sortamentFault.clear();
    const fs::path path = bookPath(state, kSortamentFile);
    std::vector<SortamentRecord> factory = factorySortament();
    std::string bytes;
    switch (openForLoad(state, path, bytes, encodeSortament(factory), how)) {
    case Opened::Failed:
        return false;
    case Opened::Created:
        state.sortamentList = std::move(factory);
        return true;
    case Opened::Existing:
        break;
    }
    takeSortament(state, bytes);
    if (!state.sortamentFault.empty())
        tell(how, BookLoadStatus::Damaged);
    return true;
}

bool saveSortament(const AppState& state) {
    const fs::path path = bookPath(state, kSortamentFile);
    // A book refused at its load is the user's to mend: nothing the window holds replaces it.
    if (!state.sortamentFault.empty()) {
        errno = EINVAL;
        return false;
    }
    const FileContents now = readFile(path);
    if (now.status == ReadStatus::Unreadable) {
        errno = now.error;
        return false;
    }
    if (now.status == ReadStatus::Read && !parseSortament(now.bytes).fault.empty()) {
        errno = kFileChanged;
        return false;
    }
    return writeBook(state, path, encodeSortament(state.sortamentList), now);
}

bool reloadSortament(AppState& state) {
    const fs::path path = bookPath(state, kSortamentFile);
    const FileContents file = readFile(path);
    if (file.status != ReadStatus::Read)
        return false;
    noteBook(state, path, file.bytes);
    takeSortament(state, file.bytes);
    return true;
}

// --- The loads, with and without telling how they found the book ---

namespace {

// Runs a load and keeps in the state whether the objects may refer to the book: not when it could not be
// read, is damaged, or is missing and could not be started (its list is then empty).
bool loadNoting(AppState& state, const char* file, bool (*load)(AppState&, BookLoad*), BookLoad* how) {
    BookLoad found;
    const bool ok = load(state, &found);
    if (how != nullptr)
        *how = found;
    const bool unread = found.status == BookLoadStatus::Unreadable ||
                        found.status == BookLoadStatus::Damaged ||
                        (found.status == BookLoadStatus::NotCreated && !ok);
    if (!unread) {
        state.unreadBooks.erase(file);
        return ok;
    }
    std::string reason = found.error != 0 ? fileErrorText(found.error) : std::string("причина неизвестна");
    if (found.status == BookLoadStatus::NotCreated)
        reason = "файла нет, и создать его не удалось: " + reason;
    state.unreadBooks[file] = bookTitle(file) + " \"" + file + "\" не прочитан (" + reason + ")";
    return ok;
}

} // namespace

std::string bookTitle(std::string_view file) {
    if (file == kGotvFile)
        return "Справочник ГОТВ";
    if (file == kBalonFile)
        return "Справочник модулей";
    if (file == kRukavFile)
        return "Справочник рукавов высокого давления";
    if (file == kFitingFile)
        return "Справочник фитингов";
    if (file == kDiametrFile)
        return "Справочник типоразмеров труб";
    return "Справочник \"" + std::string(file) + "\"";
}

std::string unreadBookMessage(const AppState& state, std::initializer_list<const char*> files,
                              std::string_view consequence) {
    for (const char* file : files)
        if (const auto it = state.unreadBooks.find(file); it != state.unreadBooks.end())
            return it->second + ": " + std::string(consequence);
    return {};
}

bool loadGotv(AppState& state) {
    return loadNoting(state, kGotvFile, loadGotvTold, nullptr);
}

bool loadGotv(AppState& state, BookLoad& how) {
    return loadNoting(state, kGotvFile, loadGotvTold, &how);
}

bool loadBalon(AppState& state) {
    return loadNoting(state, kBalonFile, loadBalonTold, nullptr);
}

bool loadBalon(AppState& state, BookLoad& how) {
    return loadNoting(state, kBalonFile, loadBalonTold, &how);
}

bool loadRukav(AppState& state) {
    return loadNoting(state, kRukavFile, loadRukavTold, nullptr);
}

bool loadRukav(AppState& state, BookLoad& how) {
    return loadNoting(state, kRukavFile, loadRukavTold, &how);
}

bool loadFiting(AppState& state) {
    return loadNoting(state, kFitingFile, loadFitingTold, nullptr);
}

bool loadFiting(AppState& state, BookLoad& how) {
    return loadNoting(state, kFitingFile, loadFitingTold, &how);
}

bool loadDiametr(AppState& state) {
    return loadNoting(state, kDiametrFile, loadDiametrTold, nullptr);
}

bool loadDiametr(AppState& state, BookLoad& how) {
    return loadNoting(state, kDiametrFile, loadDiametrTold, &how);
}

bool loadSortament(AppState& state) {
    return loadSortamentTold(state, nullptr);
}

bool loadSortament(AppState& state, BookLoad& how) {
    return loadSortamentTold(state, &how);
}

} // namespace velkor
