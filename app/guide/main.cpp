// velkor-guide: builds the user guide (DOC/ГАЗ.docx) from its editable text through the program's Word layer.
//
//   velkor-guide INPUT.txt OUTPUT.docx [--figures DIR] [--pictures DIR]... [--html OUTPUT.html]
//
// The text's markup: "# " the title, "## " a section heading, "### " a heading inside a section, "- " or "1.
// " a list item (one paragraph each), "| a | b |" the rows of one table, other lines paragraph text joined
// until a blank line, "%" lines comments. Besides:
//   [[рисунок NAME | caption]]  the picture NAME.png from a --pictures folder (pictures of the program's
//                               windows, made by its own tests) with a numbered caption; left out of a
//                               guide built without --pictures
//   [[текст FILE]]              the text file FILE (Windows-1251, as the program's text report) of the
//                               --figures folder, line by line in a fixed-width font
//   {{/json/pointer}}           a value of calc.json in the --figures folder (what velkor-cli calc printed
//                               for the sample), {{/json/pointer|N}} a number shown with N decimals as the
//                               program shows it
//   {{user-password}}, {{admin-password}}  the factory passwords of this build
//   [[якорь NAME]]              the next heading's anchor NAME in the HTML page, where F1 of a window
//                               opens the guide
#include "core/Cp1251.h"
#include "core/File1.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "core/XmlText.h"
#include "reports/WordAutomation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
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

struct Block {
    enum class Kind { Title, Heading, Subheading, Paragraph, Table, Picture, TextFile } kind;
    std::string text;                           // title, heading, paragraph; picture: its caption
    std::vector<std::vector<std::string>> rows; // table
    std::string name;                           // picture, text file; heading: its anchor, or empty
};

// Where the figures and pictures come from.
struct Sources {
    std::optional<std::filesystem::path> figures;
    std::vector<std::filesystem::path> pictures;
    nlohmann::json calc; // figures/calc.json
};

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
        } else {
            if (!sources.figures)
                throw std::runtime_error("подстановка " + key + " без --figures");
            int decimals = -1;
            if (const std::size_t bar = key.find('|'); bar != std::string::npos) {
                decimals = std::stoi(key.substr(bar + 1));
                key = key.substr(0, bar);
            }
            const nlohmann::json::json_pointer pointer(key);
            if (!sources.calc.contains(pointer))
                throw std::runtime_error("в calc.json нет " + key);
            const nlohmann::json& value = sources.calc.at(pointer);
            if (value.is_string())
                out += value.get<std::string>();
            else if (value.is_number() && decimals >= 0)
                out += velkor::numberText(velkor::roundHalf(value.get<double>(), decimals));
            else
                out += value.dump();
        }
        at = close + 2;
    }
    return out + text.substr(at);
}

// "[[WORD rest]]": the rest after WORD, or nothing when the line is not such a directive.
std::optional<std::string> directive(const std::string& line, const std::string& word) {
    const std::string start = "[[" + word + " ";
    if (!line.starts_with(start) || !line.ends_with("]]"))
        return std::nullopt;
    return line.substr(start.size(), line.size() - start.size() - 2);
}

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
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
    return i > 0 && line.compare(i, 2, ". ") == 0;
}

std::vector<std::string> tableCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string inner = line.substr(1);
    if (!inner.empty() && inner.back() == '|')
        inner.pop_back();
    std::stringstream in(inner);
    std::string cell;
    while (std::getline(in, cell, '|'))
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
        if (const auto picture = directive(line, "рисунок")) {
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
void addParagraph(velkor::WordDocument& doc, const std::string& text, const char* font, int alignment) {
    velkor::WordRange range = doc.Range();
    range.Collapse(velkor::word::wdCollapseEnd);
    range.InsertAfter(text + "\n");
    range.Font().Name(font);
    range.ParagraphFormat().Alignment(alignment);
}

void addTable(velkor::WordDocument& doc, const std::vector<std::vector<std::string>>& rows) {
    std::size_t columns = 0;
    for (const auto& r : rows)
        columns = std::max(columns, r.size());
    velkor::WordRange range = doc.Range();
    range.Collapse(velkor::word::wdCollapseEnd);
    velkor::WordTable table = range.Tables().Add(range, static_cast<int>(rows.size()),
                                                 static_cast<int>(std::max<std::size_t>(columns, 1)));
    table.Borders().InsideLineStyle(velkor::word::wdLineStyleSingle);
    table.Borders().OutsideLineStyle(velkor::word::wdLineStyleSingle);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            velkor::WordRange cell = table.Cell(static_cast<int>(r + 1), static_cast<int>(c + 1)).Range();
            cell.InsertAfter(rows[r][c]);
            cell.Font().Name(kTextFont);
            cell.ParagraphFormat().Alignment(velkor::word::wdAlignParagraphLeft);
        }
    addParagraph(doc, "", kTextFont, velkor::word::wdAlignParagraphLeft);
}

