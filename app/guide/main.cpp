// velkor-guide: builds the user guide (DOC/ГАЗ.docx) from its editable text through the program's Word layer
// (its document model): "## " and "### " headings in Word's built-in styles "Заголовок 1" and "Заголовок 2",
// so that a navigator shows them and a table of contents finds them.
//
//   velkor-guide INPUT.txt OUTPUT.docx [--figures DIR] [--pictures DIR]... [--html OUTPUT.html]
//                [--pages LAYOUT.txt]
//
// --pages: the text of the same guide laid out (pdftotext of LibreOffice's PDF, pages separated by form
// feeds); the contents then show the page of every heading, as LibreOffice shows them only after an update.
//
// The text's markup: "# " the title, "## " a section heading, "### " a heading inside a section, "- " or "1.
// " a list item (one paragraph each), "| a | b |" the rows of one table, other lines paragraph text joined
// until a blank line, "%" lines comments. Besides:
//   [[рисунок NAME | caption]]  the picture NAME.png from a --pictures folder (pictures of the program's
//                               windows, made by its own tests) with a numbered caption; left out of a
//                               guide built without --pictures
//   [[содержание]]              the table of contents: the "## " headings (level 1) and "### " (level 2);
//                               Word updates its page numbers on opening; the numbers shown are those of
//                               --pages
//   [[текст FILE]]              the text file FILE (Windows-1251, as the program's text report) of the
//                               --figures folder, line by line in a fixed-width font
//   {{/json/pointer}}           a value of calc.json in the --figures folder (what velkor-cli calc printed
//                               for the sample), {{/json/pointer|N}} a number shown with N decimals as the
//                               program shows it; {{/json/pointer|^N}} rounded up to N decimals as the
//                               hydraulic reports round the agent; {{RUN:/json/pointer}} the
//                               same of RUN.json there
//   {{рис NAME}}                the number of the picture NAME; every picture must be referred to so
// A --pictures folder may hold titles.txt, the captions of the windows pictured there (one a line): then
// every window the text names by its caption («...» after "окно", "окна", "окне", "окном", "окон") must
// be one of them.
//   {{user-password}}, {{admin-password}}  the factory passwords of this build
//   [[якорь NAME]]              the next heading's anchor NAME in the HTML page, where F1 of a window
//                               opens the guide
#include "core/BoxText.h"
#include "core/Cp1251.h"
#include "core/File1.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "core/XmlText.h"
#include "reports/DocxPackage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kHeadingFont = "Arial";
constexpr const char* kTextFont = "Times New Roman";
constexpr const char* kFixedFont = "Courier New";
constexpr double kMaxPictureWidth = 440; // points: inside the page's text width
constexpr double kFixedAdvance = 0.6;    // the advance of a Courier New character, in ems
constexpr double kFixedFontLargest = 10; // points: the type of a text file whose lines are short

struct Block {
    enum class Kind { Title, Heading, Subheading, Paragraph, Table, Picture, TextFile, Contents } kind;
    std::string text;                           // title, heading, paragraph; picture: its caption
    std::vector<std::vector<std::string>> rows; // table
    std::string name;                           // picture, text file; heading: its anchor, or empty
};

// Where the figures and pictures come from.
struct Sources {
    std::optional<std::filesystem::path> figures;
    std::vector<std::filesystem::path> pictures;
    nlohmann::json calc;                                // figures/calc.json
    std::map<std::string, int> pictureNumbers;          // by name, in the order of the text
    mutable std::map<std::string, nlohmann::json> runs; // figures/RUN.json, read when first named
    mutable std::set<std::string> referredPictures;     // the pictures the text refers to
};

// The run RUN.json of the figures folder.
const nlohmann::json& runFigures(const Sources& sources, const std::string& run) {
    if (const auto it = sources.runs.find(run); it != sources.runs.end())
        return it->second;
    const std::filesystem::path file = *sources.figures / (run + ".json");
    const auto text = velkor::readWholeFile(file);
    if (!text)
        throw std::runtime_error("не удалось прочитать " + file.string());
    return sources.runs[run] = nlohmann::json::parse(*text);
}

std::string trimmed(const std::string& s);

