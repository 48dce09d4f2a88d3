/*
 * Turns the text of the assortment book into records and back, supplies its factory records and
 * finds the record for a pipe size or a named item. The text is a header line with a version, then
 * one record per line in four tab-separated fields: kind, diameter or item, designation, mass.
 * parseSortament takes the whole text or none of it, the first fault ending the reading with a
 * message. encodeSortament writes the same layout through the same kind table. Nothing here opens
 * a file or keeps state between calls.
 */
#include "refdata/Sortament.h"

#include "core/BoxText.h"
#include "core/Cp1251.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace velkor {

namespace {

struct KindName {
    SortamentKind kind;
    const char* name;
};
// Used both ways: parseSortament looks up a kind by name, encodeSortament a name by kind. The
// names are therefore part of the file format, and renaming one makes the books already written
// unreadable. A new kind needs a row here and a mention in the message that lists the permitted
// names.
constexpr KindName kKinds[] = {{kSortamentPipe, "pipe"},
                               {kSortamentModule, "module"},
                               {kSortamentHose, "hose"},
                               {kSortamentFiting, "fitting"}};

// The factory pipes: seamless hot-formed steel pipes of ГОСТ 8732-78 whose inner diameter D - 2s is
// exactly a factory pipe size, the thinnest wall of the standard's range that gives it; the mass of one
// metre is the standard's M = 0.02466 s (D - s), kg, rounded to 0.01 as its table prints it. The factory
// size of 15 mm has no such pipe the program could name with certainty and has no entry.
struct FactoryPipe {
    double diameter; // inner, mm
    const char* designation;
    double mass; // kg per m
};
// First row worked through: 25 - 2 × 2.5 = 20 mm inside, and 0.02466 × 2.5 × (25 - 2.5) = 1.387,
// kept as 1.39 kg.
constexpr FactoryPipe kFactoryPipes[] = {
    {20, "Труба 25×2,5 ГОСТ 8732-78", 1.39},  {23, "Труба 28×2,5 ГОСТ 8732-78", 1.57},
    {26, "Труба 32×3 ГОСТ 8732-78", 2.15},    {32, "Труба 38×3 ГОСТ 8732-78", 2.59},
    {36, "Труба 42×3 ГОСТ 8732-78", 2.89},    {39, "Труба 45×3 ГОСТ 8732-78", 3.11},
    {42, "Труба 50×4 ГОСТ 8732-78", 4.54},    {50, "Труба 57×3,5 ГОСТ 8732-78", 4.62},
    {60, "Труба 68×4 ГОСТ 8732-78", 6.31},    {68, "Труба 76×4 ГОСТ 8732-78", 7.10},
    {80, "Труба 89×4,5 ГОСТ 8732-78", 9.38},  {90, "Труба 102×6 ГОСТ 8732-78", 14.20},
    {100, "Труба 108×4 ГОСТ 8732-78", 10.26},
};

// The characters of a UTF-8 text; -1 when it is not valid UTF-8 (overlong forms, surrogates and code
// points beyond U+10FFFF included) or holds a control character.
int utf8Chars(std::string_view s) {
    int chars = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                return -1;
            n = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte gives the length and the top bits of the code point; each following
            // byte adds six more. For D0 A2: 0x10, then (0x10 << 6) | 0x22 = 0x422, one character
            // from two bytes.
            n = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 4;
            cp = c & 0x07;
        } else {
            return -1;
        }
        // Must come before the loop below, which would otherwise read past the end of a text cut
        // in the middle of a character.
        if (i + n > s.size())
            return -1;
        for (std::size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The least code point that needs n bytes, indexed by n. C0 80 decodes to 0, below 0x80,
        // so it is refused as overlong.
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        i += n;
        ++chars;
    }
    return chars;
}