// A picture in a centred paragraph of its own, no wider than the text, and its numbered caption.
void addPicture(velkor::WordDocument& doc, const std::filesystem::path& png, const std::string& caption) {
    velkor::WordRange range = doc.Range();
    range.Collapse(velkor::word::wdCollapseEnd);
    velkor::WordInlineShape picture = range.InlineShapes().AddPicture(png.string());
    if (picture.Width() > kMaxPictureWidth) {
        const double scale = kMaxPictureWidth / picture.Width();
        const double height = picture.Height() * scale;
        picture.Width(kMaxPictureWidth);
        picture.Height(height);
    }
    velkor::WordRange mark = doc.Range();
    mark.Collapse(velkor::word::wdCollapseEnd);
    mark.InsertAfter("\n");
    mark.ParagraphFormat().Alignment(velkor::word::wdAlignParagraphCenter);
    addParagraph(doc, caption, kTextFont, velkor::word::wdAlignParagraphCenter);
}

// A text file of the program (Windows-1251, tabs every 8 columns) as lines of text.
std::vector<std::string> textFileLines(const std::filesystem::path& file) {
    const auto bytes = velkor::readWholeFile(file);
    if (!bytes)
        throw std::runtime_error("не удалось прочитать " + file.string());
    std::stringstream in(velkor::fromCp1251(*bytes));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string expanded;
        std::size_t column = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\t') {
                const std::size_t stop = (column / 8 + 1) * 8;
                expanded.append(stop - column, ' ');
                column = stop;
            } else {
                expanded += line[i];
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

std::optional<std::filesystem::path> findPicture(const Sources& sources, const std::string& name) {
    for (const auto& folder : sources.pictures)
        if (std::filesystem::is_regular_file(folder / (name + ".png")))
            return folder / (name + ".png");
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    Sources sources;
    std::optional<std::string> html; // also the HTML page there
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if ((word == "--figures" || word == "--pictures" || word == "--html") && i + 1 < argc) {
            if (word == "--figures")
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
                   "OUTPUT.html]\n",
                   stderr);
        return 2;
    }
    const auto text = velkor::readWholeFile(files[0]);
    if (!text) {
        std::fprintf(stderr, "velkor-guide: cannot read %s\n", files[0].c_str());
        return 1;
    }
    velkor::RecordingUi ui;
    try {
        if (sources.figures) {
            const auto calc = velkor::readWholeFile(*sources.figures / "calc.json");
            if (!calc)
                throw std::runtime_error("не удалось прочитать " + (*sources.figures / "calc.json").string());
            sources.calc = nlohmann::json::parse(*calc);
        }
        velkor::WordApplication word(ui);
        velkor::WordDocument doc = word.Documents().Add();
        int pictures = 0;
        HtmlPage page;
        std::string title;
        for (const Block& b : parseGuide(*text)) {
            switch (b.kind) {
            case Block::Kind::Title:
                title = substituted(b.text, sources);
                addParagraph(doc, title, kHeadingFont, velkor::word::wdAlignParagraphCenter);
                page.title(title);
                break;
            case Block::Kind::Heading: {
                const std::string heading = substituted(b.text, sources);
                addParagraph(doc, "", kTextFont, velkor::word::wdAlignParagraphLeft); // space above
                addParagraph(doc, heading, kHeadingFont, velkor::word::wdAlignParagraphLeft);
                page.heading(heading, b.name);
                break;
            }
            case Block::Kind::Subheading: {
                const std::string heading = substituted(b.text, sources);
                addParagraph(doc, heading, kHeadingFont, velkor::word::wdAlignParagraphLeft);
                page.subheading(heading, b.name);
                break;
            }
            case Block::Kind::Paragraph: {
                const std::string paragraph = substituted(b.text, sources);
                addParagraph(doc, paragraph, kTextFont, velkor::word::wdAlignParagraphJustify);
                page.paragraph(paragraph);
                break;
            }
            case Block::Kind::Table: {
                std::vector<std::vector<std::string>> rows = b.rows;
                for (auto& row : rows)
                    for (auto& cell : row)
                        cell = substituted(cell, sources);
                addTable(doc, rows);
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
                addPicture(doc, *png, caption);
                page.picture(velkor::readWholeFile(*png).value_or(""), caption);
                break;
            }
            case Block::Kind::TextFile: {
                if (!sources.figures)
                    throw std::runtime_error("текст " + b.name + " без --figures");
                const std::vector<std::string> lines = textFileLines(*sources.figures / b.name);
                for (const std::string& line : lines)
                    addParagraph(doc, line, kFixedFont, velkor::word::wdAlignParagraphLeft);
                page.fixed(lines);
                break;
            }
            }
        }
        if (html && !velkor::writeFileAtomically(*html, page.text(title)))
            throw std::runtime_error("не удалось записать " + *html);
        doc.SaveAs(argv[2]);
        doc.Close();
        word.Quit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-guide: %s\n", e.what());
        return 1;
    }
    return 0;
}
