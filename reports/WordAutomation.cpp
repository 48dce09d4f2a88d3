/*
 * Keeps documents in memory behind objects shaped like Word's (application, documents, ranges,
 * tables, pictures) and saves them through the docx writer. A text is a story, a flat list in
 * which a character, a paragraph mark, a picture or a table takes one position; a table's cells
 * are stories of their own. Ranges are pairs of positions registered with their story, and each
 * insertion or erasure shifts the live ones. SaveAs converts the stories to the docx model. A file
 * that is opened is not read: it is handed to the user interface once the application is visible.
 */
#include "reports/WordAutomation.h"

#include "core/Errors.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "reports/DocxPackage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace velkor {

namespace word {

namespace {

// Story elements that are not characters.
constexpr char32_t kParagraphMark = U'\r';
constexpr char32_t kTableAnchor = 0x110000; // beyond Unicode: cannot come from a text
constexpr char32_t kLineBreak = U'\v';      // Word's manual line break
constexpr char32_t kPageBreak = U'\f';
// Beyond Unicode like the table anchor, but isChar accepts it, so a picture takes a font and stays
// inside the runs of its paragraph.
constexpr char32_t kPictureAnchor = 0x110001; // an inline picture: a character of its paragraph

// Word's own limits for a table. At both maxima rows * columns is 2064321, which fits an int.
constexpr int kMaxRows = 32767;
constexpr int kMaxColumns = 63;
// A4 with the usual margins of Russian documents (3 cm left, 1.5 cm right, 2 cm top and bottom), twips.
constexpr int kPageWidth = 11906;
constexpr int kPageHeight = 16838;
constexpr int kMarginLeft = 1701;
constexpr int kMarginRight = 850;
constexpr int kMarginTopBottom = 1134;
// 11906 - 1701 - 850 = 9355 twips, or 467.75 points.
constexpr int kTextWidth = kPageWidth - kMarginLeft - kMarginRight;
constexpr int kTwipsPerPoint = 20;
// The font of text that nobody set a font for (Word's own default).
constexpr const char* kDefaultFont = "Calibri";

} // namespace

// One position of a story: a character, a paragraph mark (carrying its paragraph's alignment) or a table.
struct Element {
    char32_t ch;
    std::int16_t font;  // index in the document's font names; -1 = the default
    std::int8_t align;  // paragraph marks: the paragraph's alignment; -1 = not set
    // A picture anchor uses this field too, as its index in the document's pictures; other
    // elements hold -1.
    std::int32_t table; // table anchors: index in the document's tables
};

// Half-open: start is the first position held and end the one after the last. Equal values make a
// collapsed range, which is an insertion point.
struct RangeSpan {
    std::size_t start;
    std::size_t end;
};

// The text of the document outside the tables, or of one table cell. The last paragraph has no mark of
// its own: its alignment and the font of its mark live in the story.
struct Story {
    std::vector<Element> items;
    std::int16_t finalFont = -1;
    std::int8_t finalAlign = -1;
    bool inCell = false;
    // Weak, because the range objects own their spans; entries of ranges that are gone are removed
    // at the next insertion, erasure or registration.
    std::vector<std::weak_ptr<RangeSpan>> spans; // the live ranges, moved along with the text
};

// An inline picture: the bytes of its PNG or EMF file and its size on the page.
struct PictureState {
    std::string bytes;
    // A bare pointer that owns nothing, so it may point only at literals; AddPicture picks one of
    // the two for this reason.
    const char* extension = "png"; // "png" or "emf"
    double width = 0;              // points
    double height = 0;             // points
};

struct TableState {
    int rows = 0;
    int columns = 0;
    int inside = wdLineStyleSingle;
    int outside = wdLineStyleSingle;
    // Held by pointer because cell ranges keep the address of their story. The list is filled
    // once, when the table is added, and not resized afterwards.
    std::vector<std::unique_ptr<Story>> cells; // row by row
    // Stays empty until the first column width is set.
    std::vector<double> widths;                // per column, points; 0 = the column's share of the page
};

} // namespace word

// Owns the open documents, while they point back to it weakly, so the two do not keep each other
// alive.
struct WordApplicationState {
    UserInterface* ui = nullptr;
    bool visible = false;
    bool quit = false;
    std::vector<std::shared_ptr<word::DocumentState>> documents;
};