// Cuts the text to the given number of characters, then to N - 1 bytes. The field is cleared
// first, so a shorter text leaves no remains of the old one and the last byte stays zero.
template <std::size_t N> void setFieldUtf8(char (&field)[N], std::string_view utf8, int chars) {
    const std::string text = firstChars(utf8, static_cast<std::size_t>(chars));
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A number of the file: plain decimal digits with "." (what from_chars reads, no blanks, the whole field).
std::optional<double> readNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared too: "2,5"
    // stops at the comma and is refused. It also reads "inf" and "nan", hence the isfinite test. A
    // minus sign passes, so callers check the range themselves.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// to_chars without a precision gives the shortest text that reads back as the same double,
// whatever the locale: 2.5 becomes "2.5". A diameter therefore survives saving and loading
// unchanged.
std::string numberField(double x) {
    char text[64];
    const auto res = std::to_chars(text, text + sizeof text, x);
    return std::string(text, res.ptr);
}

// Keeps empty fields, so a line ending in a tab still has its last field: "pipe", "20" and two
// empty fields give four. The views point into the line and live no longer than its text.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// "«text»" for a message, the text cut so that a long damaged line does not flood it.
std::string quoted(std::string_view text) {
    constexpr int kShown = 40;
    const int chars = utf8Chars(text);
    if (chars < 0)
        return "(не в кодировке UTF-8)";
    return "«" + firstChars(text, kShown) + (chars > kShown ? "…" : "") + "»";
}

using Key = std::tuple<std::int32_t, double, std::string>;

// What makes a record unique in the book. The part that does not apply to the kind is left blank,
// and the kind comes first, so a module and a hose may share an item name.
Key keyOf(const SortamentRecord& r) {
    return {r.kind, r.kind == kSortamentPipe ? r.diameter : 0.0,
            r.kind == kSortamentPipe ? std::string() : sortamentItem(r)};
}

} // namespace

std::string sortamentItem(const SortamentRecord& r) {
    return std::string(fieldBytes(r.item));
}

std::string sortamentDesignation(const SortamentRecord& r) {
    return std::string(fieldBytes(r.designation));
}

// Cuts a longer text silently; parseSortament checks the length beforehand so that it can refuse
// the line instead.
void setSortamentItem(SortamentRecord& r, std::string_view utf8) {
    setFieldUtf8(r.item, utf8, kSortamentItemChars);
}

void setSortamentDesignation(SortamentRecord& r, std::string_view utf8) {
    setFieldUtf8(r.designation, utf8, kSortamentDesignationChars);
}

// Only the argument that matters for the kind is stored: the item is ignored for a pipe, the
// diameter for the rest.
SortamentRecord sortamentEntry(SortamentKind kind, double diameter, std::string_view item) {
    SortamentRecord r{};
    r.kind = kind;
    if (kind == kSortamentPipe)
        r.diameter = diameter;
    else
        setSortamentItem(r, item);
    return r;
}

SortamentParse parseSortament(std::string_view file) {
    SortamentParse out;
    auto refuse = [&out](int line, const std::string& why) {
        out.entries.clear();
        out.fault = line > 0 ? "строка " + std::to_string(line) + ": " + why : why;
        return out;
    };
    if (file.find('\0') != std::string_view::npos)
        return refuse(0, "файл содержит нулевые байты: это не текстовый файл");
    std::set<Key> keys;
    std::size_t pos = 0;
    int number = 0;
    bool headerSeen = false;
    while (pos < file.size()) {
        const std::size_t end = file.find('\n', pos);
        std::string_view line =
            file.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // A last line without a line feed is still read, and a final line feed does not produce an
        // extra empty line.
        pos = end == std::string_view::npos ? file.size() : end + 1;
        ++number;
        // With CR LF endings the CR would otherwise stay in the last field, and readNumber, which
        // wants the whole field, would refuse the version or the mass.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!headerSeen) {
            // A UTF-8 byte order mark, as some editors write, is let pass.
            if (line.substr(0, 3) == "\xEF\xBB\xBF")
                line.remove_prefix(3);
            const std::string_view header(kSortamentHeader);
            // The length test comes before the indexing: the line must hold the header, a space
            // and at least one more character.
            if (line.substr(0, header.size()) != header || line.size() < header.size() + 2 ||
                line[header.size()] != ' ')
                return refuse(number, std::string("первая строка файла должна быть «") + kSortamentHeader +
                                          " " + std::to_string(kSortamentVersion) + "»");
            const auto version = readNumber(line.substr(header.size() + 1));
            // The version is read as a double, so a fraction has to be refused explicitly. Older
            // whole versions go through the same reading as the current one.
            if (!version || *version != std::floor(*version) || *version < 1)
                return refuse(number, "версия файла " + quoted(line.substr(header.size() + 1)) + " не число");
            if (*version > kSortamentVersion)
                return refuse(number, "файл версии " + numberField(*version) +
                                          " записан более новой программой; эта читает версию " +
                                          std::to_string(kSortamentVersion));
            headerSeen = true;
            continue;
        }
        // Skipped lines have already been counted, so the numbers in messages match those a text
        // editor shows. The header cannot be preceded by such lines.
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string_view> fields = splitTabs(line);
        if (fields.size() != 4)
            return refuse(number, "ожидается 4 поля через табуляцию (вид, диаметр или наименование, "
                                  "обозначение, масса), а их " +
                                      std::to_string(fields.size()));
        // Done for every field before the length checks below: utf8Chars returns -1 for a bad
        // text, which would pass a test for "longer than the limit".
        for (const std::string_view f : fields)
            if (utf8Chars(f) < 0)
                return refuse(number, "поле не в кодировке UTF-8 или содержит управляющие символы");
        SortamentRecord r{};
        const KindName* kind = nullptr;
        for (const KindName& k : kKinds)
            if (fields[0] == k.name)
                kind = &k;
        if (!kind)
            return refuse(number, "неизвестный вид записи " + quoted(fields[0]) +
                                      " (допустимы pipe, module, hose, fitting)");
        r.kind = kind->kind;
        if (r.kind == kSortamentPipe) {
            const auto d = readNumber(fields[1]);
            if (!d || !(*d > 0))
                return refuse(number, "диаметр трубы " + quoted(fields[1]) + " не положительное число");
            r.diameter = *d;
        } else {
            if (fields[1].empty())
                return refuse(number, "не указано наименование");
            if (utf8Chars(fields[1]) > kSortamentItemChars)
                return refuse(number,
                              "наименование длиннее " + std::to_string(kSortamentItemChars) + " символов");
            setSortamentItem(r, fields[1]);
        }
        if (utf8Chars(fields[2]) > kSortamentDesignationChars)
            return refuse(number,
                          "обозначение длиннее " + std::to_string(kSortamentDesignationChars) + " символов");
        setSortamentDesignation(r, fields[2]);
        // The mass may be left empty, but its tab may not, since four fields are required.
        if (!fields[3].empty()) {
            const auto mass = readNumber(fields[3]);
            if (!mass || *mass < 0)
                return refuse(number, "масса " + quoted(fields[3]) + " не неотрицательное число");
            r.unitMass = *mass;
        }
        // Compared by value, not by spelling: pipes written as "20" and "20.0" give the same key,
        // and the second is refused. A list read from a file thus has at most one match for
        // findSortament.
        if (!keys.insert(keyOf(r)).second)
            return refuse(number, "запись для " + quoted(fields[1]) + " уже есть выше");
        out.entries.push_back(r);
    }
    // Reached without a header only when the file has no bytes, as the first line either sets
    // headerSeen or is refused. A header alone is a valid book with an empty list.
    if (!headerSeen)
        return refuse(0, "файл пуст");
    return out;
}

