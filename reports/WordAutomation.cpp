#include "reports/WordAutomation.h"

#include "core/Errors.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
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
constexpr char32_t kPictureAnchor = 0x110001; // an inline picture: a character of its paragraph

constexpr int kMaxRows = 32767;
constexpr int kMaxColumns = 63;
// A4 with the usual margins of Russian documents (3 cm left, 1.5 cm right, 2 cm top and bottom), twips.
constexpr int kPageWidth = 11906;
constexpr int kPageHeight = 16838;
constexpr int kMarginLeft = 1701;
constexpr int kMarginRight = 850;
constexpr int kMarginTopBottom = 1134;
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
    std::int32_t table; // table anchors: index in the document's tables
};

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
    std::vector<std::weak_ptr<RangeSpan>> spans; // the live ranges, moved along with the text
};

// An inline picture: the bytes of its PNG or EMF file and its size on the page.
struct PictureState {
    std::string bytes;
    const char* extension = "png"; // "png" or "emf"
    double width = 0;              // points
    double height = 0;             // points
};

struct TableState {
    int rows = 0;
    int columns = 0;
    int inside = wdLineStyleSingle;
    int outside = wdLineStyleSingle;
    std::vector<std::unique_ptr<Story>> cells; // row by row
    std::vector<double> widths;                // per column, points; 0 = the column's share of the page
};

} // namespace word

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
    std::vector<std::unique_ptr<TableState>> tables;
    std::vector<std::unique_ptr<PictureState>> pictures;
    std::vector<std::string> fonts;
    std::vector<int> fontSizes;         // of each entry of `fonts`: half-points, 0 = the default size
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
            return false;
        }
        if (i + n > text.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
        i += n;
    }
    return true;
}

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
    return (cp < 0x20 && cp != U'\t' && cp != kLineBreak && cp != kPageBreak) || cp == 0xFFFE || cp == 0xFFFF;
}

std::size_t clampPos(const Story& s, std::size_t pos) {
    return std::min(pos, s.items.size());
}

// The font that text inserted at pos takes: that of the character before it, else that of what follows.
std::int16_t inheritedFont(const Story& s, std::size_t pos) {
    if (pos > 0 && isChar(s.items[pos - 1]))
        return s.items[pos - 1].font;
    if (pos < s.items.size() && !isTable(s.items[pos]))
        return s.items[pos].font;
    if (pos < s.items.size() && pos > 0 && isMark(s.items[pos - 1]))
        return s.items[pos - 1].font;
    return s.finalFont;
}

// The alignment of the paragraph that holds pos.
std::int8_t paragraphAlignAt(const Story& s, std::size_t pos) {
    for (std::size_t j = pos; j < s.items.size(); ++j) {
        if (isMark(s.items[j]))
            return s.items[j].align;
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
    for (const auto& w : s.spans) {
        const auto span = w.lock();
        if (!span)
            continue;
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
        for (std::size_t* p : {&span->start, &span->end})
            *p = *p <= from ? *p : (*p <= to ? from : *p - n);
    }
}

std::shared_ptr<RangeSpan> registerSpan(Story& s, std::size_t start, std::size_t end) {
    auto span = std::make_shared<RangeSpan>(RangeSpan{start, end});
    pruneSpans(s);
    s.spans.push_back(span);
    return span;
}

std::int16_t fontIndex(DocumentState& doc, const std::string& name, int halfPoints = 0) {
    for (std::size_t i = 0; i < doc.fonts.size(); ++i)
        if (doc.fonts[i] == name && doc.fontSizes[i] == halfPoints)
            return static_cast<std::int16_t>(i);
    if (doc.fonts.size() >= 1000)
        throw VelkorError("Слишком много разных шрифтов в документе.");
    doc.fonts.push_back(name);
    doc.fontSizes.push_back(halfPoints);
    return static_cast<std::int16_t>(doc.fonts.size() - 1);
}

void setWholeStoryFont(DocumentState& doc, Story& s, std::int16_t font);
void setWholeStoryAlign(DocumentState& doc, Story& s, std::int8_t align);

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
    s.finalFont = font;
}

void setWholeStoryAlign(DocumentState& doc, Story& s, std::int8_t align) {
    for (auto& e : s.items) {
        if (isMark(e))
            e.align = align;
        else if (isTable(e))
            for (auto& cell : doc.tables[static_cast<std::size_t>(e.table)]->cells)
                setWholeStoryAlign(doc, *cell, align);
    }
    s.finalAlign = align;
}