namespace word {

struct DocumentState {
    std::weak_ptr<WordApplicationState> app;
    bool open = true;
    std::string viewedFile; // a document opened from a file, only to be shown; empty for a new one
    bool shown = false;
    Story main;
    // Held by pointer because table objects keep the address of their state while this list grows.
    // Erasing an anchor from the text leaves its table here, so the indexes in the other anchors
    // stay valid.
    std::vector<std::unique_ptr<TableState>> tables;
    std::vector<std::unique_ptr<PictureState>> pictures;
    // Elements refer to these names by index, so names are only appended and never moved or
    // removed.
    std::vector<std::string> fonts;
    int orientation = wdOrientPortrait; // the page of the one section
};

namespace {

bool isMark(const Element& e) {
    return e.ch == kParagraphMark;
}
bool isTable(const Element& e) {
    return e.ch == kTableAnchor;
}
bool isChar(const Element& e) {
    return !isMark(e) && !isTable(e);
}

void requireOpen(const DocumentState& doc) {
    if (!doc.open)
        throw VelkorError("Документ закрыт.");
}

// The content of a viewed file is not loaded, so editing or saving such a document would work on
// an empty text; this check refuses it before any change.
void requireEditable(const DocumentState& doc) {
    requireOpen(doc);
    if (!doc.viewedFile.empty())
        throw VelkorError("Документ «" + doc.viewedFile + "» открыт только для просмотра.");
}

// Decodes UTF-8; nothing when the text is not valid UTF-8.
bool decodeUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte gives the length and the upper bits, each further byte six more: 0xD0 0x9F
        // gives 0x10, then (0x10 << 6) | 0x1F = 0x41F, the letter "П".
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t cp;
        std::size_t n;
        if (b < 0x80) {
            cp = b;
            n = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            n = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            n = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            n = 4;
        } else {
            // On a failure out keeps the characters decoded so far; both callers throw then and do
            // not use them.
            return false;
        }
        // A sequence cut off by the end of the text is invalid; the test also keeps the loop below
        // from reading past the end.
        if (i + n > text.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Refuses overlong forms (0xE0 0x80 0x80 would give 0), surrogates and values above
        // 0x10FFFF. The last limit also keeps a text from producing the anchor values.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
        i += n;
    }
    return true;
}

// The reverse of decodeUtf8: 0x41F gives 0xD0 0x9F. Callers sort out anchors and paragraph marks
// first, as an anchor value has no valid UTF-8 form.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Characters that a document cannot hold (XML forbids them); Word shows nothing for them either.
bool droppedCharacter(char32_t cp) {
    // Tab, line break and page break are kept because ModelBuilder::run turns them into parts of
    // their own. "\r" and "\n" count as dropped here, so InsertAfter must test for them before it
    // asks this function.
    return (cp < 0x20 && cp != U'\t' && cp != kLineBreak && cp != kPageBreak) || cp == 0xFFFE || cp == 0xFFFF;
}

std::size_t clampPos(const Story& s, std::size_t pos) {
    return std::min(pos, s.items.size());
}

// The font that text inserted at pos takes: that of the character before it, else that of what follows.
std::int16_t inheritedFont(const Story& s, std::size_t pos) {
    if (pos > 0 && isChar(s.items[pos - 1]))
        return s.items[pos - 1].font;
    // At the start of a paragraph the text takes the font of what follows, which may be the
    // paragraph's own mark when the paragraph is empty.
    if (pos < s.items.size() && !isTable(s.items[pos]))
        return s.items[pos].font;
    // Only a table can stand at pos here, so the mark before it gives the font. At the end of the
    // story, or with no such mark, finalFont does.
    if (pos < s.items.size() && pos > 0 && isMark(s.items[pos - 1]))
        return s.items[pos - 1].font;
    return s.finalFont;
}

// The alignment of the paragraph that holds pos.
std::int8_t paragraphAlignAt(const Story& s, std::size_t pos) {
    // A paragraph's alignment is kept in the mark that ends it, so the search goes forward from
    // pos; without a further mark pos lies in the last paragraph.
    for (std::size_t j = pos; j < s.items.size(); ++j) {
        if (isMark(s.items[j]))
            return s.items[j].align;
        // The table comes before any mark, so no paragraph end is ahead: the mark right before pos
        // decides, and without one the alignment is not set.
        if (isTable(s.items[j]))
            return pos > 0 && isMark(s.items[pos - 1]) ? s.items[pos - 1].align : std::int8_t{-1};
    }
    return s.finalAlign;
}

void pruneSpans(Story& s) {
    s.spans.erase(std::remove_if(s.spans.begin(), s.spans.end(), [](const auto& w) { return w.expired(); }),
                  s.spans.end());
}

// Inserts elements at pos; the live ranges behind pos move along, the inserting range grows over them.
void insertElements(Story& s, std::size_t pos, const std::vector<Element>& elements, RangeSpan* inserter) {
    if (elements.empty())
        return;
    s.items.insert(s.items.begin() + static_cast<std::ptrdiff_t>(pos), elements.begin(), elements.end());
    const std::size_t n = elements.size();
    pruneSpans(s);
    // With 3 elements put at 5, a range 5..8 becomes 8..11 and 2..7 becomes 2..10, while 2..5 and
    // 5..5 stay as they are.
    for (const auto& w : s.spans) {
        const auto span = w.lock();
        if (!span)
            continue;
        // InsertAfter has set the end of this range to pos, so moving the end alone makes it cover
        // the new text. By the rule for the other ranges it would stay as it was.
        if (span.get() == inserter) {
            span->end += n;
            continue;
        }
        // Text put where a range begins goes before it; a collapsed range there stays in front.
        if (span->start > pos || (span->start == pos && span->end > pos))
            span->start += n;
        if (span->end > pos)
            span->end += n;
    }
}

void eraseElements(Story& s, std::size_t from, std::size_t to) {
    if (to <= from)
        return;
    s.items.erase(s.items.begin() + static_cast<std::ptrdiff_t>(from),
                  s.items.begin() + static_cast<std::ptrdiff_t>(to));
    const std::size_t n = to - from;
    pruneSpans(s);
    for (const auto& w : s.spans) {
        const auto span = w.lock();
        if (!span)
            continue;
        // Ends behind the gap move back by n, ends inside it fall to its start. Erasing 4..7
        // leaves 4 alone, turns 6 and 7 into 4, and turns 9 into 6.
        for (std::size_t* p : {&span->start, &span->end})
            *p = *p <= from ? *p : (*p <= to ? from : *p - n);
    }
}

// The story keeps a weak reference only, so the range must hold the returned pointer for as long
// as it wants its positions updated.
std::shared_ptr<RangeSpan> registerSpan(Story& s, std::size_t start, std::size_t end) {
    auto span = std::make_shared<RangeSpan>(RangeSpan{start, end});
    pruneSpans(s);
    s.spans.push_back(span);
    return span;
}

// Returns the index of the name and adds it when it is new. Names are compared exactly, so another
// spelling of the same font takes an entry of its own.
std::int16_t fontIndex(DocumentState& doc, const std::string& name) {
    const auto it = std::find(doc.fonts.begin(), doc.fonts.end(), name);
    if (it != doc.fonts.end())
        return static_cast<std::int16_t>(it - doc.fonts.begin());
    // The limit keeps the index well inside the std::int16_t that each element stores.
    if (doc.fonts.size() >= 1000)
        throw VelkorError("Слишком много разных шрифтов в документе.");
    doc.fonts.push_back(name);
    return static_cast<std::int16_t>(doc.fonts.size() - 1);
}

void setWholeStoryFont(DocumentState& doc, Story& s, std::int16_t font);
void setWholeStoryAlign(DocumentState& doc, Story& s, std::int8_t align);

// Calls back into setWholeStoryFont for the cells, which is why that one is declared above. The
// recursion ends there, because WordTables::Add refuses a table inside a cell.
void setTableFont(DocumentState& doc, const Element& anchor, std::int16_t font) {
    for (auto& cell : doc.tables[static_cast<std::size_t>(anchor.table)]->cells)
        setWholeStoryFont(doc, *cell, font);
}

void setWholeStoryFont(DocumentState& doc, Story& s, std::int16_t font) {
    for (auto& e : s.items)
        if (isTable(e))
            setTableFont(doc, e, font);
        else
            e.font = font;
    // An empty cell has no elements, so this is where text inserted into it later finds its font.
    s.finalFont = font;
}

void setWholeStoryAlign(DocumentState& doc, Story& s, std::int8_t align) {
    // Characters are passed over: alignment belongs to paragraph marks, and a table hands it on to
    // its cells.
    for (auto& e : s.items) {
        if (isMark(e))
            e.align = align;
        else if (isTable(e))
            for (auto& cell : doc.tables[static_cast<std::size_t>(e.table)]->cells)
                setWholeStoryAlign(doc, *cell, align);
    }
    s.finalAlign = align;
}

void checkLineStyle(int style) {
    if (style != wdLineStyleNone && style != wdLineStyleSingle && style != wdLineStyleDouble)
        throw VelkorError("Недопустимый тип линии границы таблицы: " + std::to_string(style) + ".");
}

// ---- The document model of the saved file ----

// The width between the margins of the document's page, twips.
int textWidth(const DocumentState& doc) {
    // In landscape the sides of the page are swapped but the left and right margins stay: 16838 -
    // 1701 - 850 = 14287 twips against 9355 in portrait.
    return doc.orientation == wdOrientLandscape ? kPageHeight - kMarginLeft - kMarginRight : kTextWidth;
}

docx::LineStyle lineStyle(int style) {
    switch (style) {
    case wdLineStyleNone:
        return docx::LineStyle::None;
    case wdLineStyleSingle:
        return docx::LineStyle::Single;
    // The setters let only three styles through checkLineStyle, so what is left here is the double
    // line.
    default:
        return docx::LineStyle::Double;
    }
}

// The stories as the model's paragraphs and tables: a paragraph per mark, runs of one font, the last
// paragraph without a mark of its own.
class ModelBuilder final {
public:
    explicit ModelBuilder(const DocumentState& doc) : m_doc(doc) {}