// The text with every {{...}} replaced.
std::string substituted(const std::string& text, const Sources& sources) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = text.find("{{", at);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find("}}", open);
        if (close == std::string::npos)
            throw std::runtime_error("незакрытая подстановка: " + text.substr(open, 40));
        out += text.substr(at, open - at);
        std::string key = text.substr(open + 2, close - open - 2);
        if (key == "user-password") {
            out += velkor::settings::kFactoryUserPassword;
        } else if (key == "admin-password") {
            out += velkor::settings::kFactoryAdminPassword;
        } else if (key.starts_with("рис ")) {
            const std::string name = trimmed(key.substr(std::string("рис ").size()));
            const auto number = sources.pictureNumbers.find(name);
            if (number == sources.pictureNumbers.end())
                throw std::runtime_error("ссылка на рисунок " + name + ", которого нет в тексте");
            sources.referredPictures.insert(name);
            out += std::to_string(number->second);
        } else {
            if (!sources.figures)
                throw std::runtime_error("подстановка " + key + " без --figures");
            int decimals = -1;
            bool up = false;
            if (const std::size_t bar = key.find('|'); bar != std::string::npos) {
                up = key.compare(bar + 1, 1, "^") == 0;
                decimals = std::stoi(key.substr(bar + (up ? 2 : 1)));
                key = key.substr(0, bar);
            }
            std::string run = "calc";
            if (const std::size_t colon = key.find(':'); colon != std::string::npos) {
                run = key.substr(0, colon);
                key = key.substr(colon + 1);
            }
            const nlohmann::json& figures = run == "calc" ? sources.calc : runFigures(sources, run);
            const nlohmann::json::json_pointer pointer(key);
            if (!figures.contains(pointer))
                throw std::runtime_error("в " + run + ".json нет " + key);
            const nlohmann::json& value = figures.at(pointer);
            // A figure the run did not give (a row of another kind, a calculation that failed) must not
            // reach the text as "null".
            if (value.is_null())
                throw std::runtime_error("в " + run + ".json пусто " + key);
            if (value.is_string())
                out += value.get<std::string>();
            else if (value.is_number() && decimals >= 0)
                out += velkor::numberText(up ? velkor::roundUp(value.get<double>(), decimals)
                                             : velkor::roundHalf(value.get<double>(), decimals));
            else
                out += value.dump();
        }
        at = close + 2;
    }
    return out + text.substr(at);
}

// "[[WORD rest]]": the rest after WORD, or nothing when the line is not such a directive.
std::optional<std::string> directive(const std::string& line, const std::string& word) {
    // The space belongs to the start, so the word must match in full. It also keeps the start and
    // the closing "]]" from overlapping, so the length computed below cannot go under zero. With
    // the word "текст", "[[текст report.txt]]" gives "report.txt".
    const std::string start = "[[" + word + " ";
    if (!line.starts_with(start) || !line.ends_with("]]"))
        return std::nullopt;
    return line.substr(start.size(), line.size() - start.size() - 2);
}

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    // The cast matters for UTF-8 text: the bytes of Cyrillic letters can be negative as char, and
    // isspace is undefined for negative values other than EOF. A string of nothing but white space
    // ends with b equal to e and gives an empty result.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool isListItem(const std::string& line) {
    if (line.rfind("- ", 0) == 0)
        return true;
    std::size_t i = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
        ++i;
    // At least one digit, then a full stop and a space: "12. text" is an item, while "1.5 m" is
    // not, because the stop is followed by a digit.
    return i > 0 && line.compare(i, 2, ". ") == 0;
}

std::vector<std::string> tableCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string inner = line.substr(1);
    if (!inner.empty() && inner.back() == '|')
        inner.pop_back();
    // A bar inside a substitution ({{pointer|N}}) belongs to it, not to the table.
    std::string cell;
    int depth = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner.compare(i, 2, "{{") == 0)
            ++depth;
        else if (inner.compare(i, 2, "}}") == 0 && depth > 0)
            --depth;
        if (inner[i] == '|' && depth == 0) {
            cells.push_back(trimmed(cell));
            cell.clear();
        } else {
            cell += inner[i];
        }
    }
    cells.push_back(trimmed(cell));
    return cells;
}