std::string encodeSortament(const std::vector<SortamentRecord>& entries) {
    std::string out = std::string(kSortamentHeader) + " " + std::to_string(kSortamentVersion) + "\n";
    // Column titles for someone editing the file by hand; the leading # makes parseSortament skip
    // the line.
    out += "# вид\tдиаметр, мм, или наименование\tобозначение\tмасса 1 м или 1 шт., кг\n";
    for (const SortamentRecord& r : entries) {
        const char* kind = "pipe";
        for (const KindName& k : kKinds)
            if (k.kind == r.kind)
                kind = k.name;
        out += kind;
        out += '\t';
        out += r.kind == kSortamentPipe ? numberField(r.diameter) : sortamentItem(r);
        out += '\t';
        out += sortamentDesignation(r);
        out += '\t';
        // A mass of zero is written as an empty field, after its tab, so the line keeps its four
        // fields.
        if (r.unitMass > 0)
            out += numberField(r.unitMass);
        out += '\n';
    }
    return out;
}

std::vector<SortamentRecord> factorySortament() {
    std::vector<SortamentRecord> list;
    for (const FactoryPipe& p : kFactoryPipes) {
        SortamentRecord r = sortamentEntry(kSortamentPipe, p.diameter, {});
        setSortamentDesignation(r, p.designation);
        r.unitMass = p.mass;
        list.push_back(r);
    }
    return list;
}

// Diameters are compared exactly, with no tolerance: 20 finds the pipe of 20, while 20.001 finds
// nothing.
bool isSortamentFor(const SortamentRecord& r, SortamentKind kind, double diameter, std::string_view item) {
    return r.kind == kind && (kind == kSortamentPipe ? r.diameter == diameter : sortamentItem(r) == item);
}

// Returns the first match in list order, or null when there is none. The pointer leads into the
// caller's vector, so it must not be used after that vector is changed in a way that moves or
// removes its elements.
const SortamentRecord* findSortament(const std::vector<SortamentRecord>& entries, SortamentKind kind,
                                     double diameter, std::string_view item) {
    for (const SortamentRecord& r : entries)
        if (isSortamentFor(r, kind, diameter, item))
            return &r;
    return nullptr;
}

} // namespace velkor