    void story(std::vector<docx::Block>& out, const Story& s) {
        // The start of the paragraph not yet written; it moves behind each mark or table that is
        // passed.
        std::size_t begin = 0;
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            const Element& e = s.items[i];
            if (isMark(e)) {
                out.emplace_back(paragraph(s, begin, i, e.align, e.font));
                begin = i + 1;
            } else if (isTable(e)) {
                // Text that reaches a table without a mark still becomes a paragraph, with no
                // alignment and with the font of its last character as the mark's. Right after a
                // mark or another table there is nothing to write.
                if (begin < i)
                    out.emplace_back(paragraph(s, begin, i, -1, s.items[i - 1].font));
                out.emplace_back(table(*m_doc.tables[static_cast<std::size_t>(e.table)]));
                begin = i + 1;
            }
        }
        // The last paragraph: a document ends with one, and so does every cell.
        out.emplace_back(paragraph(s, begin, s.items.size(), s.finalAlign, s.finalFont));
    }

private:
    docx::RunFormat format(std::int16_t font) const {
        docx::RunFormat f;
        // Index -1 leaves the font of the format unset.
        if (font >= 0)
            f.font = m_doc.fonts[static_cast<std::size_t>(font)];
        return f;
    }

    docx::Paragraph paragraph(const Story& s, std::size_t from, std::size_t to, int align,
                              std::int16_t markFont) const {
        docx::Paragraph p;
        // The stored number is taken over unchanged, -1 for "not set" included, so the values of
        // docx::Align must agree with it.
        p.format.align = static_cast<docx::Align>(align);
        p.mark = format(markFont);
        std::size_t i = from;
        // Each pass takes the longest stretch in one font: characters with the fonts 0, 0, 1, 0
        // give three runs. An empty paragraph gets no run, and its font lives on in p.mark.
        while (i < to) {
            const std::int16_t font = s.items[i].font;
            std::size_t j = i;
            while (j < to && s.items[j].font == font)
                ++j;
            p.runs.push_back(run(s, i, j, font));
            i = j;
        }
        return p;
    }