const char* borderValue(int style) {
    switch (style) {
    case wdLineStyleNone:
        return "nil";
    case wdLineStyleSingle:
        return "single";
    default:
        return "double";
    }
}

void checkLineStyle(int style) {
    if (style != wdLineStyleNone && style != wdLineStyleSingle && style != wdLineStyleDouble)
        throw VelkorError("Недопустимый тип линии границы таблицы: " + std::to_string(style) + ".");
}

// ---- Writing the .docx ----

constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kNsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char* kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kImageRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr double kEmuPerPoint = 12700;
// A PNG without its own resolution is shown at 96 pixels per inch, as Word does.
constexpr double kDefaultPictureDpi = 96;

// The relationship of picture `index` (rId1 is the styles).
std::string pictureRelId(std::int32_t index) {
    return "rId" + std::to_string(index + 2);
}

// The run properties of a font: its name, and its size in half-points unless 0 (the default size).
void addFonts(pugi::xml_node rPr, const std::string& name, int halfPoints = 0) {
    auto f = rPr.append_child("w:rFonts");
    for (const char* a : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
        f.append_attribute(a) = name.c_str();
    if (halfPoints > 0) {
        rPr.append_child("w:sz").append_attribute("w:val") = halfPoints;
        rPr.append_child("w:szCs").append_attribute("w:val") = halfPoints;
    }
}

const char* jcValue(int align) {
    switch (align) {
    case wdAlignParagraphCenter:
        return "center";
    case wdAlignParagraphRight:
        return "right";
    case wdAlignParagraphJustify:
        return "both";
    default:
        return "left";
    }
}

// The width between the margins of the document's page, twips.
int textWidth(const DocumentState& doc) {
    return doc.orientation == wdOrientLandscape ? kPageHeight - kMarginLeft - kMarginRight : kTextWidth;
}

class DocxWriter final {
public:
    explicit DocxWriter(const DocumentState& doc) : m_doc(doc) {}

    void story(pugi::xml_node parent, const Story& s) {
        std::size_t begin = 0;
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            const Element& e = s.items[i];
            if (isMark(e)) {
                paragraph(parent, s, begin, i, e.align, e.font);
                begin = i + 1;
            } else if (isTable(e)) {
                if (begin < i)
                    paragraph(parent, s, begin, i, -1, s.items[i - 1].font);
                table(parent, *m_doc.tables[static_cast<std::size_t>(e.table)]);
                begin = i + 1;
            }
        }
        // The last paragraph: a document ends with one, and so does every cell.
        paragraph(parent, s, begin, s.items.size(), s.finalAlign, s.finalFont);
    }

private:
    const std::string* fontName(std::int16_t font) const {
        return font < 0 ? nullptr : &m_doc.fonts[static_cast<std::size_t>(font)];
    }
    int fontSize(std::int16_t font) const {
        return font < 0 ? 0 : m_doc.fontSizes[static_cast<std::size_t>(font)];
    }

    void paragraph(pugi::xml_node parent, const Story& s, std::size_t from, std::size_t to, int align,
                   std::int16_t markFont) {
        auto p = parent.append_child("w:p");
        if (align >= 0 || markFont >= 0) {
            auto pPr = p.append_child("w:pPr");
            if (align >= 0)
                pPr.append_child("w:jc").append_attribute("w:val") = jcValue(align);
            if (const std::string* name = fontName(markFont))
                addFonts(pPr.append_child("w:rPr"), *name, fontSize(markFont));
        }
        std::size_t i = from;
        while (i < to) {
            const std::int16_t font = s.items[i].font;
            std::size_t j = i;
            while (j < to && s.items[j].font == font)
                ++j;
            run(p, s, i, j, font);
            i = j;
        }
    }

    void run(pugi::xml_node p, const Story& s, std::size_t from, std::size_t to, std::int16_t font) {
        auto r = p.append_child("w:r");
        if (const std::string* name = fontName(font))
            addFonts(r.append_child("w:rPr"), *name, fontSize(font));
        std::string text;
        auto flush = [&] {
            if (text.empty())
                return;
            auto t = r.append_child("w:t");
            t.append_attribute("xml:space") = "preserve";
            t.text().set(text.c_str());
            text.clear();
        };
        for (std::size_t i = from; i < to; ++i) {
            const char32_t ch = s.items[i].ch;
            if (ch == U'\t') {
                flush();
                r.append_child("w:tab");
            } else if (ch == kLineBreak) {
                flush();
                r.append_child("w:br");
            } else if (ch == kPageBreak) {
                flush();
                r.append_child("w:br").append_attribute("w:type") = "page";
            } else if (ch == kPictureAnchor) {
                flush();
                picture(r, s.items[i].table);
            } else {
                appendUtf8(text, ch);
            }
        }
        flush();
    }

    // An inline picture as Word writes one: a drawing in the run, its bytes in word/media.
    void picture(pugi::xml_node r, std::int32_t index) {
        const PictureState& p = *m_doc.pictures[static_cast<std::size_t>(index)];
        const long long cx = std::llround(p.width * kEmuPerPoint);
        const long long cy = std::llround(p.height * kEmuPerPoint);
        const std::string number = std::to_string(index + 1);
        auto inl = r.append_child("w:drawing").append_child("wp:inline");
        for (const char* a : {"distT", "distB", "distL", "distR"})
            inl.append_attribute(a) = 0;
        auto extent = inl.append_child("wp:extent");
        extent.append_attribute("cx") = cx;
        extent.append_attribute("cy") = cy;
        auto docPr = inl.append_child("wp:docPr");
        docPr.append_attribute("id") = index + 1;
        docPr.append_attribute("name") = ("Рисунок " + number).c_str();
        inl.append_child("wp:cNvGraphicFramePr")
            .append_child("a:graphicFrameLocks")
            .append_attribute("noChangeAspect") = 1;
        auto data = inl.append_child("a:graphic").append_child("a:graphicData");
        data.append_attribute("uri") = kNsPic;
        auto pic = data.append_child("pic:pic");
        auto nv = pic.append_child("pic:nvPicPr");
        auto cNvPr = nv.append_child("pic:cNvPr");
        cNvPr.append_attribute("id") = 0;
        cNvPr.append_attribute("name") = ("image" + number + "." + p.extension).c_str();
        nv.append_child("pic:cNvPicPr");
        auto fill = pic.append_child("pic:blipFill");
        fill.append_child("a:blip").append_attribute("r:embed") = pictureRelId(index).c_str();
        fill.append_child("a:stretch").append_child("a:fillRect");
        auto spPr = pic.append_child("pic:spPr");
        auto xfrm = spPr.append_child("a:xfrm");
        auto off = xfrm.append_child("a:off");
        off.append_attribute("x") = 0;
        off.append_attribute("y") = 0;
        auto ext = xfrm.append_child("a:ext");
        ext.append_attribute("cx") = cx;
        ext.append_attribute("cy") = cy;
        auto geom = spPr.append_child("a:prstGeom");
        geom.append_attribute("prst") = "rect";
        geom.append_child("a:avLst");
    }

    // A column's width in twips: as set, or an equal share of the page's text width.
    int columnWidth(const TableState& t, int column) const {
        const double set = t.widths.empty() ? 0 : t.widths[static_cast<std::size_t>(column)];
        if (set > 0)
            return static_cast<int>(std::lround(set * kTwipsPerPoint));
        return textWidth(m_doc) / t.columns;
    }

    void border(pugi::xml_node parent, const char* side, int style) {
        auto b = parent.append_child(side);
        b.append_attribute("w:val") = borderValue(style);
        if (style != wdLineStyleNone) {
            b.append_attribute("w:sz") = 4;
            b.append_attribute("w:space") = 0;
            b.append_attribute("w:color") = "auto";
        }
    }

    void table(pugi::xml_node parent, const TableState& t) {
        auto tbl = parent.append_child("w:tbl");
        auto tblPr = tbl.append_child("w:tblPr");
        auto tblW = tblPr.append_child("w:tblW");
        tblW.append_attribute("w:w") = 0;
        tblW.append_attribute("w:type") = "auto";
        auto borders = tblPr.append_child("w:tblBorders");
        for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"})
            border(borders, side, t.outside);
        for (const char* side : {"w:insideH", "w:insideV"})
            border(borders, side, t.inside);
        tblPr.append_child("w:tblLayout").append_attribute("w:type") = "fixed";
        std::vector<int> widths;
        for (int c = 0; c < t.columns; ++c)
            widths.push_back(columnWidth(t, c));
        auto grid = tbl.append_child("w:tblGrid");
        for (int c = 0; c < t.columns; ++c)
            grid.append_child("w:gridCol").append_attribute("w:w") = widths[static_cast<std::size_t>(c)];
        for (int r = 0; r < t.rows; ++r) {
            auto tr = tbl.append_child("w:tr");
            for (int c = 0; c < t.columns; ++c) {
                auto tc = tr.append_child("w:tc");
                auto tcW = tc.append_child("w:tcPr").append_child("w:tcW");
                tcW.append_attribute("w:w") = widths[static_cast<std::size_t>(c)];
                tcW.append_attribute("w:type") = "dxa";
                story(tc, *t.cells[static_cast<std::size_t>(r * t.columns + c)]);
            }
        }
    }

    const DocumentState& m_doc;
};

