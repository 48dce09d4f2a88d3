/*
 * Turns a Document held in memory into the bytes of a .docx package, which is a zip of XML parts
 * and picture files. partViews numbers the header and footer parts, builds the XML with pugixml
 * and returns views of it and of the picture bytes. zipPackage packs those views in memory, save
 * puts the result on disk, and packageParts hands out the same parts unzipped. Relationship ids
 * tie the parts together: the ids written into the XML and those registered for it are derived
 * from the same counts, so the two sides have to change together.
 */
#include "reports/DocxPackage.h"

#include "core/Errors.h"
#include "core/SafeFile.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string_view>

namespace velkor::docx {

namespace {

// Readers compare namespace names as plain strings, so these must stay exact to the character.
// kNsPic and kNsWps serve twice: as the namespace of the elements and as the uri of a:graphicData,
// which tells a reader what kind of drawing follows.
constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kNsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char* kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNsWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
// A prefix completed at the point of use with "styles", "image", "header" and the like, so the
// closing slash has to stay.
constexpr const char* kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Also a prefix, completed with endings such as "styles+xml"; the closing dot belongs to it.
constexpr const char* kWordTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
// 914400 EMU to the inch and 72 points to the inch give 12700.
constexpr double kEmuPerPoint = 12700;
// The font of text that nobody set a font for (Word's own default).
constexpr const char* kDefaultFont = "Calibri";

// What one XML part holds that its root must declare.
struct PartNeeds {
    // Asks for the pic and r namespaces and, in a header or footer, for a relationships part of
    // its own.
    bool pictures = false;
    // Asks for the wps and mc namespaces and for mc:Ignorable.
    bool shapes = false;
};

// A header or footer part of the package.
struct HeaderFooterPart {
    // Points into the Document and owns nothing, so the document has to outlive the parts.
    const HeaderFooter* content; // nullptr: an empty one, so that the page does not take another's
    bool footer;
    std::string name; // "header1.xml"
    // The id in the document part's relationships, which the section's header or footer reference
    // names; the ids inside the part's own relationships are numbered separately.
    std::string relId;
    PartNeeds needs; // of its content: its root's namespaces, and its own relationships to the pictures
};

// The flags are ORed in and not reset, so one PartNeeds can gather over many paragraphs; the
// caller starts with a fresh one.
void needsOf(const Paragraph& p, PartNeeds& needs) {
    for (const Run& r : p.runs)
        for (const RunPart& part : r.parts) {
            needs.pictures |= part.kind == RunPart::Kind::Picture;
            needs.shapes |= part.kind == RunPart::Kind::Shape;
        }
}

void needsOf(const std::vector<Block>& blocks, PartNeeds& needs) {
    for (const Block& b : blocks) {
        if (const auto* p = std::get_if<Paragraph>(&b)) {
            needsOf(*p, needs);
            continue;
        }
        // A block that is not a Paragraph is taken to be a Table, and std::get throws if it is
        // something else. A new kind of block has to be handled here, in PartWriter::blocks and in
        // the section-end tests of documentXml.
        for (const Row& row : std::get<Table>(b).rows)
            for (const Cell& cell : row.cells)
                for (const Paragraph& p : cell.paragraphs)
                    needsOf(p, needs);
    }
}

// Word picks a font by the class of the character, so the name is set for each of the four
// classes. Cyrillic goes by w:hAnsi: with w:ascii alone, Russian text would fall back to another
// font.
void addFonts(pugi::xml_node rPr, const std::string& name) {
    auto f = rPr.append_child("w:rFonts");
    for (const char* a : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
        f.append_attribute(a) = name.c_str();
}

// An empty format writes no w:rPr, so the text keeps what its style gives. Bold and italic are
// written when on; false writes nothing and does not switch a style's bold off. The order of the
// children is the schema's.
void runFormat(pugi::xml_node parent, const RunFormat& f) {
    if (f.empty())
        return;
    auto rPr = parent.append_child("w:rPr");
    if (!f.font.empty())
        addFonts(rPr, f.font);
    if (f.bold)
        rPr.append_child("w:b");
    if (f.italic)
        rPr.append_child("w:i");
    if (f.size > 0) {
        // w:sz counts half points: 10.5 pt gives 21, and 10.3 pt gives 20.6, rounded to 21. The
        // w:szCs twin sets the same size for complex scripts.
        const long halfPoints = std::lround(f.size * 2);
        rPr.append_child("w:sz").append_attribute("w:val") = halfPoints;
        rPr.append_child("w:szCs").append_attribute("w:val") = halfPoints;
    }
}

// Word's name for justified text is "both". Unset would come out as "left", but paragraphFormat
// filters it out before calling.
const char* jcValue(Align align) {
    switch (align) {
    case Align::Center:
        return "center";
    case Align::Right:
        return "right";
    case Align::Justify:
        return "both";
    default:
        return "left";
    }
}

// The paragraph properties in the schema's order; the mark's run properties and the section (of a
// section's last paragraph) come last.
void paragraphFormat(pugi::xml_node pPr, const ParagraphFormat& f, int outlineLevel = -1) {
    if (!f.style.empty())
        pPr.append_child("w:pStyle").append_attribute("w:val") = f.style.c_str();
    if (f.keepNext)
        pPr.append_child("w:keepNext");
    if (f.keepLines)
        pPr.append_child("w:keepLines");
    if (f.pageBreakBefore)
        pPr.append_child("w:pageBreakBefore");
    // A right tab with a dotted leader, as between a title and its page number in a table of
    // contents. The position is in twips, twentieths of a point.
    if (f.rightTab) {
        auto tab = pPr.append_child("w:tabs").append_child("w:tab");
        tab.append_attribute("w:val") = "right";
        tab.append_attribute("w:leader") = "dot";
        tab.append_attribute("w:pos") = *f.rightTab;
    }
    // The two spacings are optional, and an explicit 0 differs from unset: 0 is written and
    // overrides the style's spacing, while unset leaves the attribute out and the style's value
    // stands.
    if (f.spaceBefore || f.spaceAfter) {
        auto spacing = pPr.append_child("w:spacing");
        if (f.spaceBefore)
            spacing.append_attribute("w:before") = *f.spaceBefore;
        if (f.spaceAfter)
            spacing.append_attribute("w:after") = *f.spaceAfter;
    }
    // The sign of firstLine picks the attribute, because Word takes no negative first-line indent:
    // 360 gives w:firstLine 360, and -360 gives w:hanging 360. w:left is written in both cases,
    // even when it is 0.
    if (f.indentLeft != 0 || f.firstLine != 0) {
        auto ind = pPr.append_child("w:ind");
        ind.append_attribute("w:left") = f.indentLeft;
        if (f.firstLine > 0)
            ind.append_attribute("w:firstLine") = f.firstLine;
        else if (f.firstLine < 0)
            ind.append_attribute("w:hanging") = -f.firstLine;
    }
    if (f.align != Align::Unset)
        pPr.append_child("w:jc").append_attribute("w:val") = jcValue(f.align);
    // Level 0 is the topmost outline level, which is why -1 stands for none. Styles pass a level;
    // paragraphs use the default.
    if (outlineLevel >= 0)
        pPr.append_child("w:outlineLvl").append_attribute("w:val") = outlineLevel;
}

// "nil" states that there is no border, which is different from saying nothing about it: border()
// writes it for LineStyle::None, and it can switch off a line that the table would otherwise give
// a cell.
const char* borderValue(LineStyle style) {
    switch (style) {
    case LineStyle::None:
        return "nil";
    case LineStyle::Single:
        return "single";
    default:
        return "double";
    }
}

// An unset border writes nothing and so inherits. The width goes out as it is, so it has to be in
// w:sz's unit, eighths of a point: 4 is a half-point line.
void border(pugi::xml_node parent, const char* side, const std::optional<Border>& b) {
    if (!b)
        return;
    auto e = parent.append_child(side);
    e.append_attribute("w:val") = borderValue(b->style);
    if (b->style != LineStyle::None) {
        e.append_attribute("w:sz") = b->width;
        e.append_attribute("w:space") = 0;
        e.append_attribute("w:color") = "auto";
    }
}

bool anyBorder(const Borders& b) {
    return b.top || b.left || b.bottom || b.right || b.insideH || b.insideV;
}

// The relationship of picture `index` from a part: in the document part rId1 is the styles and the
// pictures follow; a header's or footer's own relationships hold only the pictures.
std::string pictureRelId(std::size_t index, bool mainPart) {
    // Picture 0 is rId2 in the document part and rId1 in a header or footer. partViews starts the
    // ids of the header and footer parts right after the last picture's, so a change of this base
    // has to be made there too.
    return "rId" + std::to_string(index + (mainPart ? 2 : 1));
}

// Writes blocks into one XML part. documentXml uses one writer for the whole body, and
// headerFooterXml makes a new one for its part. The writer holds references to the document and to
// the shared drawing counter, so both have to outlive it.
class PartWriter final {
public:
    PartWriter(const Document& doc, bool mainPart, int& drawingIds)
        : m_doc(doc), m_mainPart(mainPart), m_drawingIds(drawingIds) {}

    void blocks(pugi::xml_node parent, const std::vector<Block>& blocks) {
        for (const Block& b : blocks) {
            if (const auto* p = std::get_if<Paragraph>(&b))
                paragraph(parent, *p);
            else
                table(parent, std::get<Table>(b));
        }
    }

    // Returns the new w:p. w:pPr has to be its first child, so it is made before the runs, and it
    // is left out when there is nothing to put in it; documentXml adds one later if a section ends
    // here.
    pugi::xml_node paragraph(pugi::xml_node parent, const Paragraph& p) {
        auto node = parent.append_child("w:p");
        if (!p.format.empty() || !p.mark.empty()) {
            auto pPr = node.append_child("w:pPr");
            paragraphFormat(pPr, p.format);
            runFormat(pPr, p.mark);
        }
        // The id pairs the start with the end and is counted per writer, so the ids do not repeat
        // within the body. -1 means the paragraph has no bookmark, and no number is spent on it.
        const int bookmark = p.bookmark.empty() ? -1 : m_bookmarks++;
        if (bookmark >= 0) {
            auto start = node.append_child("w:bookmarkStart");
            start.append_attribute("w:id") = bookmark;
            start.append_attribute("w:name") = p.bookmark.c_str();
        }
        for (const Run& r : p.runs)
            run(node, r);
        if (bookmark >= 0)
            node.append_child("w:bookmarkEnd").append_attribute("w:id") = bookmark;
        return node;
    }

private:
    // One run becomes one w:r, its format first, as the schema wants, and then its parts in the
    // order given.
    void run(pugi::xml_node p, const Run& r) {
        auto node = p.append_child("w:r");
        runFormat(node, r.format);
        for (const RunPart& part : r.parts) {
            switch (part.kind) {
            case RunPart::Kind::Text: {
                auto t = node.append_child("w:t");
                // Without this, a reader may drop spaces at the ends of the text, and words split
                // over two runs would join.
                t.append_attribute("xml:space") = "preserve";
                t.text().set(part.text.c_str());
                break;
            }
            case RunPart::Kind::Tab:
                node.append_child("w:tab");
                break;
            case RunPart::Kind::Break:
                node.append_child("w:br");
                break;
            case RunPart::Kind::PageBreak:
                node.append_child("w:br").append_attribute("w:type") = "page";
                break;
            case RunPart::Kind::Picture:
                picture(node, part);
                break;
            case RunPart::Kind::Shape:
                shape(node, part.shape);
                break;
            // A field is a sequence: begin, its code, separate, the shown result, end. The markers
            // are written as they come and their pairing is not checked, so whoever builds the
            // runs has to keep that order.
            case RunPart::Kind::FieldBegin:
            case RunPart::Kind::FieldSeparate:
            case RunPart::Kind::FieldEnd: {
                auto f = node.append_child("w:fldChar");
                f.append_attribute("w:fldCharType") = part.kind == RunPart::Kind::FieldBegin      ? "begin"
                                                      : part.kind == RunPart::Kind::FieldSeparate ? "separate"
                                                                                                  : "end";
                break;
            }
            case RunPart::Kind::FieldCode: {
                auto t = node.append_child("w:instrText");
                t.append_attribute("xml:space") = "preserve";
                t.text().set(part.text.c_str());
                break;
            }
            }
        }
    }

    // An inline picture as Word writes one: a drawing in the run, its bytes in word/media.
    void picture(pugi::xml_node r, const RunPart& part) {
        // The sign is tested before the cast, because a negative index cast to size_t would become
        // a huge number. The index is the picture's place in the document's list.
        if (part.picture < 0 || static_cast<std::size_t>(part.picture) >= m_doc.pictures.size())
            throw VelkorError("Рисунок документа не найден.");
        const Picture& p = m_doc.pictures[static_cast<std::size_t>(part.picture)];
        // The size is in points: 100 pt gives 1270000. The same numbers go into wp:extent and
        // a:ext below, which describe one box and have to agree.
        const long long cx = std::llround(part.width * kEmuPerPoint);
        const long long cy = std::llround(part.height * kEmuPerPoint);
        const std::string number = std::to_string(part.picture + 1);
        auto inl = r.append_child("w:drawing").append_child("wp:inline");
        for (const char* a : {"distT", "distB", "distL", "distR"})
            inl.append_attribute(a) = 0;
        auto extent = inl.append_child("wp:extent");
        extent.append_attribute("cx") = cx;
        extent.append_attribute("cy") = cy;
        auto docPr = inl.append_child("wp:docPr");
        // Picture ids count from 1 by index; the shapes take theirs from a range that starts
        // beyond them.
        docPr.append_attribute("id") = part.picture + 1;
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
        // The id has to match what addPictures registered for this part, and both get it from
        // pictureRelId. With the wrong m_mainPart, the run would point at another relationship:
        // rId1 is the styles in the document part but picture 0 in a header.
        fill.append_child("a:blip").append_attribute("r:embed") =
            pictureRelId(static_cast<std::size_t>(part.picture), m_mainPart).c_str();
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

    // A shape anchored to the page, behind the text, that the text does not flow around.
    void shape(pugi::xml_node r, const Shape& s) {
        // A shape may have a negative width or height, while its box needs a top left corner and
        // positive sizes. From x 50 with width -20, the box starts at 30 and is 20 wide.
        const long long x = std::llround(std::min(s.x, s.x + s.width) * kEmuPerMm);
        const long long y = std::llround(std::min(s.y, s.y + s.height) * kEmuPerMm);
        const long long cx = std::llround(std::abs(s.width) * kEmuPerMm);
        const long long cy = std::llround(std::abs(s.height) * kEmuPerMm);
        // Counted before use, and the counter is shared by the body, the headers and the footers,
        // so a shape's id does not come back in another part.
        const int id = ++m_drawingIds;
        auto anchor = r.append_child("w:drawing").append_child("wp:anchor");
        for (const char* a : {"distT", "distB", "distL", "distR"})
            anchor.append_attribute(a) = 0;
        anchor.append_attribute("simplePos") = 0;
        // Stacking order: a shape written later has a higher id and so lies over an earlier one
        // where they overlap.
        anchor.append_attribute("relativeHeight") = id;
        anchor.append_attribute("behindDoc") = 1;
        anchor.append_attribute("locked") = 0;
        anchor.append_attribute("layoutInCell") = 1;
        anchor.append_attribute("allowOverlap") = 1;
        // The schema wants this element even though the simplePos attribute above turns it off;
        // the two offsets below place the shape. The children of wp:anchor have a fixed order,
        // which the code follows.
        auto simple = anchor.append_child("wp:simplePos");
        simple.append_attribute("x") = 0;
        simple.append_attribute("y") = 0;
        for (auto [side, offset] : {std::pair{"wp:positionH", x}, {"wp:positionV", y}}) {
            auto pos = anchor.append_child(side);
            pos.append_attribute("relativeFrom") = "page";
            pos.append_child("wp:posOffset").text().set(offset);
        }
        auto extent = anchor.append_child("wp:extent");
        extent.append_attribute("cx") = cx;
        extent.append_attribute("cy") = cy;
        auto effect = anchor.append_child("wp:effectExtent");
        for (const char* a : {"l", "t", "r", "b"})
            effect.append_attribute(a) = 0;
        anchor.append_child("wp:wrapNone");
        auto docPr = anchor.append_child("wp:docPr");
        docPr.append_attribute("id") = id;
        docPr.append_attribute("name") = ("Фигура " + std::to_string(id)).c_str();
        anchor.append_child("wp:cNvGraphicFramePr");
        auto data = anchor.append_child("a:graphic").append_child("a:graphicData");
        data.append_attribute("uri") = kNsWps;
        auto wsp = data.append_child("wps:wsp");
        wsp.append_child("wps:cNvSpPr");
        auto spPr = wsp.append_child("wps:spPr");
        auto xfrm = spPr.append_child("a:xfrm");
        // A line drawn from the right or from below is its box flipped.
        if (s.kind == Shape::Kind::Line && s.width < 0)
            xfrm.append_attribute("flipH") = 1;
        // The flips are written for lines alone, since a rectangle mirrored in its own box looks
        // the same. The line from x 50 with width -20 gets the box 30 to 50 and flipH, so it still
        // slopes the way it was drawn.
        if (s.kind == Shape::Kind::Line && s.height < 0)
            xfrm.append_attribute("flipV") = 1;
        auto off = xfrm.append_child("a:off");
        off.append_attribute("x") = 0;
        off.append_attribute("y") = 0;
        auto ext = xfrm.append_child("a:ext");
        ext.append_attribute("cx") = cx;
        ext.append_attribute("cy") = cy;
        auto geom = spPr.append_child("a:prstGeom");
        geom.append_attribute("prst") = s.kind == Shape::Kind::Line ? "line" : "rect";
        geom.append_child("a:avLst");
        spPr.append_child("a:noFill");
        auto ln = spPr.append_child("a:ln");
        // The line width is in millimetres, as the shape's position and size are, and is converted
        // to EMU the same way.
        ln.append_attribute("w") = std::llround(s.lineWidth * kEmuPerMm);
        ln.append_child("a:solidFill").append_child("a:srgbClr").append_attribute("val") = "000000";
        wsp.append_child("wps:bodyPr");
    }

    void table(pugi::xml_node parent, const Table& t) {
        // Cell widths are summed from the columns, so a table without them could not hold a single
        // cell.
        if (t.columns.empty())
            throw VelkorError("Таблица документа без столбцов.");
        auto tbl = parent.append_child("w:tbl");
        auto tblPr = tbl.append_child("w:tblPr");
        // With a position the table floats, placed in twips from the page's corner, and stops
        // being part of the text flow.
        if (t.position) {
            auto pos = tblPr.append_child("w:tblpPr");
            pos.append_attribute("w:leftFromText") = 0;
            pos.append_attribute("w:rightFromText") = 0;
            pos.append_attribute("w:vertAnchor") = "page";
            pos.append_attribute("w:horzAnchor") = "page";
            pos.append_attribute("w:tblpX") = t.position->x;
            pos.append_attribute("w:tblpY") = t.position->y;
        }
        // A width of 0 with the type "auto" leaves the total to the columns.
        auto tblW = tblPr.append_child("w:tblW");
        tblW.append_attribute("w:w") = 0;
        tblW.append_attribute("w:type") = "auto";
        if (anyBorder(t.borders)) {
            auto borders = tblPr.append_child("w:tblBorders");
            border(borders, "w:top", t.borders.top);
            border(borders, "w:left", t.borders.left);
            border(borders, "w:bottom", t.borders.bottom);
            border(borders, "w:right", t.borders.right);
            border(borders, "w:insideH", t.borders.insideH);
            border(borders, "w:insideV", t.borders.insideV);
        }
        // Fixed layout makes a reader take the widths from the grid and the cells instead of
        // fitting the columns to their contents. The children of w:tblPr have an order in the
        // schema, so this one stays between the borders and the margins.
        tblPr.append_child("w:tblLayout").append_attribute("w:type") = "fixed";
        // Unset, the table falls back on the margins of the default table style in stylesXml. The
        // value applies to the left and right sides.
        if (t.cellMargin) {
            auto mar = tblPr.append_child("w:tblCellMar");
            for (const char* side : {"w:left", "w:right"}) {
                auto m = mar.append_child(side);
                m.append_attribute("w:w") = *t.cellMargin;
                m.append_attribute("w:type") = "dxa";
            }
        }
        auto grid = tbl.append_child("w:tblGrid");
        for (const int w : t.columns)
            grid.append_child("w:gridCol").append_attribute("w:w") = w;
        for (const Row& row : t.rows) {
            auto tr = tbl.append_child("w:tr");
            // An empty w:trPr is avoided; a row height of 0 means the row is as high as its
            // contents.
            if (row.cantSplit || row.height > 0 || row.header) {
                auto trPr = tr.append_child("w:trPr");
                if (row.cantSplit)
                    trPr.append_child("w:cantSplit");
                if (row.height > 0) {
                    auto h = trPr.append_child("w:trHeight");
                    h.append_attribute("w:val") = row.height;
                    // "exact" cuts off what does not fit, while "atLeast" lets the row grow.
                    h.append_attribute("w:hRule") = row.exactHeight ? "exact" : "atLeast";
                }
                if (row.header)
                    trPr.append_child("w:tblHeader");
            }
            // Index of the first grid column of the next cell; it advances by the spans, not by
            // the number of cells.
            std::size_t column = 0;
            for (const Cell& cell : row.cells) {
                // A span of 0 or less counts as 1.
                const std::size_t span = static_cast<std::size_t>(std::max(cell.span, 1));
                // With three columns, spans 1 and 2 fill the row and one more cell throws, as 3 +
                // 1 > 3. A row that covers fewer columns passes and is not padded.
                if (column + span > t.columns.size())
                    throw VelkorError("Строка таблицы документа шире таблицы.");
                // With columns 1000, 2000 and 3000, a cell of span 2 that starts at the second one
                // is 5000 wide.
                int width = 0;
                for (std::size_t c = column; c < column + span; ++c)
                    width += t.columns[c];
                column += span;
                auto tc = tr.append_child("w:tc");
                auto tcPr = tc.append_child("w:tcPr");
                auto tcW = tcPr.append_child("w:tcW");
                tcW.append_attribute("w:w") = width;
                tcW.append_attribute("w:type") = "dxa";
                if (span > 1)
                    tcPr.append_child("w:gridSpan").append_attribute("w:val") = static_cast<int>(span);
                // A w:vMerge without a value continues the merge from the row above. The
                // continuing cells still have to be in their rows, or the cells after them would
                // slide to the wrong columns.
                if (cell.merge == VerticalMerge::Restart)
                    tcPr.append_child("w:vMerge").append_attribute("w:val") = "restart";
                else if (cell.merge == VerticalMerge::Continue)
                    tcPr.append_child("w:vMerge");
                if (cell.borders && anyBorder(*cell.borders)) {
                    auto borders = tcPr.append_child("w:tcBorders");
                    border(borders, "w:top", cell.borders->top);
                    border(borders, "w:left", cell.borders->left);
                    border(borders, "w:bottom", cell.borders->bottom);
                    border(borders, "w:right", cell.borders->right);
                }
                if (cell.vertical)
                    tcPr.append_child("w:textDirection").append_attribute("w:val") = "btLr";
                if (cell.valign != VerticalAlign::Top)
                    tcPr.append_child("w:vAlign").append_attribute("w:val") =
                        cell.valign == VerticalAlign::Center ? "center" : "bottom";
                // Word requires a paragraph in a cell and reports a file without one as damaged.
                if (cell.paragraphs.empty())
                    tc.append_child("w:p");
                for (const Paragraph& p : cell.paragraphs)
                    paragraph(tc, p);
            }
        }
    }

    const Document& m_doc;
    bool m_mainPart;
    // A reference to the counter of the whole package, so that the numbering runs on from one
    // part's writer to the next.
    int& m_drawingIds;
    int m_bookmarks = 0;
};

// format_raw adds no line breaks or indents, which keeps the parts small and puts no stray white
// space between elements.
std::string xmlText(const pugi::xml_document& xml) {
    std::ostringstream out;
    xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// Starts a part with its declaration and root. As the document has a declaration node, pugixml
// does not add a default one of its own when saving, and standalone="yes" is kept.
pugi::xml_node startXml(pugi::xml_document& xml, const char* root, const char* ns) {
    auto decl = xml.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    auto node = xml.append_child(root);
    // A prefixed root such as "w:document" binds ns to the prefix w. A plain one such as "Types"
    // makes ns the default namespace, so its children are written without a prefix.
    node.append_attribute(std::string_view(root).find(':') == std::string_view::npos ? "xmlns" : "xmlns:w") =
        ns;
    return node;
}

// The namespaces a part of the body, a header or a footer uses beyond WordprocessingML.
void declareNamespaces(pugi::xml_node root, const PartNeeds& needs, bool relationships) {
    if (needs.pictures || needs.shapes) {
        root.append_attribute("xmlns:wp") = kNsWp;
        root.append_attribute("xmlns:a") = kNsA;
    }
    if (needs.pictures)
        root.append_attribute("xmlns:pic") = kNsPic;
    // The prefix r is needed for r:embed in pictures and for r:id in header and footer references.
    // The latter occur in the document part alone, which is what the flag is for.
    if (needs.pictures || relationships)
        root.append_attribute("xmlns:r") = kNsR;
    // Word 2010's shapes: a reader that does not know them may leave them out.
    if (needs.shapes) {
        root.append_attribute("xmlns:wps") = kNsWps;
        root.append_attribute("xmlns:mc") = "http://schemas.openxmlformats.org/markup-compatibility/2006";
        // mc:Ignorable lists prefixes, so wps and mc have to be declared on the same element.
        root.append_attribute("mc:Ignorable") = "wps";
    }
}

// One of the two is enough: partViews then makes both first-page parts, the unset one empty.
bool firstPageDiffers(const Section& s) {
    return s.firstHeader || s.firstFooter;
}

// Also decides in partViews whether a section gets parts at all. For a section without them no
// reference is written, and Word then goes on with the headers and footers of the section before.
bool hasHeadersOrFooters(const Section& s) {
    return s.header || s.footer || firstPageDiffers(s);
}

// firstPart holds one more entry than there are sections: the parts of section i run from
// firstPart[i] up to, but not including, firstPart[i + 1].
void sectionProperties(pugi::xml_node parent, const Section& s, const std::vector<HeaderFooterPart>& parts,
                       std::size_t sectionIndex, const std::vector<std::size_t>& firstPart) {
    auto sect = parent.append_child("w:sectPr");
    if (hasHeadersOrFooters(s)) {
        // Depends on the order in which partViews adds the parts: places 0 and 1 in the section
        // are the default header and footer, 2 and 3 those of the first page.
        for (std::size_t i = firstPart[sectionIndex]; i < firstPart[sectionIndex + 1]; ++i) {
            const HeaderFooterPart& part = parts[i];
            auto ref = sect.append_child(part.footer ? "w:footerReference" : "w:headerReference");
            // The parts of a section: header, footer, then the first page's header and footer.
            ref.append_attribute("w:type") = i - firstPart[sectionIndex] < 2 ? "default" : "first";
            ref.append_attribute("r:id") = part.relId.c_str();
        }
    }
    auto size = sect.append_child("w:pgSz");
    size.append_attribute("w:w") = s.page.width;
    size.append_attribute("w:h") = s.page.height;
    if (s.page.landscape)
        size.append_attribute("w:orient") = "landscape";
    auto mar = sect.append_child("w:pgMar");
    mar.append_attribute("w:top") = s.page.top;
    mar.append_attribute("w:right") = s.page.right;
    mar.append_attribute("w:bottom") = s.page.bottom;
    mar.append_attribute("w:left") = s.page.left;
    mar.append_attribute("w:header") = s.page.header;
    mar.append_attribute("w:footer") = s.page.footer;
    mar.append_attribute("w:gutter") = s.page.gutter;
    // Without w:titlePg Word ignores the references of type "first".
    if (firstPageDiffers(s))
        sect.append_child("w:titlePg");
}

// An empty paragraph of a twip's height (with a 1 pt mark), for where the layout needs a paragraph that
// the reader should not see.
pugi::xml_node thinParagraph(pugi::xml_node body) {
    auto p = body.append_child("w:p");
    auto pPr = p.append_child("w:pPr");
    auto spacing = pPr.append_child("w:spacing");
    spacing.append_attribute("w:line") = 1;
    spacing.append_attribute("w:lineRule") = "exact";
    // In half points, so 2 is the 1 pt mark. The exact line rule above is what holds the height at
    // one twip whatever the size of the mark.
    pPr.append_child("w:rPr").append_child("w:sz").append_attribute("w:val") = 2;
    return p;
}

std::string documentXml(const Document& doc, const std::vector<HeaderFooterPart>& parts,
                        const std::vector<std::size_t>& firstPart, int& drawingIds) {
    pugi::xml_document xml;
    auto root = startXml(xml, "w:document", kNsW);
    PartNeeds needs;
    // The namespaces sit on the one root of the part, so the needs of all the sections are
    // gathered first.
    for (const Section& s : doc.sections)
        needsOf(s.blocks, needs);
    declareNamespaces(root, needs, !parts.empty());
    auto body = root.append_child("w:body");
    PartWriter writer(doc, true, drawingIds);
    for (std::size_t i = 0; i < doc.sections.size(); ++i) {
        const Section& s = doc.sections[i];
        // LibreOffice starts a section's sheet only at a paragraph: a section that begins with a table
        // gets a paragraph of one twip's height before it.
        if (i > 0 && !s.blocks.empty() && std::holds_alternative<Table>(s.blocks.front()))
            thinParagraph(body);
        writer.blocks(body, s.blocks);
        // A section ends with a paragraph (Word's rule; LibreOffice drops a table that ends the document):
        // after a table, one of a twip's height, that never makes a page of its own.
        const bool endsWithTable = s.blocks.empty() || !std::holds_alternative<Paragraph>(s.blocks.back());
        // The last section's properties are a direct child of the body and its last element; for
        // the others they sit in a paragraph.
        if (i + 1 == doc.sections.size()) {
            if (endsWithTable)
                thinParagraph(body);
            sectionProperties(body, s, parts, i, firstPart);
            break;
        }
        // A section other than the last ends with the properties in its last paragraph.
        pugi::xml_node last = endsWithTable ? thinParagraph(body) : body.last_child();
        // A paragraph without a format or mark was written without w:pPr, and here it gets one, at
        // the front because the schema wants it first. w:sectPr is appended after the mark's
        // w:rPr, again in the schema's order.
        pugi::xml_node pPr = last.child("w:pPr");
        if (!pPr)
            pPr = last.prepend_child("w:pPr");
        sectionProperties(pPr, s, parts, i, firstPart);
    }
    return xmlText(xml);
}

std::string headerFooterXml(const Document& doc, const HeaderFooterPart& part, int& drawingIds) {
    pugi::xml_document xml;
    auto root = startXml(xml, part.footer ? "w:ftr" : "w:hdr", kNsW);
    // No header or footer references occur here, so r is declared when there are pictures and
    // otherwise left out.
    declareNamespaces(root, part.needs, false);
    // false selects the picture ids of a header's or footer's own relationships, the ones
    // partViews writes with addPictures for this part.
    PartWriter writer(doc, false, drawingIds);
    if (part.content)
        writer.blocks(root, part.content->blocks);
    // A header or footer ends with a paragraph, as a cell does; after a table a thin one, so that a main
    // inscription in a footer stays at the foot of the sheet.
    if (!part.content || part.content->blocks.empty())
        root.append_child("w:p");
    else if (!std::holds_alternative<Paragraph>(part.content->blocks.back()))
        thinParagraph(root);
    return xmlText(xml);
}

// The children follow the schema's order: name, basedOn, next, uiPriority, qFormat, then the
// paragraph and the run properties.
void styleXml(pugi::xml_node root, const Style& s) {
    auto style = root.append_child("w:style");
    style.append_attribute("w:type") = s.type == Style::Type::Table ? "table" : "paragraph";
    // Paragraphs refer to a style by this id (w:pStyle); the name is what Word shows to the user.
    style.append_attribute("w:styleId") = s.id.c_str();
    style.append_child("w:name").append_attribute("w:val") = s.name.c_str();
    if (!s.basedOn.empty())
        style.append_child("w:basedOn").append_attribute("w:val") = s.basedOn.c_str();
    // The style of the following paragraph has a meaning for paragraph styles alone, so it is left
    // out for a table style.
    if (!s.next.empty() && s.type == Style::Type::Paragraph)
        style.append_child("w:next").append_attribute("w:val") = s.next.c_str();
    if (s.priority > 0)
        style.append_child("w:uiPriority").append_attribute("w:val") = s.priority;
    style.append_child("w:qFormat");
    // Made before it is known whether anything goes in, and removed again if it stays empty. It
    // has to come before the run properties that are added last.
    auto pPr = style.append_child("w:pPr");
    paragraphFormat(pPr, s.paragraph, s.outlineLevel);
    if (!pPr.first_child())
        style.remove_child(pPr);
    runFormat(style, s.run);
}

std::string stylesXml(const Document& doc) {
    pugi::xml_document xml;
    auto root = startXml(xml, "w:styles", kNsW);
    // What text has when neither its style nor its own format says otherwise. A change here shifts
    // each style that leaves the property unset.
    auto defaults = root.append_child("w:docDefaults");
    auto rPr = defaults.append_child("w:rPrDefault").append_child("w:rPr");
    addFonts(rPr, kDefaultFont);
    // 24 half points, which is 12 pt.
    rPr.append_child("w:sz").append_attribute("w:val") = 24;
    rPr.append_child("w:szCs").append_attribute("w:val") = 24;
    auto lang = rPr.append_child("w:lang");
    lang.append_attribute("w:val") = "ru-RU";
    lang.append_attribute("w:eastAsia") = "en-US";
    lang.append_attribute("w:bidi") = "ar-SA";
    auto spacing = defaults.append_child("w:pPrDefault").append_child("w:pPr").append_child("w:spacing");
    spacing.append_attribute("w:after") = 0;
    // With the rule "auto", 240 is single spacing; 360 would be one and a half.
    spacing.append_attribute("w:line") = 240;
    spacing.append_attribute("w:lineRule") = "auto";

    // The default paragraph style: a paragraph without w:pStyle uses it. It sets nothing itself,
    // so such text looks as the defaults above say.
    auto normal = root.append_child("w:style");
    normal.append_attribute("w:type") = "paragraph";
    normal.append_attribute("w:default") = 1;
    normal.append_attribute("w:styleId") = "Normal";
    normal.append_child("w:name").append_attribute("w:val") = "Normal";
    normal.append_child("w:qFormat");

    // The default table style. PartWriter::table names no style, so a table without a margin of
    // its own takes the side margins from here: 108 twips, or 5.4 pt.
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
    for (const Style& s : doc.styles)
        styleXml(root, s);
    return xmlText(xml);
}

std::string settingsXml(const Document& doc) {
    pugi::xml_document xml;
    auto root = startXml(xml, "w:settings", kNsW);
    // Makes Word refresh the fields, such as page numbers in a table of contents, when the
    // document is opened.
    if (doc.updateFieldsOnOpen)
        root.append_child("w:updateFields").append_attribute("w:val") = "true";
    return xmlText(xml);
}

// Gives each part a content type, by its extension or by its own name, where the name wins. A part
// added to the package that is not plain XML needs an entry here, or Word cannot tell what it is.
std::string contentTypesXml(const Document& doc, const std::vector<HeaderFooterPart>& parts) {
    pugi::xml_document xml;
    auto root = startXml(xml, "Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    auto def = [&](const char* ext, const char* type) {
        auto d = root.append_child("Default");
        d.append_attribute("Extension") = ext;
        d.append_attribute("ContentType") = type;
    };
    auto over = [&](const std::string& part, const std::string& type) {
        auto o = root.append_child("Override");
        o.append_attribute("PartName") = part.c_str();
        o.append_attribute("ContentType") = type.c_str();
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    // One default per picture format the document holds.
    for (const char* ext : {"emf", "png"})
        if (std::any_of(doc.pictures.begin(), doc.pictures.end(),
                        [ext](const auto& p) { return p.extension == ext; }))
            def(ext, std::string_view(ext) == "png" ? "image/png" : "image/x-emf");
    over("/word/document.xml", std::string(kWordTypes) + "document.main+xml");
    over("/word/styles.xml", std::string(kWordTypes) + "styles+xml");
    // Part names start with a slash here, while the names of the zip entries do not.
    for (const HeaderFooterPart& part : parts)
        over("/word/" + part.name, std::string(kWordTypes) + (part.footer ? "footer+xml" : "header+xml"));
    if (doc.updateFieldsOnOpen)
        over("/word/settings.xml", std::string(kWordTypes) + "settings+xml");
    return xmlText(xml);
}

// Builds one relationships part. Ids have to be unique within one object, which the callers ensure
// by numbering; add does not check.
class Relationships final {
public:
    Relationships()
        : m_root(startXml(m_xml, "Relationships",
                          "http://schemas.openxmlformats.org/package/2006/relationships")) {}
    void add(const std::string& id, const std::string& type, const std::string& target) {
        auto r = m_root.append_child("Relationship");
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type.c_str();
        r.append_attribute("Target") = target.c_str();
    }
    std::string text() const { return xmlText(m_xml); }

private:
    // Must stay declared before m_root: members are initialized in the order of declaration, and
    // m_root is made by startXml from this document.
    pugi::xml_document m_xml;
    pugi::xml_node m_root;
};

// Relative to the word folder: picture 0 with the extension png is media/image1.png. partViews
// puts "word/" before it for the zip entry, so a relationship and its entry have the same source.
std::string pictureTarget(const Document& doc, std::size_t i) {
    return "media/image" + std::to_string(i + 1) + "." + doc.pictures[i].extension;
}

// The relationships of a part to every picture of the document, under the ids its runs embed them by.
void addPictures(Relationships& rels, const Document& doc, bool mainPart) {
    // Pictures the part does not use are registered too. That keeps an id a plain function of the
    // picture's index, with no table of the ones in use.
    for (std::size_t i = 0; i < doc.pictures.size(); ++i)
        rels.add(pictureRelId(i, mainPart), std::string(kRelTypes) + "image", pictureTarget(doc, i));
}

// Packs the parts into a zip archive in memory.
std::string zipPackage(const std::vector<std::pair<std::string, std::string_view>>& parts) {
    const VelkorError failure("Не удалось собрать документ Word.");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (buffer == nullptr)
        throw failure;
    // ZIP_TRUNCATE starts a new archive instead of reading the empty buffer as an existing one. On
    // success the archive takes over the buffer, and on failure it stays ours to free.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (archive == nullptr) {
        zip_source_free(buffer);
        throw failure;
    }
    // Closing the archive releases its hold on the buffer. This second reference keeps the buffer,
    // and with it the finished zip, for reading afterwards, and it is why each exit below frees
    // it.
    zip_source_keep(buffer);
    bool ok = true;
    for (const auto& [name, data] : parts) {
        // The last 0 tells libzip not to free the data. It reads the bytes when the archive is
        // closed, not here, so the views have to stay valid until zip_close.
        zip_source_t* src = zip_source_buffer(archive, data.data(), data.size(), 0);
        // Once added, the source belongs to the archive; it is freed here when adding failed. A
        // name that is already in the archive counts as a failure, since overwriting is not asked
        // for.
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
        // Level 1 is the fastest deflate. The date packs the years since 1980 from bit 9, the
        // month from bit 5 and the day below: 0, 1 and 1 give 33.
        ok = zip_set_file_compression(archive, i, picture ? ZIP_CM_STORE : ZIP_CM_DEFLATE, picture ? 0 : 1) ==
                 0 &&
             zip_file_set_dostime(archive, i, 0, (0 << 9) | (1 << 5) | 1, 0) == 0;
        if (!ok)
            break;
    }
    // zip_close does the writing, and when it fails the archive is still open, so both cases need
    // zip_discard. If an entry failed, the archive is not closed at all.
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
    // The size can be used only if libzip marks it as known; a short read below counts as a
    // failure too.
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

namespace {

// The package's parts; a picture's bytes are not copied: its part is a view of the document's.
std::vector<std::pair<std::string, std::string_view>>
partViews(const Document& doc, std::vector<std::pair<std::string, std::string>>& out) {
    // A document needs one section at least: the last one gives the body its page properties.
    if (doc.sections.empty())
        throw VelkorError("Документ без разделов.");
    // The header and footer parts, section by section; relationships after the styles and pictures.
    std::vector<HeaderFooterPart> parts;
    // Starts with 0 and gets one entry after each section. Sections with two, no and four parts
    // give 0, 2, 2, 6, so the empty range of the second is 2 to 2.
    std::vector<std::size_t> firstPart{0};
    int headers = 0, footers = 0;
    // An unset header or footer still takes a number and a part, so that a section has two parts
    // or four and sectionProperties can tell their type by place. The id is computed before the
    // part is added: with three pictures the first part is rId5, after rId1 for the styles and
    // rId2 to rId4.
    auto addPart = [&](const std::optional<HeaderFooter>& content, bool footer) {
        const int number = footer ? ++footers : ++headers;
        parts.push_back({content ? &*content : nullptr, footer,
                         (footer ? "footer" : "header") + std::to_string(number) + ".xml",
                         "rId" + std::to_string(parts.size() + doc.pictures.size() + 2), PartNeeds{}});
        if (content)
            needsOf(content->blocks, parts.back().needs);
    };
    for (const Section& s : doc.sections) {
        if (hasHeadersOrFooters(s)) {
            addPart(s.header, false);
            addPart(s.footer, true);
            // The first page's parts come after the default pair, as sectionProperties expects.
            if (firstPageDiffers(s)) {
                addPart(s.firstHeader, false);
                addPart(s.firstFooter, true);
            }
        }
        firstPart.push_back(parts.size());
    }

    Relationships documentRels;
    documentRels.add("rId1", std::string(kRelTypes) + "styles", "styles.xml");
    addPictures(documentRels, doc, true);
    for (const HeaderFooterPart& part : parts)
        documentRels.add(part.relId, std::string(kRelTypes) + (part.footer ? "footer" : "header"), part.name);
    // By now the parts are all counted, so this is the next free id: with three pictures and two
    // parts, rId7. The settings part, its relationship and its content type depend on the same
    // flag and have to appear together.
    if (doc.updateFieldsOnOpen)
        documentRels.add("rId" + std::to_string(parts.size() + doc.pictures.size() + 2),
                         std::string(kRelTypes) + "settings", "settings.xml");
    Relationships packageRels;
    packageRels.add("rId1", std::string(kRelTypes) + "officeDocument", "word/document.xml");

    // The counter is raised before use: with three pictures the first shape is 1004.
    int drawingIds = static_cast<int>(doc.pictures.size()) + 1000; // shapes' ids after the pictures'
    // The elements of a braced list are evaluated in order, so the body takes its shape ids first
    // and the headers and footers go on from there.
    out = {
        {"[Content_Types].xml", contentTypesXml(doc, parts)},
        {"_rels/.rels", packageRels.text()},
        {"word/_rels/document.xml.rels", documentRels.text()},
        {"word/document.xml", documentXml(doc, parts, firstPart, drawingIds)},
        {"word/styles.xml", stylesXml(doc)},
    };
    for (const HeaderFooterPart& part : parts) {
        out.emplace_back("word/" + part.name, headerFooterXml(doc, part, drawingIds));
        // A header's pictures are looked up in its own relationships, not in the document's, so
        // this part has to exist as soon as one is used.
        if (part.needs.pictures) {
            Relationships rels;
            addPictures(rels, doc, false);
            out.emplace_back("word/_rels/" + part.name + ".rels", rels.text());
        }
    }
    if (doc.updateFieldsOnOpen)
        out.emplace_back("word/settings.xml", settingsXml(doc));
    // Made once out is complete: adding to it later could move the strings and leave the views
    // pointing at freed memory. The views refer to out and to the document, so the caller has to
    // keep both while it uses them.
    std::vector<std::pair<std::string, std::string_view>> views;
    for (const auto& [name, bytes] : out)
        views.emplace_back(name, bytes);
    for (std::size_t i = 0; i < doc.pictures.size(); ++i) {
        // A picture without data is an error even if no run shows it, because its relationship is
        // written in either case.
        if (!doc.pictures[i].bytes)
            throw VelkorError("Рисунок документа без данных.");
        views.emplace_back("word/" + pictureTarget(doc, i), *doc.pictures[i].bytes);
    }
    return views;
}

} // namespace

// The entries as zipPackage would get them, without the zip. The bytes are copied, pictures
// included, as the views into the local xml would not outlive the call.
std::vector<std::pair<std::string, std::string>> packageParts(const Document& doc) {
    std::vector<std::pair<std::string, std::string>> xml;
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& [name, bytes] : partViews(doc, xml))
        parts.emplace_back(name, std::string(bytes));
    return parts;
}

std::string packageBytes(const Document& doc) {
    // Owns the generated XML that the views refer to, so it has to live until zipPackage has
    // returned.
    std::vector<std::pair<std::string, std::string>> xml;
    return zipPackage(partViews(doc, xml));
}

// A name that is empty or made of spaces and tabs is refused. "report" becomes "report.docx",
// while "report.doc" has an extension already and stays as it is.
std::string docxFileName(const std::string& name) {
    if (name.find_first_not_of(" \t") == std::string::npos)
        throw VelkorError("Не задано имя файла документа.");
    return std::filesystem::path(name).has_extension() ? name : name + ".docx";
}

// Uses the name as given; adding the extension with docxFileName is left to the caller.
void save(const Document& doc, const std::string& fileName) {
    // The package is complete in memory before the file is touched, so an error in the document
    // leaves an existing file as it was.
    const std::string bytes = packageBytes(doc);
    if (!writeFileAtomically(fileName, bytes))
        throw VelkorError("Не удалось сохранить документ в файл «" + fileName + "».");
}

} // namespace velkor::docx