    docx::Run run(const Story& s, std::size_t from, std::size_t to, std::int16_t font) const {
        docx::Run r{format(font), {}};
        std::string text;
        // Writes the characters gathered so far as one text part. It must run before a tab, break
        // or picture is added, or the order would change: "a\tb" gives text, tab, text.
        auto flush = [&] {
            if (!text.empty())
                r.parts.push_back({docx::RunPart::Kind::Text, std::move(text)});
            // A moved-from string has an unspecified value, so it is emptied before it is filled
            // again.
            text.clear();
        };
        auto add = [&](docx::RunPart::Kind kind) {
            flush();
            r.parts.push_back({kind, {}});
        };
        for (std::size_t i = from; i < to; ++i) {
            const char32_t ch = s.items[i].ch;
            if (ch == U'\t') {
                add(docx::RunPart::Kind::Tab);
            } else if (ch == kLineBreak) {
                add(docx::RunPart::Kind::Break);
            } else if (ch == kPageBreak) {
                add(docx::RunPart::Kind::PageBreak);
            } else if (ch == kPictureAnchor) {
                flush();
                // For a picture anchor the field table is the index in the document's pictures.
                const PictureState& picture = *m_doc.pictures[static_cast<std::size_t>(s.items[i].table)];
                docx::RunPart part{docx::RunPart::Kind::Picture, {}};
                part.picture = s.items[i].table;
                part.width = picture.width;
                part.height = picture.height;
                r.parts.push_back(part);
            } else {
                appendUtf8(text, ch);
            }
        }
        flush();
        return r;
    }

    // A column's width in twips: as set, or an equal share of the page's text width.
    int columnWidth(const TableState& t, int column) const {
        const double set = t.widths.empty() ? 0 : t.widths[static_cast<std::size_t>(column)];
        // A set width is in points: 100 points become 2000 twips.
        if (set > 0)
            return static_cast<int>(std::lround(set * kTwipsPerPoint));
        // The division drops the remainder: four columns on a portrait page get 9355 / 4 = 2338
        // twips each, 3 less than the page has in all.
        return textWidth(m_doc) / t.columns;
    }

    docx::Table table(const TableState& t) {
        docx::Table out;
        const docx::Border outside{lineStyle(t.outside)}, inside{lineStyle(t.inside)};
        // The four outer edges come first, then the two inner directions.
        out.borders = {outside, outside, outside, outside, inside, inside};
        for (int c = 0; c < t.columns; ++c)
            out.columns.push_back(columnWidth(t, c));
        for (int r = 0; r < t.rows; ++r) {
            docx::Row& row = out.addRow();
            for (int c = 0; c < t.columns; ++c) {
                std::vector<docx::Block> blocks;
                story(blocks, *t.cells[static_cast<std::size_t>(r * t.columns + c)]);
                docx::Cell& cell = row.cells.emplace_back();
                // A cell's story holds no table anchor, so each block is a paragraph; std::get
                // would throw for a table.
                for (docx::Block& b : blocks)
                    cell.paragraphs.push_back(std::move(std::get<docx::Paragraph>(b)));
            }
        }
        return out;
    }

    const DocumentState& m_doc;
};

// The document as the model the package writer writes: one A4 section with the margins of Russian
// documents, the pictures as the document holds them.
docx::Document documentModel(const DocumentState& doc) {
    docx::Document out;
    docx::Section& section = out.addSection(docx::PageSetup::a4(doc.orientation == wdOrientLandscape));
    section.page.top = section.page.bottom = kMarginTopBottom;
    section.page.left = kMarginLeft;
    section.page.right = kMarginRight;
    // Added in the order of the document's list, because a picture part refers to its picture by
    // the index in that list.
    for (const auto& p : doc.pictures)
        out.addPicture(p->bytes, p->extension);
    ModelBuilder(doc).story(section.blocks, doc.main);
    return out;
}

} // namespace

} // namespace word

using namespace word;

// ---- WordFont ----

WordFont::WordFont(const WordRange& range)
    : m_doc(range.m_doc), m_story(range.m_story), m_span(range.m_span) {}