std::vector<Block> parseGuide(const std::string& text) {
    std::vector<Block> blocks;
    std::stringstream in(text);
    std::string raw;
    bool open = false;  // the last block is a paragraph that the next text line continues
    std::string anchor; // given to the next heading
    while (std::getline(in, raw)) {
        const std::string line = trimmed(raw);
        if (line.rfind('%', 0) == 0)
            continue;
        if (line.empty()) {
            open = false;
            continue;
        }
        if (line == "[[содержание]]") {
            blocks.push_back({Block::Kind::Contents, {}, {}, {}});
            open = false;
        } else if (const auto picture = directive(line, "рисунок")) {
            const std::size_t bar = picture->find('|');
            blocks.push_back({Block::Kind::Picture,
                              bar == std::string::npos ? "" : trimmed(picture->substr(bar + 1)),
                              {},
                              trimmed(picture->substr(0, bar))});
            open = false;
        } else if (const auto name = directive(line, "якорь")) {
            anchor = trimmed(*name);
            open = false;
        } else if (const auto file = directive(line, "текст")) {
            blocks.push_back({Block::Kind::TextFile, {}, {}, trimmed(*file)});
            open = false;
        } else if (line.rfind("### ", 0) == 0) {
            blocks.push_back(
                {Block::Kind::Subheading, trimmed(line.substr(4)), {}, std::exchange(anchor, {})});
            open = false;
        } else if (line.rfind("## ", 0) == 0) {
            blocks.push_back({Block::Kind::Heading, trimmed(line.substr(3)), {}, std::exchange(anchor, {})});
            open = false;
        } else if (line.rfind("# ", 0) == 0) {
            blocks.push_back({Block::Kind::Title, trimmed(line.substr(2)), {}, {}});
            open = false;
        } else if (line.front() == '|') {
            if (blocks.empty() || blocks.back().kind != Block::Kind::Table)
                blocks.push_back({Block::Kind::Table, {}, {}, {}});
            blocks.back().rows.push_back(tableCells(line));
            open = false;
        } else if (isListItem(line)) {
            blocks.push_back(
                {Block::Kind::Paragraph, line.rfind("- ", 0) == 0 ? "– " + line.substr(2) : line, {}, {}});
            open = true;
        } else if (open) {
            blocks.back().text += " " + line;
        } else {
            blocks.push_back({Block::Kind::Paragraph, line, {}, {}});
            open = true;
        }
    }
    return blocks;
}

// One paragraph at the end of the document, in its font and alignment.
velkor::docx::Paragraph& addParagraph(velkor::docx::Section& doc, const std::string& text, const char* font,
                                      velkor::docx::Align alignment) {
    velkor::docx::Paragraph& p = doc.paragraph(text, {font});
    p.format.align = alignment;
    return p;
}

// A table with single lines over the text's width, its columns of equal width. Its first row heads the
// columns: repeated on every page the table reaches. No row is split between two pages.
void addTable(velkor::docx::Section& doc, const std::vector<std::vector<std::string>>& rows) {
    std::size_t columns = 0;
    for (const auto& r : rows)
        columns = std::max(columns, r.size());
    columns = std::max<std::size_t>(columns, 1);
    velkor::docx::Table& table =
        doc.table(std::vector<int>(columns, doc.page.textWidth() / static_cast<int>(columns)),
                  velkor::docx::Borders::all(velkor::docx::LineStyle::Single));
    for (const auto& r : rows) {
        velkor::docx::Row& row = table.addRow();
        row.keepTogether();
        if (&r == &rows.front())
            row.repeatAsHeader();
        for (std::size_t c = 0; c < columns; ++c)
            row.cell(c < r.size() ? r[c] : std::string(), {kTextFont}, velkor::docx::Align::Left);
    }
    addParagraph(doc, "", kTextFont, velkor::docx::Align::Left);
}