std::string xmlText(const pugi::xml_document& xml) {
    std::ostringstream out;
    xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

pugi::xml_node startXml(pugi::xml_document& xml, const char* root, const char* ns) {
    auto decl = xml.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    auto node = xml.append_child(root);
    node.append_attribute(std::string_view(root).find(':') == std::string_view::npos ? "xmlns" : "xmlns:w") =
        ns;
    return node;
}

std::string documentXml(const DocumentState& doc) {
    pugi::xml_document xml;
    auto root = startXml(xml, "w:document", kNsW);
    if (!doc.pictures.empty()) {
        root.append_attribute("xmlns:wp") = kNsWp;
        root.append_attribute("xmlns:a") = kNsA;
        root.append_attribute("xmlns:pic") = kNsPic;
        root.append_attribute("xmlns:r") = kNsR;
    }
    auto body = root.append_child("w:body");
    DocxWriter(doc).story(body, doc.main);
    auto sect = body.append_child("w:sectPr");
    auto size = sect.append_child("w:pgSz");
    const bool landscape = doc.orientation == wdOrientLandscape;
    size.append_attribute("w:w") = landscape ? kPageHeight : kPageWidth;
    size.append_attribute("w:h") = landscape ? kPageWidth : kPageHeight;
    if (landscape)
        size.append_attribute("w:orient") = "landscape";
    auto mar = sect.append_child("w:pgMar");
    mar.append_attribute("w:top") = kMarginTopBottom;
    mar.append_attribute("w:right") = kMarginRight;
    mar.append_attribute("w:bottom") = kMarginTopBottom;
    mar.append_attribute("w:left") = kMarginLeft;
    mar.append_attribute("w:header") = 708;
    mar.append_attribute("w:footer") = 708;
    mar.append_attribute("w:gutter") = 0;
    return xmlText(xml);
}

std::string stylesXml() {
    pugi::xml_document xml;
    auto root = startXml(xml, "w:styles", kNsW);
    auto defaults = root.append_child("w:docDefaults");
    auto rPr = defaults.append_child("w:rPrDefault").append_child("w:rPr");
    addFonts(rPr, kDefaultFont);
    rPr.append_child("w:sz").append_attribute("w:val") = 24;
    rPr.append_child("w:szCs").append_attribute("w:val") = 24;
    auto lang = rPr.append_child("w:lang");
    lang.append_attribute("w:val") = "ru-RU";
    lang.append_attribute("w:eastAsia") = "en-US";
    lang.append_attribute("w:bidi") = "ar-SA";
    auto spacing = defaults.append_child("w:pPrDefault").append_child("w:pPr").append_child("w:spacing");
    spacing.append_attribute("w:after") = 0;
    spacing.append_attribute("w:line") = 240;
    spacing.append_attribute("w:lineRule") = "auto";

    auto normal = root.append_child("w:style");
    normal.append_attribute("w:type") = "paragraph";
    normal.append_attribute("w:default") = 1;
    normal.append_attribute("w:styleId") = "Normal";
    normal.append_child("w:name").append_attribute("w:val") = "Normal";
    normal.append_child("w:qFormat");

    auto tableNormal = root.append_child("w:style");
    tableNormal.append_attribute("w:type") = "table";
    tableNormal.append_attribute("w:default") = 1;
    tableNormal.append_attribute("w:styleId") = "TableNormal";
    tableNormal.append_child("w:name").append_attribute("w:val") = "Normal Table";
    tableNormal.append_child("w:semiHidden");
    auto margins = tableNormal.append_child("w:tblPr").append_child("w:tblCellMar");
    for (auto [side, w] : {std::pair{"w:top", 0}, {"w:left", 108}, {"w:bottom", 0}, {"w:right", 108}}) {
        auto m = margins.append_child(side);
        m.append_attribute("w:w") = w;
        m.append_attribute("w:type") = "dxa";
    }
    return xmlText(xml);
}

std::string contentTypesXml(const DocumentState& doc) {
    pugi::xml_document xml;
    auto root = startXml(xml, "Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    auto def = [&](const char* ext, const char* type) {
        auto d = root.append_child("Default");
        d.append_attribute("Extension") = ext;
        d.append_attribute("ContentType") = type;
    };
    auto over = [&](const char* part, const char* type) {
        auto o = root.append_child("Override");
        o.append_attribute("PartName") = part;
        o.append_attribute("ContentType") = type;
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    // One default per picture format the document holds.
    for (const char* ext : {"emf", "png"})
        if (std::any_of(doc.pictures.begin(), doc.pictures.end(),
                        [ext](const auto& p) { return std::string_view(p->extension) == ext; }))
            def(ext, std::string_view(ext) == "png" ? "image/png" : "image/x-emf");
    over("/word/document.xml",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    over("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    return xmlText(xml);
}

std::string relationshipsXml(const char* type, const char* target) {
    pugi::xml_document xml;
    auto root =
        startXml(xml, "Relationships", "http://schemas.openxmlformats.org/package/2006/relationships");
    auto r = root.append_child("Relationship");
    r.append_attribute("Id") = "rId1";
    r.append_attribute("Type") = type;
    r.append_attribute("Target") = target;
    return xmlText(xml);
}

// The relationships of the document part: the styles, then every picture.
std::string documentRelationshipsXml(const DocumentState& doc) {
    if (doc.pictures.empty())
        return relationshipsXml("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                                "styles.xml");
    pugi::xml_document xml;
    auto root =
        startXml(xml, "Relationships", "http://schemas.openxmlformats.org/package/2006/relationships");
    auto add = [&](const std::string& id, const char* type, const std::string& target) {
        auto r = root.append_child("Relationship");
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type;
        r.append_attribute("Target") = target.c_str();
    };
    add("rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles", "styles.xml");
    for (std::size_t i = 0; i < doc.pictures.size(); ++i)
        add(pictureRelId(static_cast<std::int32_t>(i)), kImageRelType,
            "media/image" + std::to_string(i + 1) + "." + doc.pictures[i]->extension);
    return xmlText(xml);
}

// Packs the parts into a zip archive in memory.
std::string zipPackage(const std::vector<std::pair<std::string, std::string>>& parts) {
    const VelkorError failure("Не удалось собрать документ Word.");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (buffer == nullptr)
        throw failure;
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (archive == nullptr) {
        zip_source_free(buffer);
        throw failure;
    }
    zip_source_keep(buffer);
    bool ok = true;
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = src ? zip_file_add(archive, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            ok = false;
            break;
        }
        const auto i = static_cast<zip_uint64_t>(index);
        // The fastest deflate: the XML shrinks almost as well, and a large report saves in half the time.
        // A PNG is compressed already: it is stored as it is.
        // 1 January 1980, as Word stamps its own packages: the same document gives the same bytes.
        const bool picture = name.ends_with(".png");
        ok = zip_set_file_compression(archive, i, picture ? ZIP_CM_STORE : ZIP_CM_DEFLATE, picture ? 0 : 1) ==
                 0 &&
             zip_file_set_dostime(archive, i, 0, (0 << 9) | (1 << 5) | 1, 0) == 0;
        if (!ok)
            break;
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        throw failure;
    }
    std::string bytes;
    zip_stat_t st;
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        throw failure;
    }
    ok = zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    if (ok) {
        bytes.resize(st.size);
        ok = zip_source_read(buffer, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
    }
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (!ok)
        throw failure;
    return bytes;
}

} // namespace

} // namespace word

using namespace word;

// ---- WordFont ----

WordFont::WordFont(const WordRange& range)
    : m_doc(range.m_doc), m_story(range.m_story), m_span(range.m_span) {}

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
    const auto name = [&](std::int16_t font) {
        return font < 0 ? std::string(kDefaultFont) : m_doc->fonts[static_cast<std::size_t>(font)];
    };
    const std::string first = name(start < end ? s.items[start].font : inheritedFont(s, start));
    for (std::size_t i = start; i < end; ++i)
        if (!isTable(s.items[i]) && name(s.items[i].font) != first)
            return {};
    return first;
}

void WordFont::Size(double points) {
    requireEditable(*m_doc);
    if (!std::isfinite(points) || points < 1 || points > 1638)
        throw VelkorError("Недопустимый размер шрифта: " + std::to_string(points) + ".");
    const int halfPoints = static_cast<int>(std::lround(points * 2));
    Story& s = *m_story;
    const auto sized = [&](std::int16_t font) {
        return fontIndex(*m_doc,
                         font < 0 ? std::string(kDefaultFont) : m_doc->fonts[static_cast<std::size_t>(font)],
                         halfPoints);
    };
    const std::size_t start = clampPos(s, m_span->start), end = clampPos(s, m_span->end);
    for (std::size_t i = start; i < end; ++i)
        if (!isTable(s.items[i]))
            s.items[i].font = sized(s.items[i].font);
    if (end == s.items.size())
        s.finalFont = sized(s.finalFont);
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
    m_span->start = clampPos(s, m_span->start);
    m_span->end = pos;
    const std::int16_t font = inheritedFont(s, pos);
    const std::int8_t align = paragraphAlignAt(s, pos);
    std::vector<Element> elements;
    elements.reserve(cps.size() + 1);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t ch = cps[i];
        if (ch == U'\r' || ch == U'\n') {
            if (ch == U'\r' && i + 1 < cps.size() && cps[i + 1] == U'\n')
                ++i;
            ch = kParagraphMark;
        } else if (droppedCharacter(ch)) {
            continue;
        }
        elements.push_back({ch, font, ch == kParagraphMark ? align : std::int8_t{-1}, -1});
    }
    // Text put right before a table becomes a paragraph of its own.
    if (!elements.empty() && !isMark(elements.back()) && pos < s.items.size() && isTable(s.items[pos]))
        elements.push_back({kParagraphMark, font, align, -1});
    insertElements(s, pos, elements, m_span.get());
}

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
    return WordTables(m_doc);
}