// Checks the name before anything is changed: it must be non-empty valid UTF-8 without control
// characters. A table inside the range gets the font in all of its cells.
void WordFont::Name(const std::string& name) {
    requireEditable(*m_doc);
    std::u32string cps;
    if (name.empty() || !decodeUtf8(name, cps) || std::any_of(cps.begin(), cps.end(), [](char32_t c) {
            return c < 0x20 || c == 0xFFFE || c == 0xFFFF;
        }))
        throw VelkorError("Недопустимое имя шрифта: «" + name + "».");
    const std::int16_t font = fontIndex(*m_doc, name);
    Story& s = *m_story;
    const std::size_t start = clampPos(s, m_span->start), end = clampPos(s, m_span->end);
    for (std::size_t i = start; i < end; ++i) {
        if (isTable(s.items[i]))
            setTableFont(*m_doc, s.items[i], font);
        else
            s.items[i].font = font;
    }
    // A range that reaches the end of its story holds the last paragraph's mark, whose font the text
    // inserted there later takes.
    if (end == s.items.size())
        s.finalFont = font;
}

std::string WordFont::Name() const {
    requireEditable(*m_doc);
    const Story& s = *m_story;
    const std::size_t start = clampPos(s, m_span->start), end = clampPos(s, m_span->end);
    // A collapsed range reports the font that text inserted there would take.
    std::int16_t font = start < end ? s.items[start].font : inheritedFont(s, start);
    // The first character in another font than the first position's ends the search with an empty
    // string. Tables are passed over and their cells are not looked at.
    for (std::size_t i = start; i < end; ++i)
        if (!isTable(s.items[i]) && s.items[i].font != font)
            return {};
    return font < 0 ? std::string(kDefaultFont) : m_doc->fonts[static_cast<std::size_t>(font)];
}

// ---- WordParagraphFormat ----

WordParagraphFormat::WordParagraphFormat(const WordRange& range)
    : m_doc(range.m_doc), m_story(range.m_story), m_span(range.m_span) {}

void WordParagraphFormat::Alignment(int alignment) {
    requireEditable(*m_doc);
    if (alignment < wdAlignParagraphLeft || alignment > wdAlignParagraphJustify)
        throw VelkorError("Недопустимое выравнивание абзаца: " + std::to_string(alignment) + ".");
    const auto align = static_cast<std::int8_t>(alignment);
    Story& s = *m_story;
    const std::size_t start = clampPos(s, m_span->start), end = clampPos(s, m_span->end);
    for (std::size_t i = start; i < end; ++i) {
        Element& e = s.items[i];
        if (isMark(e))
            e.align = align;
        else if (isTable(e))
            for (auto& cell : m_doc->tables[static_cast<std::size_t>(e.table)]->cells)
                setWholeStoryAlign(*m_doc, *cell, align);
    }
    // The paragraph in which the range ends counts too, unless the range ends right after its mark.
    const bool endsAfterMark = end > start && !isChar(s.items[end - 1]);
    // In "ab¶cd¶" the range 0..1 aligns the first paragraph through its mark at 2, while 0..3 ends
    // behind that mark and leaves "cd" alone. A range reaching the end of the story includes the
    // last paragraph, whose alignment is finalAlign.
    if (!endsAfterMark || end == s.items.size()) {
        std::size_t j = end;
        while (j < s.items.size() && isChar(s.items[j]))
            ++j;
        if (j == s.items.size())
            s.finalAlign = align;
        else if (isMark(s.items[j]))
            s.items[j].align = align;
    }
}

int WordParagraphFormat::Alignment() const {
    requireEditable(*m_doc);
    // Only the paragraph at the start of the range counts, even when the range spans several; one
    // with no alignment set reads as left.
    const int align = paragraphAlignAt(*m_story, clampPos(*m_story, m_span->start));
    return align < 0 ? wdAlignParagraphLeft : align;
}

// ---- WordRange ----

WordRange::WordRange(std::shared_ptr<DocumentState> doc, Story* story, std::size_t start, std::size_t end)
    : m_doc(std::move(doc)), m_story(story), m_span(registerSpan(*story, start, end)) {}

void WordRange::InsertAfter(const std::string& text) {
    requireEditable(*m_doc);
    std::u32string cps;
    if (!decodeUtf8(text, cps))
        throw VelkorError("Текст для документа Word не в кодировке UTF-8.");
    Story& s = *m_story;
    const std::size_t pos = clampPos(s, m_span->end);
    // The clamped positions are written back so that the range ends exactly at pos, on which
    // insertElements relies when it grows the range.
    m_span->start = clampPos(s, m_span->start);
    m_span->end = pos;
    // Font and alignment are read before the insertion, while the neighbours of pos are still the
    // old ones.
    const std::int16_t font = inheritedFont(s, pos);
    const std::int8_t align = paragraphAlignAt(s, pos);
    std::vector<Element> elements;
    elements.reserve(cps.size() + 1);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t ch = cps[i];
        // "\r\n", a lone "\r" and a lone "\n" each become one paragraph mark.
        if (ch == U'\r' || ch == U'\n') {
            if (ch == U'\r' && i + 1 < cps.size() && cps[i + 1] == U'\n')
                ++i;
            ch = kParagraphMark;
        } else if (droppedCharacter(ch)) {
            continue;
        }
        // A new mark copies the alignment of the paragraph it splits. Text with a line end put
        // into a centred paragraph leaves both halves centred: the first through the new mark, the
        // second through the old one.
        elements.push_back({ch, font, ch == kParagraphMark ? align : std::int8_t{-1}, -1});
    }
    // Text put right before a table becomes a paragraph of its own.
    if (!elements.empty() && !isMark(elements.back()) && pos < s.items.size() && isTable(s.items[pos]))
        elements.push_back({kParagraphMark, font, align, -1});
    // The range also grows over a mark added before a table, so the next InsertAfter on it starts
    // a further paragraph in front of the table.
    insertElements(s, pos, elements, m_span.get());
}