// A picture in a centred paragraph of its own, no wider than the text, and its numbered caption.
void addPicture(velkor::docx::Document& doc, velkor::docx::Section& section, const std::filesystem::path& png,
                const std::string& caption) {
    const auto bytes = velkor::readWholeFile(png);
    const auto size = bytes ? velkor::docx::pictureSize(*bytes) : std::nullopt;
    if (!size)
        throw std::runtime_error("не удалось прочитать рисунок " + png.string());
    const double scale = std::min(1.0, kMaxPictureWidth / size->width);
    const int index = doc.addPicture(*bytes, size->extension);
    velkor::docx::Paragraph& p = section.paragraph();
    p.picture(index, size->width * scale, size->height * scale);
    p.format.align = velkor::docx::Align::Center;
    addParagraph(section, caption, kTextFont, velkor::docx::Align::Center);
}

// A heading of the table of contents.
struct ContentsEntry {
    int level; // 1 or 2
    std::string text;
    std::string bookmark;
    int page = 0; // as a layout of the guide found it; 0 = not known
};

// The text with every run of white space made one space.
std::string squeezed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

// The page of every heading in the text of a layout of the guide (its pages separated by form feeds, as
// pdftotext writes them): the headings come twice in order, first in the contents, then in the text.
void findPages(std::vector<ContentsEntry>& entries, const std::string& layout) {
    std::vector<std::string> pages;
    std::stringstream in(layout);
    for (std::string page; std::getline(in, page, '\f');)
        pages.push_back(squeezed(page));
    std::string all;
    std::vector<std::size_t> pageStart;
    for (const std::string& page : pages) {
        pageStart.push_back(all.size());
        all += page + " ";
    }
    std::size_t at = 0;
    for (const ContentsEntry& e : entries)
        if ((at = all.find(squeezed(e.text), at)) == std::string::npos)
            return; // a layout of another text: no numbers rather than wrong ones
        else
            at += 1;
    for (ContentsEntry& e : entries) {
        if ((at = all.find(squeezed(e.text), at)) == std::string::npos)
            return;
        e.page =
            static_cast<int>(std::upper_bound(pageStart.begin(), pageStart.end(), at) - pageStart.begin());
        at += 1;
    }
}

// The table of contents as Word writes one: a TOC field whose shown result is already the list of the
// headings, each entry with the page of its heading (a PAGEREF field to the heading's bookmark).
void addContents(velkor::docx::Section& doc, const std::vector<ContentsEntry>& entries) {
    addParagraph(doc, "Содержание", kHeadingFont, velkor::docx::Align::Center);
    const velkor::docx::RunFormat font{kTextFont};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        velkor::docx::Paragraph& p = doc.paragraph();
        p.format.style = "TOC" + std::to_string(entries[i].level);
        if (i == 0) {
            p.runs.push_back({font, {{velkor::docx::RunPart::Kind::FieldBegin}}});
            p.runs.push_back(
                {font, {{velkor::docx::RunPart::Kind::FieldCode, " TOC \\o \"1-2\" \\h \\z \\u "}}});
            p.runs.push_back({font, {{velkor::docx::RunPart::Kind::FieldSeparate}}});
        }
        p.text(entries[i].text + "\t", font);
        p.field("PAGEREF " + entries[i].bookmark + " \\h",
                entries[i].page > 0 ? std::to_string(entries[i].page) : std::string(), font);
        if (i + 1 == entries.size())
            p.runs.push_back({font, {{velkor::docx::RunPart::Kind::FieldEnd}}});
    }
    addParagraph(doc, "", kTextFont, velkor::docx::Align::Left);
}

// A text file of the program (Windows-1251, tabs every 8 columns) as lines of text.
std::vector<std::string> textFileLines(const std::filesystem::path& file) {
    const auto bytes = velkor::readWholeFile(file);
    if (!bytes)
        throw std::runtime_error("не удалось прочитать " + file.string());
    // Converted to UTF-8 before the tabs are expanded, which is why columns are counted by
    // character below and not by byte.
    std::stringstream in(velkor::fromCp1251(*bytes));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so the carriage return of a Windows line end is
        // dropped here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string expanded;
        std::size_t column = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\t') {
                // The next multiple of 8 beyond the current column: from column 3 to 8, five
                // spaces; from column 8 to 16, a full eight.
                const std::size_t stop = (column / 8 + 1) * 8;
                expanded.append(stop - column, ' ');
                column = stop;
            } else {
                expanded += line[i];
                // Bytes of the form 10xxxxxx continue a UTF-8 character. A Cyrillic letter takes
                // two bytes but moves the column by one, so the tables of a report stay aligned.
                if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) // one column per character
                    ++column;
            }
        }
        lines.push_back(expanded);
    }
    return lines;
}