std::string WordRange::Text() const {
    requireOpen(*m_doc);
    const Story& s = *m_story;
    std::string out;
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
    if (at.m_story->inCell)
        throw VelkorError("Таблица внутри ячейки таблицы не поддерживается.");
    if (rows < 1 || rows > kMaxRows || columns < 1 || columns > kMaxColumns)
        throw VelkorError("Недопустимый размер таблицы: " + std::to_string(rows) + " x " +
                          std::to_string(columns) + ".");
    Story& s = *at.m_story;
    std::size_t pos = clampPos(s, at.m_span->start);
    eraseElements(s, pos, clampPos(s, at.m_span->end));

    auto table = std::make_unique<TableState>();
    table->rows = rows;
    table->columns = columns;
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
    if (pos > 0 && !isMark(s.items[pos - 1]))
        elements.push_back({kParagraphMark, font, align, -1});
    elements.push_back({kTableAnchor, font, -1, index});
    if (pos < s.items.size() && isTable(s.items[pos]))
        elements.push_back({kParagraphMark, font, align, -1});
    insertElements(s, pos, elements, nullptr);
    return WordTable(m_doc, state);
}

// ---- WordInlineShapes ----

namespace {

// The pixel size of a PNG image, from its header; nothing when the bytes are not a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const std::string& png) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 24 || png.compare(0, 8, signature, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto word32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | static_cast<unsigned char>(png[at + k]);
        return v;
    };
    return std::pair{word32(16), word32(20)};
}

