#pragma once

// The document model of the Word layer: what a .docx holds, as plain values. A document is a list of
// sections, each with its own page (size, orientation, margins), its header and footer (a different pair
// for its first page when wanted) and its body of paragraphs and tables; paragraphs hold runs of text,
// fields, inline pictures and shapes positioned on the page; tables have fixed column widths, borders
// per table and per cell, header rows repeated on every page and rows kept whole. The range model
// (WordAutomation.h) builds one of these when it saves; a document can also be built directly and
// written with docx::save (DocxPackage.h).
//
// How a document on a form is made (lengths in twips, 1/1440 inch: twipsFromMm converts):
//
//     docx::Document doc;
//     docx::Section& s = doc.addSection(docx::PageSetup::a3(/*landscape=*/true));
//     s.page.left = docx::twipsFromMm(20);            // margins of the text, header and footer distances
//     s.page.top = s.page.right = docx::twipsFromMm(5);
//     s.page.bottom = docx::twipsFromMm(60);          // room for the footer's main inscription
//     s.page.footer = docx::twipsFromMm(5);
//     // The frame: shapes positioned on the page, anchored in a header paragraph (drawn on every page).
//     docx::HeaderFooter& header = s.header.emplace();
//     header.paragraph().shape(docx::Shape::rectangle(20, 5, 395, 287, /*lineMm=*/0.5));
//     // The main inscription: a table in the footer, another one in the footer of the first page.
//     docx::Table& stamp = s.footer.emplace().table({docx::twipsFromMm(70), docx::twipsFromMm(115)},
//                                                   docx::Borders::all(docx::LineStyle::Single, 12));
//     docx::Row& row = stamp.addRow().setHeight(docx::twipsFromMm(5), /*exact=*/true).cell("Лист").cell();
//     row.lastCell().paragraph().field("PAGE", "1");   // also NUMPAGES: the number of sheets
//     s.firstFooter.emplace();                        // the first page has its own (w:titlePg)
//     // The list: the header row repeats on every page, no row is split between pages.
//     docx::Table& list = s.table({docx::twipsFromMm(20), docx::twipsFromMm(130), ...},
//                                 docx::Borders::all(docx::LineStyle::Single));
//     list.addRow().repeatAsHeader().keepTogether().cell("Поз.").cell("Наименование...");
//     docx::save(doc, "list.docx");
//
// Also: a table fixed on the sheet (Table::position, e.g. the inscription in a corner, or the extra
// columns along the binding edge), cells over several columns (Cell::span), merged down (Cell::merge),
// turned (Cell::vertical), with their own lines (Cell::borders). A section that ends with a table, and a
// header or footer that does, get a paragraph of a twip's height after it (a document ends with a
// paragraph; this one never makes a sheet of its own), and a section after the first that begins with
// a table one before it (LibreOffice starts a sheet only at a paragraph). LibreOffice lays all of this
// out as tests/reports/DocumentModelTest.cpp checks (tests/reports/DocxRender.h renders and reads pages).
//
// A body paragraph's text: "\t" a tab, "\n" a line break inside the paragraph, "\f" a page break. Styles:
// headingStyle(1..3) are Word's built-in headings "heading 1".."heading 3" (a navigator and a table of
// contents find them; Russian Word and LibreOffice show them as "Заголовок 1".."Заголовок 3").

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velkor::docx {

inline constexpr int kTwipsPerPoint = 20;
inline constexpr double kTwipsPerMm = 1440 / 25.4;
inline constexpr double kEmuPerMm = 36000;

// A length in millimetres or points as twips, rounded.
int twipsFromMm(double mm);
int twipsFromPoints(double points);

// Word's numbering of paragraph alignments (wdAlignParagraph...); Unset leaves the style's.
enum class Align : std::int8_t { Unset = -1, Left = 0, Center = 1, Right = 2, Justify = 3 };

enum class LineStyle { None, Single, Double };

// One border line; width in eighths of a point (4 = 0.5 pt, 12 = 1.5 pt).
struct Border {
    LineStyle style = LineStyle::Single;
    int width = 4;
};

// The lines of a table (the outside ones and those between the cells) or of one cell (the four sides
// only); a side left empty takes what the table or the style gives.
struct Borders {
    std::optional<Border> top, left, bottom, right, insideH, insideV;
    // Every side and the inside lines in one style and width.
    static Borders all(LineStyle style, int width = 4);
    // The outside lines in one style, the inside ones in another.
    static Borders box(LineStyle outside, LineStyle inside, int width = 4);
};

// The character formatting of a run; empty fields leave the paragraph's style in force.
struct RunFormat {
    std::string font;
    double size = 0; // points; 0 = the style's
    bool bold = false;
    bool italic = false;
    bool empty() const { return font.empty() && size == 0 && !bold && !italic; }
    bool operator==(const RunFormat&) const = default;
};

// A drawing positioned on the page (not in the text's flow), mm from the page's top left corner. A
// rectangle is drawn as its outline; a line goes from (x, y) to (x + width, y + height).
struct Shape {
    enum class Kind { Rectangle, Line } kind = Kind::Rectangle;
    double x = 0, y = 0, width = 0, height = 0; // mm
    double lineWidth = 0.5;                     // mm
    static Shape rectangle(double x, double y, double width, double height, double lineMm = 0.5);
    static Shape line(double x1, double y1, double x2, double y2, double lineMm = 0.5);
};

// One piece of a run.
struct RunPart {
    enum class Kind {
        Text,
        Tab,
        Break,
        PageBreak,
        Picture,
        Shape,
        FieldBegin,
        FieldCode,
        FieldSeparate,
        FieldEnd
    };
    RunPart(Kind k = Kind::Text, std::string t = {}) : kind(k), text(std::move(t)) {}
    Kind kind;
    std::string text; // Text and FieldCode
    int picture = -1; // Picture: index in Document::pictures
    double width = 0; // Picture: the size on the page, points
    double height = 0;
    docx::Shape shape; // Shape
};

struct Run {
    RunFormat format;
    std::vector<RunPart> parts;
};

struct ParagraphFormat {
    std::string style; // a style id of the document; empty = Normal
    Align align = Align::Unset;
    bool keepNext = false;  // on the same page as the next paragraph
    bool keepLines = false; // not split between pages
    bool pageBreakBefore = false;
    std::optional<int> spaceBefore, spaceAfter; // twips
    int indentLeft = 0, firstLine = 0;          // twips
    std::optional<int> rightTab;                // a right-aligned tab stop with a dotted leader, twips
    bool empty() const {
        return style.empty() && align == Align::Unset && !keepNext && !keepLines && !pageBreakBefore &&
               !spaceBefore && !spaceAfter && indentLeft == 0 && firstLine == 0 && !rightTab;
    }
};

struct Paragraph {
    ParagraphFormat format;
    RunFormat mark;       // the paragraph mark's own formatting
    std::string bookmark; // a bookmark around the paragraph's text, or none
    std::vector<Run> runs;

    // Appends text in the format ("\t" a tab, "\n" a line break, "\f" a page break); a run of the same
    // format at the end is continued.
    Paragraph& text(const std::string& utf8, const RunFormat& format = {});
    // Appends a field (PAGE, NUMPAGES, PAGEREF name, TOC ...) showing `shown` until it is updated.
    Paragraph& field(const std::string& code, const std::string& shown, const RunFormat& format = {});
    // Appends an inline picture of the document, sized in points.
    Paragraph& picture(int index, double width, double height, const RunFormat& format = {});
    // Anchors a shape positioned on the page at this paragraph.
    Paragraph& shape(const Shape& shape);
    // The paragraph's text as Word's Range.Text shows it ("\t" tabs, no fields' codes).
    std::string plainText() const;
};

enum class VerticalMerge { None, Restart, Continue };
enum class VerticalAlign { Top, Center, Bottom };

struct Cell {
    std::vector<Paragraph> paragraphs; // a cell holds at least one paragraph (an empty one is added)
    int span = 1;                      // columns of the grid the cell covers
    VerticalMerge merge = VerticalMerge::None;
    VerticalAlign valign = VerticalAlign::Top;
    std::optional<Borders> borders; // top, left, bottom, right of this cell
    bool vertical = false;          // text turned to read upwards
    // The cell's first paragraph, made when there is none.
    Paragraph& paragraph();
};

struct Row {
    std::vector<Cell> cells;
    bool header = false;    // repeated at the top of every page the table reaches (w:tblHeader)
    bool cantSplit = false; // kept whole on one page (w:cantSplit)
    int height = 0;         // twips; 0 = as the content needs
    bool exactHeight = false;

    Row& repeatAsHeader() {
        header = true;
        return *this;
    }
    Row& keepTogether() {
        cantSplit = true;
        return *this;
    }
    Row& setHeight(int twips, bool exact = false) {
        height = twips;
        exactHeight = exact;
        return *this;
    }
    // Appends a cell with the text in one paragraph.
    Row& cell(const std::string& text = {}, const RunFormat& format = {}, Align align = Align::Unset);
    Cell& lastCell() { return cells.back(); }
};

// A table fixed at the page's top left corner (a floating table), twips.
struct TablePosition {
    int x = 0;
    int y = 0;
};

struct Table {
    std::vector<int> columns; // the grid's widths, twips; the layout is fixed
    Borders borders;
    std::vector<Row> rows;
    std::optional<TablePosition> position;
    std::optional<int> cellMargin; // left and right padding of the cells, twips; else the style's 108

    Row& addRow() { return rows.emplace_back(); }
};

using Block = std::variant<Paragraph, Table>;

// The content of a header or a footer.
struct HeaderFooter {
    std::vector<Block> blocks;
    Paragraph& paragraph(const std::string& text = {}, const RunFormat& format = {});
    Table& table(std::vector<int> columns, Borders borders = {});
};

// A sheet: width and height as the sheet lies (landscape: the longer side across), twips.
struct PageSetup {
    int width = 11906;
    int height = 16838;
    bool landscape = false;
    // Margins of the text; header and footer: their distance from the sheet's edge.
    int top = 1134, right = 850, bottom = 1134, left = 1701, header = 708, footer = 708, gutter = 0;

    static PageSetup a4(bool landscape);
    static PageSetup a3(bool landscape);
    // The width between the margins.
    int textWidth() const { return width - left - right; }
};

struct Section {
    PageSetup page;
    std::optional<HeaderFooter> header, footer;           // every page (or every page but the first)
    std::optional<HeaderFooter> firstHeader, firstFooter; // the first page of the section (w:titlePg)
    std::vector<Block> blocks;

    Paragraph& paragraph(const std::string& text = {}, const RunFormat& format = {});
    Table& table(std::vector<int> columns, Borders borders = {});
};

// A paragraph style (or a table style) of the document.
struct Style {
    enum class Type { Paragraph, Table } type = Type::Paragraph;
    std::string id;          // w:styleId, what a paragraph names
    std::string name;        // w:name: Word's own, language-independent name for a built-in style
    std::string displayName; // the name the Russian word processors show (for a built-in style they
                             // translate `name` themselves)
    std::string basedOn = "Normal";
    std::string next = "Normal";
    ParagraphFormat paragraph;
    RunFormat run;
    int outlineLevel = -1; // 0 = level 1 of a navigator and a table of contents
    int priority = 0;
};

// Word's built-in "heading 1".."heading 3" ("Заголовок 1".."Заголовок 3"), kept with the next paragraph.
Style headingStyle(int level);
// Word's built-in "toc 1".."toc 3" ("Оглавление 1"..), the entries of a table of contents.
Style tocStyle(int level);

struct Picture {
    std::string bytes;
    std::string extension; // "png" or "emf"
};

// What a picture's bytes are and the size they are shown at: a PNG at 96 pixels per inch, an EMF as its
// own frame says, points; nothing when the bytes are neither.
struct PictureSize {
    std::string extension; // "png" or "emf"
    double width = 0;
    double height = 0;
};
std::optional<PictureSize> pictureSize(const std::string& bytes);

struct Document {
    std::vector<Style> styles; // besides Normal and the default table style, which every document has
    std::vector<Section> sections;
    std::vector<Picture> pictures;
    bool updateFieldsOnOpen = false; // the word processor asks to update the fields when it opens it

    Section& addSection(const PageSetup& page = {});
    // Adds the style, or replaces the one with its id.
    void addStyle(const Style& style);
    const Style* style(const std::string& id) const;
    // Keeps the bytes of a PNG or EMF; the index for Paragraph::picture.
    int addPicture(std::string bytes, std::string extension);
};

} // namespace velkor::docx