// The same guide as one HTML page, pictures inside it, for /usr/share/doc/velkor.
class HtmlPage {
public:
    void title(const std::string& text) { m_body += "<h1>" + velkor::xmlEscaped(text) + "</h1>\n"; }
    void heading(const std::string& text, const std::string& anchor) {
        m_body += "<h2" + id(anchor) + ">" + velkor::xmlEscaped(text) + "</h2>\n";
    }
    void subheading(const std::string& text, const std::string& anchor) {
        m_body += "<h3" + id(anchor) + ">" + velkor::xmlEscaped(text) + "</h3>\n";
    }
    void paragraph(const std::string& text) { m_body += "<p>" + velkor::xmlEscaped(text) + "</p>\n"; }
    void table(const std::vector<std::vector<std::string>>& rows) {
        m_body += "<table>\n";
        for (const auto& row : rows) {
            m_body += "<tr>";
            for (const auto& cell : row)
                m_body += "<td>" + velkor::xmlEscaped(cell) + "</td>";
            m_body += "</tr>\n";
        }
        m_body += "</table>\n";
    }
    void picture(const std::string& png, const std::string& caption) {
        m_body += "<figure><img alt=\"" + velkor::xmlEscaped(caption) + "\" src=\"data:image/png;base64," +
                  base64(png) + "\"><figcaption>" + velkor::xmlEscaped(caption) + "</figcaption></figure>\n";
    }
    void fixed(const std::vector<std::string>& lines) {
        m_body += "<pre>";
        for (const auto& line : lines)
            m_body += velkor::xmlEscaped(line) + "\n";
        m_body += "</pre>\n";
    }
    std::string text(const std::string& title) const {
        return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
               velkor::xmlEscaped(title) +
               "</title>\n<style>body{max-width:50em;margin:auto;font-family:serif;line-height:1.4}"
               "h1,h2{font-family:sans-serif}table{border-collapse:collapse}td{border:1px solid #888;"
               "padding:0.2em 0.5em}figure{text-align:center}img{max-width:100%}</style>\n</head>\n<body>\n" +
               m_body + "</body>\n</html>\n";
    }

private:
    static std::string base64(const std::string& bytes) {
        static constexpr char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        std::size_t i = 0;
        for (; i + 2 < bytes.size(); i += 3) {
            const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(bytes[i + 2]);
            out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63],
                    kAlphabet[n & 63]};
        }
        if (i + 1 == bytes.size()) {
            const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
            out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], '=', '='};
        } else if (i + 2 == bytes.size()) {
            const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8);
            out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
        }
        return out;
    }
    static std::string id(const std::string& anchor) {
        return anchor.empty() ? "" : " id=\"" + velkor::xmlEscaped(anchor) + "\"";
    }

    std::string m_body;
};

// The captions of the windows pictured in the --pictures folders (their titles.txt). A title that goes on
// after a dash with the window's file or state ("Список объектов — objects.vlk — только чтение") names
// its window by each of its beginnings too ("Список объектов").
std::set<std::string> windowCaptions(const Sources& sources) {
    static const std::string kDash = " — ";
    std::set<std::string> captions;
    for (const auto& folder : sources.pictures) {
        std::stringstream in(velkor::readWholeFile(folder / "titles.txt").value_or(""));
        for (std::string line; std::getline(in, line);) {
            if (line.empty())
                continue;
            captions.insert(line);
            for (std::size_t at = line.find(kDash); at != std::string::npos; at = line.find(kDash, at + 1))
                captions.insert(line.substr(0, at));
        }
    }
    return captions;
}