// The returned object shares the positions of this range, so it follows the range when that grows
// or collapses.
WordFont WordRange::Font() const {
    return WordFont(*this);
}

WordParagraphFormat WordRange::ParagraphFormat() const {
    return WordParagraphFormat(*this);
}

void WordRange::Collapse(int direction) {
    requireOpen(*m_doc);
    if (direction == wdCollapseEnd)
        m_span->start = m_span->end;
    else if (direction == wdCollapseStart)
        m_span->end = m_span->start;
    else
        throw VelkorError("Недопустимое направление свертывания диапазона: " + std::to_string(direction) +
                          ".");
}

WordTables WordRange::Tables() const {
    requireEditable(*m_doc);
    // The range itself is not passed on: the collection belongs to the whole document, and Add is
    // told the place separately.
    return WordTables(m_doc);
}

std::string WordRange::Text() const {
    requireOpen(*m_doc);
    const Story& s = *m_story;
    std::string out;
    // A mark comes out as "\n", while tables and pictures give nothing. The last paragraph has no
    // mark, so no line end follows it.
    for (std::size_t i = clampPos(s, m_span->start); i < clampPos(s, m_span->end); ++i) {
        if (isMark(s.items[i]))
            out.push_back('\n');
        else if (!isTable(s.items[i]) && s.items[i].ch != kPictureAnchor)
            appendUtf8(out, s.items[i].ch);
    }
    return out;
}

std::size_t WordRange::Start() const {
    return clampPos(*m_story, m_span->start);
}

std::size_t WordRange::End() const {
    return clampPos(*m_story, m_span->end);
}

// ---- WordTables ----

WordTable WordTables::Add(const WordRange& at, int rows, int columns) {
    requireEditable(*m_doc);
    if (at.m_doc != m_doc)
        throw VelkorError("Диапазон для таблицы принадлежит другому документу.");
    // The conversion to the docx model and the recursion over cells both rely on cells holding
    // paragraphs only.
    if (at.m_story->inCell)
        throw VelkorError("Таблица внутри ячейки таблицы не поддерживается.");
    if (rows < 1 || rows > kMaxRows || columns < 1 || columns > kMaxColumns)
        throw VelkorError("Недопустимый размер таблицы: " + std::to_string(rows) + " x " +
                          std::to_string(columns) + ".");
    Story& s = *at.m_story;
    std::size_t pos = clampPos(s, at.m_span->start);
    // The table takes the place of the range's content. The erasure shifts the range, so pos was
    // read before it.
    eraseElements(s, pos, clampPos(s, at.m_span->end));

    auto table = std::make_unique<TableState>();
    table->rows = rows;
    table->columns = columns;
    // Read after the erasure, so that font and alignment come from what now surrounds the table;
    // every cell starts with them.
    const std::int16_t font = inheritedFont(s, pos);
    const std::int8_t align = paragraphAlignAt(s, pos);
    table->cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int i = 0; i < rows * columns; ++i) {
        auto cell = std::make_unique<Story>();
        cell->inCell = true;
        cell->finalFont = font;
        cell->finalAlign = align;
        table->cells.push_back(std::move(cell));
    }
    TableState* state = table.get();
    m_doc->tables.push_back(std::move(table));
    const auto index = static_cast<std::int32_t>(m_doc->tables.size() - 1);

    // A table stands between paragraphs: text before it in the same paragraph is split off, and two
    // tables never touch (they would become one).
    std::vector<Element> elements;
    // True for a character and also for a table just before pos, so this mark keeps two tables
    // apart from that side; the test after the anchor does it for a table behind. Inside "abcd", a
    // table after "ab" gives "ab¶", the table, then "cd".
    if (pos > 0 && !isMark(s.items[pos - 1]))
        elements.push_back({kParagraphMark, font, align, -1});
    elements.push_back({kTableAnchor, font, -1, index});
    if (pos < s.items.size() && isTable(s.items[pos]))
        elements.push_back({kParagraphMark, font, align, -1});
    // With no growing range given, the range passed in, collapsed by the erasure, stays in front
    // of the new table.
    insertElements(s, pos, elements, nullptr);
    return WordTable(m_doc, state);
}

// ---- WordInlineShapes ----

WordInlineShapes WordRange::InlineShapes() const {
    requireEditable(*m_doc);
    return WordInlineShapes(m_doc, m_story, m_span);
}