// The size in points of an Enhanced Metafile, from the frame of its header; nothing when the bytes are
// not an EMF or its frame is empty.
std::optional<std::pair<double, double>> emfSize(const std::string& emf) {
    auto word32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 4; k-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(emf[at + k]);
        return v;
    };
    if (emf.size() < 88 || word32(0) != 1 || word32(40) != 0x464D4520)
        return std::nullopt;
    constexpr double kPointsPerHundredthMm = 72 / 2540.0;
    const auto left = static_cast<std::int32_t>(word32(24));
    const auto top = static_cast<std::int32_t>(word32(28));
    const auto right = static_cast<std::int32_t>(word32(32));
    const auto bottom = static_cast<std::int32_t>(word32(36));
    const double width = (static_cast<double>(right) - left) * kPointsPerHundredthMm;
    const double height = (static_cast<double>(bottom) - top) * kPointsPerHundredthMm;
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    return std::pair{width, height};
}

} // namespace

WordInlineShapes WordRange::InlineShapes() const {
    requireEditable(*m_doc);
    return WordInlineShapes(m_doc, m_story, m_span);
}

WordInlineShape WordInlineShapes::AddPicture(const std::string& fileName, bool linkToFile,
                                             bool saveWithDocument) {
    requireEditable(*m_doc);
    if (linkToFile || !saveWithDocument)
        throw VelkorError("Рисунок может быть только сохранен в документе.");
    const auto bytes = readWholeFile(fileName);
    if (!bytes)
        throw VelkorError("Не удалось прочитать рисунок «" + fileName + "».");
    const auto png = pngSize(*bytes);
    const auto emf = png ? std::nullopt : emfSize(*bytes);
    if (!emf && (!png || png->first == 0 || png->second == 0))
        throw VelkorError("Файл «" + fileName + "» не является рисунком PNG или EMF.");
    auto picture = std::make_unique<PictureState>();
    picture->bytes = *bytes;
    if (emf) {
        picture->extension = "emf";
        picture->width = emf->first;
        picture->height = emf->second;
    } else {
        picture->width = png->first * 72.0 / kDefaultPictureDpi;
        picture->height = png->second * 72.0 / kDefaultPictureDpi;
    }
    PictureState* state = picture.get();
    m_doc->pictures.push_back(std::move(picture));
    const auto index = static_cast<std::int32_t>(m_doc->pictures.size() - 1);

    Story& s = *m_story;
    const std::size_t pos = clampPos(s, m_span->start);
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
    if (m_table->widths.empty())
        m_table->widths.assign(static_cast<std::size_t>(m_table->columns), 0.0);
    m_table->widths[static_cast<std::size_t>(m_column - 1)] = points;
}