// The captions of windows that a text quotes: «X» right after "окно", "окна", "окне", "окном" or "окон"
// (either case of its first letter).
std::vector<std::string> quotedWindowCaptions(const std::string& text) {
    std::vector<std::string> quoted;
    for (const std::string word : {"окно", "окна", "окне", "окном", "окон", "Окно", "Окна", "Окне"}) {
        const std::string start = word + " «";
        for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
            // A whole word: not the end of a longer one.
            if (at > 0 && (std::isalpha(static_cast<unsigned char>(text[at - 1])) ||
                           (static_cast<unsigned char>(text[at - 1]) & 0x80) != 0))
                continue;
            const std::size_t open = at + start.size();
            const std::size_t close = text.find("»", open);
            if (close != std::string::npos)
                quoted.push_back(text.substr(open, close - open));
        }
    }
    return quoted;
}

std::optional<std::filesystem::path> findPicture(const Sources& sources, const std::string& name) {
    // The first folder that has the picture wins, so the order of the --pictures options decides
    // between pictures of the same name.
    for (const auto& folder : sources.pictures)
        if (std::filesystem::is_regular_file(folder / (name + ".png")))
            return folder / (name + ".png");
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    Sources sources;
    std::optional<std::string> html;  // also the HTML page there
    std::optional<std::string> pages; // the text of a layout of the guide, for the contents' page numbers
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if ((word == "--figures" || word == "--pictures" || word == "--html" || word == "--pages") &&
            i + 1 < argc) {
            if (word == "--pages")
                pages = argv[++i];
            else if (word == "--figures")
                sources.figures = argv[++i];
            else if (word == "--html")
                html = argv[++i];
            else
                sources.pictures.emplace_back(argv[++i]);
        } else {
            files.push_back(word);
        }
    }
    if (files.size() != 2) {
        std::fputs("usage: velkor-guide INPUT.txt OUTPUT.docx [--figures DIR] [--pictures DIR]... [--html "
                   "OUTPUT.html] [--pages LAYOUT.txt]\n",
                   stderr);
        return 2;
    }
    const auto text = velkor::readWholeFile(files[0]);
    if (!text) {
        std::fprintf(stderr, "velkor-guide: cannot read %s\n", files[0].c_str());
        return 1;
    }
    try {
        if (sources.figures) {
            const auto calc = velkor::readWholeFile(*sources.figures / "calc.json");
            if (!calc)
                throw std::runtime_error("не удалось прочитать " + (*sources.figures / "calc.json").string());
            sources.calc = nlohmann::json::parse(*calc);
        }
        namespace docx = velkor::docx;
        docx::Document doc;
        for (int level = 1; level <= 2; ++level) {
            doc.addStyle(docx::headingStyle(level));
            doc.addStyle(docx::tocStyle(level));
        }
        // Word asks to update the fields on opening: the contents' page numbers.
        doc.updateFieldsOnOpen = true;
        docx::Section& body = doc.addSection(docx::PageSetup::a4(false));
        const std::vector<Block> blocks = parseGuide(*text);
        // The pictures are numbered in the order of the text, so that the text can refer to any of them.
        for (const Block& b : blocks)
            if (b.kind == Block::Kind::Picture) {
                const int number = static_cast<int>(sources.pictureNumbers.size()) + 1;
                if (!sources.pictureNumbers.emplace(b.name, number).second)
                    throw std::runtime_error("рисунок " + b.name + " стоит в тексте дважды");
            }
        // Every window the text names by its caption is one the program shows.
        const std::set<std::string> captions = windowCaptions(sources);
        std::vector<std::string> unknownCaptions;
        const auto checkCaptions = [&](const std::string& shown) {
            if (captions.empty())
                return;
            for (const std::string& caption : quotedWindowCaptions(shown))
                if (!captions.contains(caption))
                    unknownCaptions.push_back(caption);
        };
        // The headings, known before the contents that list them.
        std::vector<ContentsEntry> contents;
        for (const Block& b : blocks)
            if (b.kind == Block::Kind::Heading || b.kind == Block::Kind::Subheading)
                contents.push_back({b.kind == Block::Kind::Heading ? 1 : 2, substituted(b.text, sources),
                                    "_Toc" + std::to_string(contents.size() + 1)});
        if (pages) {
            const auto layout = velkor::readWholeFile(*pages);
            if (!layout)
                throw std::runtime_error("не удалось прочитать " + *pages);
            findPages(contents, *layout);
        }
        std::size_t headings = 0;
        int pictures = 0;
        HtmlPage page;
        std::string title;
        for (const Block& b : blocks) {
            switch (b.kind) {
            case Block::Kind::Title:
                title = substituted(b.text, sources);
                addParagraph(body, title, kHeadingFont, docx::Align::Center);
                page.title(title);
                break;
            case Block::Kind::Contents:
                addContents(body, contents);
                break;
            case Block::Kind::Heading:
            case Block::Kind::Subheading: {
                const ContentsEntry& entry = contents[headings++];
                docx::Paragraph& p = addParagraph(body, entry.text, kHeadingFont, docx::Align::Left);
                p.format.style = "Heading" + std::to_string(entry.level);
                p.bookmark = entry.bookmark;
                if (entry.level == 1)
                    page.heading(entry.text, b.name);
                else
                    page.subheading(entry.text, b.name);
                break;
            }
            case Block::Kind::Paragraph: {
                const std::string paragraph = substituted(b.text, sources);
                checkCaptions(paragraph);
                // A paragraph that leads into what follows it (a list, a table) stays on its page.
                addParagraph(body, paragraph, kTextFont, docx::Align::Justify).format.keepNext =
                    paragraph.ends_with(':');
                page.paragraph(paragraph);
                break;
            }
            case Block::Kind::Table: {
                std::vector<std::vector<std::string>> rows = b.rows;
                for (auto& row : rows)
                    for (auto& cell : row) {
                        cell = substituted(cell, sources);
                        checkCaptions(cell);
                    }
                addTable(body, rows);
                page.table(rows);
                break;
            }
            case Block::Kind::Picture: {
                // A guide built without pictures (no windows in this build) goes without them; one built
                // with them has every picture it names.
                if (sources.pictures.empty())
                    break;
                const auto png = findPicture(sources, b.name);
                if (!png)
                    throw std::runtime_error("нет рисунка " + b.name + ".png");
                const std::string caption = "Рисунок " + std::to_string(++pictures) +
                                            (b.text.empty() ? "" : ". " + substituted(b.text, sources));
                checkCaptions(caption);
                addPicture(doc, body, *png, caption);
                page.picture(velkor::readWholeFile(*png).value_or(""), caption);
                break;
            }
            case Block::Kind::TextFile: {
                if (!sources.figures)
                    throw std::runtime_error("текст " + b.name + " без --figures");
                const std::vector<std::string> lines = textFileLines(*sources.figures / b.name);
                // Line for line as the file holds them: the type as large as lets the longest line fit
                // the text's width, so that no line wraps and the columns stay aligned.
                std::size_t longest = 1;
                for (const std::string& line : lines)
                    longest = std::max(longest, velkor::charCount(line));
                const double size =
                    std::min(kFixedFontLargest,
                             std::floor(body.page.textWidth() / 20.0 / (kFixedAdvance * longest) * 2) / 2);
                for (const std::string& line : lines) {
                    docx::Paragraph& p = body.paragraph(line, {kFixedFont, size});
                    p.format.align = docx::Align::Left;
                }
                page.fixed(lines);
                break;
            }
            }
        }
        std::string faults;
        for (const auto& [name, number] : sources.pictureNumbers)
            if (!sources.referredPictures.contains(name))
                faults += "\n  текст не ссылается на рисунок " + std::to_string(number) + " (" + name + ")";
        for (const std::string& caption : unknownCaptions)
            faults += "\n  окна «" + caption + "» в программе нет (его нет среди снимков окон)";
        if (!faults.empty())
            throw std::runtime_error("руководство не собрано:" + faults);
        // The document ends with a paragraph of its own, as Word's do.
        addParagraph(body, "", kTextFont, docx::Align::Left);
        if (html && !velkor::writeFileAtomically(*html, page.text(title)))
            throw std::runtime_error("не удалось записать " + *html);
        docx::save(doc, docx::docxFileName(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-guide: %s\n", e.what());
        return 1;
    }
    return 0;
}