WordInlineShape WordInlineShapes::AddPicture(const std::string& fileName, bool linkToFile,
                                             bool saveWithDocument) {
    requireEditable(*m_doc);
    if (linkToFile || !saveWithDocument)
        throw VelkorError("Рисунок может быть только сохранен в документе.");
    // The file is read and recognised before the document is touched, so a failure leaves the
    // document as it was.
    const auto bytes = readWholeFile(fileName);
    if (!bytes)
        throw VelkorError("Не удалось прочитать рисунок «" + fileName + "».");
    const auto size = docx::pictureSize(*bytes);
    if (!size)
        throw VelkorError("Файл «" + fileName + "» не является рисунком PNG или EMF.");
    auto picture = std::make_unique<PictureState>();
    picture->bytes = *bytes;
    picture->extension = size->extension == "emf" ? "emf" : "png";
    picture->width = size->width;
    picture->height = size->height;
    PictureState* state = picture.get();
    // Pictures are only appended, so the indexes held by earlier anchors stay valid.
    m_doc->pictures.push_back(std::move(picture));
    const auto index = static_cast<std::int32_t>(m_doc->pictures.size() - 1);

    Story& s = *m_story;
    const std::size_t pos = clampPos(s, m_span->start);
    // Like a new table, the picture replaces what the range held.
    eraseElements(s, pos, clampPos(s, m_span->end));
    const std::int16_t font = inheritedFont(s, pos);
    std::vector<Element> elements{{kPictureAnchor, font, -1, index}};
    // A picture put right before a table stands in a paragraph of its own.
    if (pos < s.items.size() && isTable(s.items[pos]))
        elements.push_back({kParagraphMark, font, paragraphAlignAt(s, pos), -1});
    insertElements(s, pos, elements, nullptr);
    return WordInlineShape(m_doc, state);
}

int WordInlineShapes::Count() const {
    requireOpen(*m_doc);
    return static_cast<int>(m_doc->pictures.size());
}

void WordInlineShape::Width(double points) {
    requireEditable(*m_doc);
    // Written as !(points > 0) so that NaN is refused too. The upper limit is 22 inches, 1584
    // points. The height is not adjusted, so a caller who wants to keep the proportions sets both.
    if (!(points > 0) || points > 22 * 72)
        throw VelkorError("Недопустимая ширина рисунка.");
    m_picture->width = points;
}

void WordInlineShape::Height(double points) {
    requireEditable(*m_doc);
    if (!(points > 0) || points > 22 * 72)
        throw VelkorError("Недопустимая высота рисунка.");
    m_picture->height = points;
}

double WordInlineShape::Width() const {
    return m_picture->width;
}

double WordInlineShape::Height() const {
    return m_picture->height;
}

int WordTables::Count() const {
    requireOpen(*m_doc);
    // Counts the anchors in the text, not the list of tables, because a table whose anchor was
    // erased remains in that list.
    int n = 0;
    for (const auto& e : m_doc->main.items)
        n += isTable(e);
    return n;
}

// ---- WordBorders, WordCell, WordTable ----

void WordBorders::InsideLineStyle(int style) {
    requireEditable(*m_doc);
    checkLineStyle(style);
    m_table->inside = style;
}

void WordBorders::OutsideLineStyle(int style) {
    requireEditable(*m_doc);
    checkLineStyle(style);
    m_table->outside = style;
}

int WordBorders::InsideLineStyle() const {
    return m_table->inside;
}

int WordBorders::OutsideLineStyle() const {
    return m_table->outside;
}

WordRange WordCell::Range() const {
    requireEditable(*m_doc);
    // Covers the cell as it is at this moment; for an empty cell the range is 0..0, and the first
    // text takes the font and alignment the cell was created with.
    return WordRange(m_doc, m_story, 0, m_story->items.size());
}

WordBorders WordTable::Borders() const {
    requireEditable(*m_doc);
    return WordBorders(m_doc, m_table);
}

WordCell WordTable::Cell(int row, int column) const {
    requireEditable(*m_doc);
    if (row < 1 || row > m_table->rows || column < 1 || column > m_table->columns)
        throw VelkorError("Ячейка (строка " + std::to_string(row) + ", столбец " + std::to_string(column) +
                          ") вне таблицы из " + std::to_string(m_table->rows) + " строк и " +
                          std::to_string(m_table->columns) + " столбцов.");
    // Rows and columns count from 1, the cells from 0 row by row: with 3 columns, row 2 and column
    // 2 give 1 * 3 + 1 = 4.
    const auto index = static_cast<std::size_t>((row - 1) * m_table->columns + (column - 1));
    return WordCell(m_doc, m_table->cells[index].get());
}

int WordTable::Rows() const {
    return m_table->rows;
}

WordColumn WordTable::Columns(int column) const {
    requireEditable(*m_doc);
    if (column < 1 || column > m_table->columns)
        throw VelkorError("Столбец " + std::to_string(column) + " вне таблицы из " +
                          std::to_string(m_table->columns) + " столбцов.");
    return WordColumn(m_doc, m_table, column);
}

void WordColumn::Width(double points) {
    requireEditable(*m_doc);
    if (!(points > 0) || !std::isfinite(points))
        throw VelkorError("Недопустимая ширина столбца таблицы.");
    // The list is created at the first width set; its zeros mark the columns that keep the equal
    // share. That share does not shrink when another column is made wider.
    if (m_table->widths.empty())
        m_table->widths.assign(static_cast<std::size_t>(m_table->columns), 0.0);
    m_table->widths[static_cast<std::size_t>(m_column - 1)] = points;
}

double WordColumn::Width() const {
    // Follows ModelBuilder::columnWidth, with the whole-twip division first: one of four unset
    // columns on a portrait page reports 2338 / 20 = 116.9 points.
    if (m_table->widths.empty() || m_table->widths[static_cast<std::size_t>(m_column - 1)] == 0)
        return static_cast<double>(word::textWidth(*m_doc) / m_table->columns) / word::kTwipsPerPoint;
    return m_table->widths[static_cast<std::size_t>(m_column - 1)];
}