double WordColumn::Width() const {
    if (m_table->widths.empty() || m_table->widths[static_cast<std::size_t>(m_column - 1)] == 0)
        return static_cast<double>(word::textWidth(*m_doc) / m_table->columns) / word::kTwipsPerPoint;
    return m_table->widths[static_cast<std::size_t>(m_column - 1)];
}

void WordPageSetup::Orientation(int orientation) {
    requireEditable(*m_doc);
    if (orientation != word::wdOrientPortrait && orientation != word::wdOrientLandscape)
        throw VelkorError("Недопустимая ориентация страницы: " + std::to_string(orientation) + ".");
    m_doc->orientation = orientation;
}

int WordPageSetup::Orientation() const {
    return m_doc->orientation;
}

double WordPageSetup::PageWidth() const {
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
    return WordRange(m_doc, &m_doc->main, 0, m_doc->main.items.size());
}

void WordDocument::SaveAs(const std::string& fileName) {
    requireEditable(*m_doc);
    if (fileName.find_first_not_of(" \t") == std::string::npos)
        throw VelkorError("Не задано имя файла документа.");
    std::string target = fileName;
    // As Word does: a name without an extension is saved as a .docx.
    if (!std::filesystem::path(fileName).has_extension())
        target += ".docx";
    std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml", contentTypesXml(*m_doc)},
        {"_rels/.rels",
         relationshipsXml(
             "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
             "word/document.xml")},
        {"word/_rels/document.xml.rels", documentRelationshipsXml(*m_doc)},
        {"word/document.xml", documentXml(*m_doc)},
        {"word/styles.xml", stylesXml()},
    };
    for (std::size_t i = 0; i < m_doc->pictures.size(); ++i)
        parts.emplace_back("word/media/image" + std::to_string(i + 1) + "." + m_doc->pictures[i]->extension,
                           m_doc->pictures[i]->bytes);
    const std::string bytes = zipPackage(parts);
    if (!writeFileAtomically(target, bytes))
        throw VelkorError("Не удалось сохранить документ в файл «" + target + "».");
}

void WordDocument::Close() {
    requireOpen(*m_doc);
    m_doc->open = false;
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

void showViewedFiles(WordApplicationState& app) {
    for (const auto& doc : app.documents) {
        if (doc->viewedFile.empty() || doc->shown)
            continue;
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
    if (::access(path.c_str(), R_OK) != 0)
        throw VelkorError("Не удается открыть файл «" + fileName + "».");
    auto doc = std::make_shared<DocumentState>();
    doc->app = m_app;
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
    for (const auto& doc : m_app->documents)
        doc->open = false;
    m_app->documents.clear();
    m_app->quit = true;
}

} // namespace velkor
