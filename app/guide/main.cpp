// velkor-guide: builds the user guide (DOC/ГАЗ.docx) from its editable text through the program's Word layer.
//
//   velkor-guide INPUT.txt OUTPUT.docx
//
// The text's markup: "# " the title, "## " a section heading, "- " or "1. " a list item (one paragraph
// each), "| a | b |" the rows of one table, other lines paragraph text joined until a blank line, "%"
// lines comments.
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "reports/WordAutomation.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kHeadingFont = "Arial";
constexpr const char* kTextFont = "Times New Roman";

struct Block {
    enum class Kind { Title, Heading, Paragraph, Table } kind;
    std::string text;                           // title, heading, paragraph
    std::vector<std::vector<std::string>> rows; // table
};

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
    bool open = false; // the last block is a paragraph that the next text line continues
    while (std::getline(in, raw)) {
        const std::string line = trimmed(raw);
        if (line.rfind('%', 0) == 0)
            continue;
        if (line.empty()) {
            open = false;
            continue;
        }
        if (line.rfind("## ", 0) == 0) {
            blocks.push_back({Block::Kind::Heading, trimmed(line.substr(3)), {}});
            open = false;
        } else if (line.rfind("# ", 0) == 0) {
            blocks.push_back({Block::Kind::Title, trimmed(line.substr(2)), {}});
            open = false;
        } else if (line.front() == '|') {
            if (blocks.empty() || blocks.back().kind != Block::Kind::Table)
                blocks.push_back({Block::Kind::Table, {}, {}});
            blocks.back().rows.push_back(tableCells(line));
            open = false;
        } else if (isListItem(line)) {
            blocks.push_back(
                {Block::Kind::Paragraph, line.rfind("- ", 0) == 0 ? "– " + line.substr(2) : line, {}});
            open = true;
        } else if (open) {
            blocks.back().text += " " + line;
        } else {
            blocks.push_back({Block::Kind::Paragraph, line, {}});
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: velkor-guide INPUT.txt OUTPUT.docx\n", stderr);
        return 2;
    }
    const auto text = velkor::readWholeFile(argv[1]);
    if (!text) {
        std::fprintf(stderr, "velkor-guide: cannot read %s\n", argv[1]);
        return 1;
    }
    velkor::RecordingUi ui;
    try {
        velkor::WordApplication word(ui);
        velkor::WordDocument doc = word.Documents().Add();
        for (const Block& b : parseGuide(*text)) {
            switch (b.kind) {
            case Block::Kind::Title:
                addParagraph(doc, b.text, kHeadingFont, velkor::word::wdAlignParagraphCenter);
                break;
            case Block::Kind::Heading:
                addParagraph(doc, "", kTextFont, velkor::word::wdAlignParagraphLeft); // space above
                addParagraph(doc, b.text, kHeadingFont, velkor::word::wdAlignParagraphLeft);
                break;
            case Block::Kind::Paragraph:
                addParagraph(doc, b.text, kTextFont, velkor::word::wdAlignParagraphJustify);
                break;
            case Block::Kind::Table:
                addTable(doc, b.rows);
                break;
            }
        }
        doc.SaveAs(argv[2]);
        doc.Close();
        word.Quit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-guide: %s\n", e.what());
        return 1;
    }
    return 0;
}