void WordPageSetup::Orientation(int orientation) {
    requireEditable(*m_doc);
    if (orientation != word::wdOrientPortrait && orientation != word::wdOrientLandscape)
        throw VelkorError("Недопустимая ориентация страницы: " + std::to_string(orientation) + ".");
    // Columns without a set width follow the change, since their share is worked out from the page
    // when it is read or saved.
    m_doc->orientation = orientation;
}

int WordPageSetup::Orientation() const {
    return m_doc->orientation;
}

double WordPageSetup::PageWidth() const {
    // 595.3 points in portrait and 841.9 in landscape.
    return static_cast<double>(m_doc->orientation == word::wdOrientLandscape ? word::kPageHeight
                                                                             : word::kPageWidth) /
           word::kTwipsPerPoint;
}

double WordPageSetup::TextWidth() const {
    return static_cast<double>(word::textWidth(*m_doc)) / word::kTwipsPerPoint;
}

int WordTable::Columns() const {
    return m_table->columns;
}

// ---- WordDocument ----

WordPageSetup WordDocument::PageSetup() const {
    requireEditable(*m_doc);
    return WordPageSetup(m_doc);
}

WordRange WordDocument::Range() const {
    requireEditable(*m_doc);
    // The range keeps a bare pointer to the main story, which stays valid because the range also
    // shares ownership of the document.
    return WordRange(m_doc, &m_doc->main, 0, m_doc->main.items.size());
}

void WordDocument::SaveAs(const std::string& fileName) {
    requireEditable(*m_doc);
    // The model is built anew for each save and the document is not changed, so it can be edited
    // further and saved again.
    docx::save(documentModel(*m_doc), docx::docxFileName(fileName));
}

void WordDocument::Close() {
    requireOpen(*m_doc);
    // Other objects may still share this state; the flag makes their later edits throw even though
    // the memory lives on.
    m_doc->open = false;
    // The application may already be gone, and then there is no list to leave.
    if (auto app = m_doc->app.lock()) {
        auto& docs = app->documents;
        docs.erase(std::remove(docs.begin(), docs.end(), m_doc), docs.end());
    }
}

// ---- WordDocuments, WordApplication ----

namespace {

void requireRunning(const WordApplicationState& app) {
    if (app.quit)
        throw VelkorError("Приложение Word уже завершено.");
}

// Called both when a file is opened in a visible application and when the application becomes
// visible, so either order shows the file; the flag shown keeps it to one time.
void showViewedFiles(WordApplicationState& app) {
    for (const auto& doc : app.documents) {
        if (doc->viewedFile.empty() || doc->shown)
            continue;
        // Set before the call, so a file whose opening throws is not tried again by the next call.
        doc->shown = true;
        app.ui->openDocument(doc->viewedFile);
    }
}

} // namespace

WordDocument WordDocuments::Add() {
    requireRunning(*m_app);
    auto doc = std::make_shared<DocumentState>();
    doc->app = m_app;
    m_app->documents.push_back(doc);
    return WordDocument(doc);
}

WordDocument WordDocuments::Open(const std::string& fileName, bool /*confirmConversions*/) {
    requireRunning(*m_app);
    std::error_code ec;
    const std::filesystem::path path(fileName);
    if (fileName.empty() || !std::filesystem::is_regular_file(path, ec))
        throw VelkorError("Файл не найден: «" + fileName + "».");
    // Only existence and read permission are tested here, so that an unreadable file fails now and
    // not when it is shown.
    if (::access(path.c_str(), R_OK) != 0)
        throw VelkorError("Не удается открыть файл «" + fileName + "».");
    auto doc = std::make_shared<DocumentState>();
    doc->app = m_app;
    // The path is made absolute at once, because the file may be shown later, when the current
    // directory is another. If that fails, the name is kept as given.
    const auto absolute = std::filesystem::absolute(path, ec);
    doc->viewedFile = ec ? fileName : absolute.string();
    m_app->documents.push_back(doc);
    if (m_app->visible)
        showViewedFiles(*m_app);
    return WordDocument(doc);
}

int WordDocuments::Count() const {
    requireRunning(*m_app);
    return static_cast<int>(m_app->documents.size());
}

WordApplication::WordApplication(UserInterface& ui) : m_app(std::make_shared<WordApplicationState>()) {
    // A pointer without ownership: the interface must live as long as files may still be shown
    // through this application.
    m_app->ui = &ui;
}

WordDocuments WordApplication::Documents() const {
    requireRunning(*m_app);
    return WordDocuments(m_app);
}

void WordApplication::Visible(bool visible) {
    requireRunning(*m_app);
    m_app->visible = visible;
    if (visible)
        showViewedFiles(*m_app);
}

bool WordApplication::Visible() const {
    return m_app->visible;
}

void WordApplication::Quit() {
    // Document objects outside may still hold these states, so each is marked closed before the
    // list lets go of it. There is no requireRunning here, so a second Quit does nothing more.
    for (const auto& doc : m_app->documents)
        doc->open = false;
    m_app->documents.clear();
    m_app->quit = true;
}

} // namespace velkor
