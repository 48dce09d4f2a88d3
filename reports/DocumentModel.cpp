/*
 * Builds a document as plain values: the calls append to vectors, and nothing here writes a file.
 * Text, fields, pictures and shapes become parts of runs, runs belong to paragraphs, and
 * paragraphs and tables are the blocks of a section, header or footer. Most builders return a
 * reference into the vector they appended to, so a chain can go on filling the new element, but a
 * later append to the same vector may move the elements and leave that reference dangling.
 * Pictures are stored once in the document and named by index from the runs. The rest supplies
 * ready page sizes and styles, and reads a picture's size from its header bytes.
 */
#include "reports/DocumentModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace velkor::docx {

// Rounds to the nearest twip, halves away from zero: 20 mm is 1133.86 twips and gives 1134.
int twipsFromMm(double mm) {
    return static_cast<int>(std::lround(mm * kTwipsPerMm));
}

int twipsFromPoints(double points) {
    return static_cast<int>(std::lround(points * kTwipsPerPoint));
}

Borders Borders::all(LineStyle style, int width) {
    return box(style, style, width);
}

// The braces follow the member order top, left, bottom, right, insideH, insideV, so reordering the
// members of Borders would silently swap lines.
Borders Borders::box(LineStyle outside, LineStyle inside, int width) {
    const Border o{outside, width}, i{inside, width};
    return {o, o, o, o, i, i};
}

Shape Shape::rectangle(double x, double y, double width, double height, double lineMm) {
    return {Kind::Rectangle, x, y, width, height, lineMm};
}

// Keeps the start point and stores the end as an offset, so a line drawn leftwards or upwards has
// a negative width or height: from (50, 10) to (20, 10) gives width -30.
Shape Shape::line(double x1, double y1, double x2, double y2, double lineMm) {
    return {Kind::Line, x1, y1, x2 - x1, y2 - y1, lineMm};
}

namespace {

// The run that text in `format` continues: the last one when it has the format and holds text (a field's
// pieces and shapes keep runs of their own), else a new one.
Run& runFor(Paragraph& p, const RunFormat& format) {
    // A run with no parts yet also continues if its format matches. Pictures do not end a run,
    // since they sit in the flow of the text; one field piece or shape does.
    auto continues = [&](const Run& r) {
        if (!(r.format == format))
            return false;
        for (const RunPart& part : r.parts)
            if (part.kind != RunPart::Kind::Text && part.kind != RunPart::Kind::Tab &&
                part.kind != RunPart::Kind::Break && part.kind != RunPart::Kind::PageBreak &&
                part.kind != RunPart::Kind::Picture)
                return false;
        return true;
    };
    // The emptiness test must come first, because back() on an empty vector is undefined.
    if (p.runs.empty() || !continues(p.runs.back()))
        p.runs.push_back(Run{format, {}});
    return p.runs.back();
}

} // namespace

// Gathers plain characters in `pending` and writes them out as one part when a control character
// or the end comes: "a\tb" becomes Text "a", Tab, Text "b". An empty string may still leave an
// empty run behind, which is why the helpers that make paragraphs skip the call for it. `run`
// stays valid throughout because only its parts grow, not the paragraph's runs.
Paragraph& Paragraph::text(const std::string& utf8, const RunFormat& format) {
    Run& run = runFor(*this, format);
    std::string pending;
    auto flush = [&] {
        if (pending.empty())
            return;
        if (!run.parts.empty() && run.parts.back().kind == RunPart::Kind::Text)
            run.parts.back().text += pending;
        else
            run.parts.push_back({RunPart::Kind::Text, pending});
        pending.clear();
    };
    // Going byte by byte is sound for UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above and cannot equal a tab or a break.
    for (const char c : utf8) {
        const RunPart::Kind kind = c == '\t'   ? RunPart::Kind::Tab
                                   : c == '\n' ? RunPart::Kind::Break
                                   : c == '\f' ? RunPart::Kind::PageBreak
                                               : RunPart::Kind::Text;
        if (kind == RunPart::Kind::Text) {
            pending += c;
            continue;
        }
        // Text gathered so far must go in before the control part, or the order would be reversed.
        flush();
        run.parts.push_back({kind, {}});
    }
    flush();
    return *this;
}

Paragraph& Paragraph::field(const std::string& code, const std::string& shown, const RunFormat& format) {
    // Each piece in a run of its own, as Word writes a field.
    runs.push_back(Run{format, {{RunPart::Kind::FieldBegin, {}}}});
    runs.push_back(Run{format, {{RunPart::Kind::FieldCode, " " + code + " "}}});
    runs.push_back(Run{format, {{RunPart::Kind::FieldSeparate, {}}}});
    // With nothing to show, the result run is left out, but the separator and the end are still
    // written. Since the last run then holds FieldEnd, text added afterwards starts a run of its
    // own.
    if (!shown.empty())
        runs.push_back(Run{format, {{RunPart::Kind::Text, shown}}});
    runs.push_back(Run{format, {{RunPart::Kind::FieldEnd, {}}}});
    return *this;
}

Paragraph& Paragraph::picture(int index, double width, double height, const RunFormat& format) {
    RunPart part{RunPart::Kind::Picture, {}};
    part.picture = index;
    part.width = width;
    part.height = height;
    runFor(*this, format).parts.push_back(part);
    return *this;
}

Paragraph& Paragraph::shape(const Shape& shape) {
    RunPart part{RunPart::Kind::Shape, {}};
    part.shape = shape;
    // The shape gets a run of its own with no formatting, and runFor will not append to it later.
    runs.push_back(Run{{}, {part}});
    return *this;
}

// A field contributes its shown text and not its code: field("PAGE", "1") reads as "1". Page
// breaks, pictures and shapes add nothing.
std::string Paragraph::plainText() const {
    std::string out;
    for (const Run& r : runs) {
        bool inCode = false;
        for (const RunPart& part : r.parts) {
            switch (part.kind) {
            case RunPart::Kind::Text:
                if (!inCode)
                    out += part.text;
                break;
            case RunPart::Kind::Tab:
                out += '\t';
                break;
            case RunPart::Kind::Break:
                out += '\n';
                break;
            default:
                break;
            }
            // Text straight after a FieldCode part in the same run counts as more of the code and
            // is skipped; the flag starts afresh with each run.
            inCode = part.kind == RunPart::Kind::FieldCode;
        }
    }
    return out;
}

Paragraph& Cell::paragraph() {
    if (paragraphs.empty())
        paragraphs.emplace_back();
    return paragraphs.front();
}

Row& Row::cell(const std::string& text, const RunFormat& format, Align align) {
    Cell& c = cells.emplace_back();
    Paragraph& p = c.paragraph();
    p.format.align = align;
    // The mark takes the format too, so that an empty cell, which has no runs, still carries the
    // font and size.
    p.mark = format;
    if (!text.empty())
        p.text(text, format);
    return *this;
}

Paragraph& HeaderFooter::paragraph(const std::string& text, const RunFormat& format) {
    // emplace_back returns the new block, and std::get cannot throw here because the block was
    // just made as a Paragraph.
    Paragraph& p = std::get<Paragraph>(blocks.emplace_back(Paragraph{}));
    p.mark = format;
    if (!text.empty())
        p.text(text, format);
    return p;
}

Table& HeaderFooter::table(std::vector<int> columns, Borders borders) {
    return std::get<Table>(blocks.emplace_back(Table{std::move(columns), borders, {}, {}, {}}));
}

Paragraph& Section::paragraph(const std::string& text, const RunFormat& format) {
    Paragraph& p = std::get<Paragraph>(blocks.emplace_back(Paragraph{}));
    p.mark = format;
    if (!text.empty())
        p.text(text, format);
    return p;
}

Table& Section::table(std::vector<int> columns, Borders borders) {
    return std::get<Table>(blocks.emplace_back(Table{std::move(columns), borders, {}, {}, {}}));
}

// Starts from the portrait defaults of PageSetup and swaps the sides for landscape, giving 16838
// by 11906. The margins are not turned with the sheet.
PageSetup PageSetup::a4(bool landscape) {
    PageSetup p;
    p.landscape = landscape;
    if (landscape)
        std::swap(p.width, p.height);
    return p;
}

// Only the sheet size differs from A4; the margins stay at the PageSetup defaults until the caller
// sets them.
PageSetup PageSetup::a3(bool landscape) {
    PageSetup p;
    p.width = 16838;
    p.height = 23811;
    p.landscape = landscape;
    if (landscape)
        std::swap(p.width, p.height);
    return p;
}

namespace {

Style builtIn(const std::string& id, const std::string& name, const std::string& displayName) {
    Style s;
    s.id = id;
    s.name = name;
    s.displayName = displayName;
    s.priority = 9;
    return s;
}

} // namespace

// Levels outside 1 to 3 are clamped, so 0 gives heading 1 and 7 gives heading 3. The outline level
// counts from zero, hence the minus one.
Style headingStyle(int level) {
    level = std::clamp(level, 1, 3);
    const std::string n = std::to_string(level);
    Style s = builtIn("Heading" + n, "heading " + n, "Заголовок " + n);
    s.outlineLevel = level - 1;
    s.paragraph.keepNext = true;
    s.paragraph.keepLines = true;
    s.paragraph.spaceBefore = level == 1 ? 240 : 180;
    s.paragraph.spaceAfter = 120;
    s.run.font = "Arial";
    s.run.bold = true;
    s.run.size = level == 1 ? 16 : (level == 2 ? 14 : 12);
    return s;
}

Style tocStyle(int level) {
    level = std::clamp(level, 1, 3);
    const std::string n = std::to_string(level);
    Style s = builtIn("TOC" + n, "toc " + n, "Оглавление " + n);
    s.priority = 39;
    // Each level is indented by 240 twips (12 points) more: level 1 by 0, level 3 by 480.
    s.paragraph.indentLeft = (level - 1) * 240;
    // That is 11906 - 1701 - 850 for a portrait sheet with the default margins; other margins or a
    // landscape sheet need another tab.
    s.paragraph.rightTab = 9355; // the text width of the A4 page
    return s;
}

namespace {

// A PNG without its own resolution is shown at 96 pixels per inch, as Word does.
constexpr double kDefaultPictureDpi = 96;

// The pixel size of a PNG image, from its header; nothing when the bytes are not a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const std::string& png) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width and height of 4 each. The size is tested first so that the later reads stay
    // inside the string.
    if (png.size() < 24 || png.compare(0, 8, signature, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // PNG stores numbers with the high byte first. The cast to unsigned char keeps bytes from 0x80
    // up from being sign-extended.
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
    // EMF stores numbers with the low byte first, so the bytes are taken from the last to the
    // first.
    auto word32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 4; k-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(emf[at + k]);
        return v;
    };
    // The length test must stay first: word32 does not check its offset.
    if (emf.size() < 88 || word32(0) != 1 || word32(40) != 0x464D4520)
        return std::nullopt;
    constexpr double kPointsPerHundredthMm = 72 / 2540.0;
    // The frame's sides are signed and may be negative, so the unsigned words are converted before
    // use.
    const auto left = static_cast<std::int32_t>(word32(24));
    const auto top = static_cast<std::int32_t>(word32(28));
    const auto right = static_cast<std::int32_t>(word32(32));
    const auto bottom = static_cast<std::int32_t>(word32(36));
    // Subtracting as doubles avoids 32-bit overflow for extreme frames. A frame 21000 units (210
    // mm) wide gives about 595.3 points.
    const double width = (static_cast<double>(right) - left) * kPointsPerHundredthMm;
    const double height = (static_cast<double>(bottom) - top) * kPointsPerHundredthMm;
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    return std::pair{width, height};
}

} // namespace

// Goes by the bytes alone, not by a file name. A PNG 800 pixels wide gives 600 points; one with a
// zero side gives nothing.
std::optional<PictureSize> pictureSize(const std::string& bytes) {
    if (const auto png = pngSize(bytes)) {
        if (png->first == 0 || png->second == 0)
            return std::nullopt;
        return PictureSize{"png", png->first * 72.0 / kDefaultPictureDpi,
                           png->second * 72.0 / kDefaultPictureDpi};
    }
    if (const auto emf = emfSize(bytes))
        return PictureSize{"emf", emf->first, emf->second};
    return std::nullopt;
}

Section& Document::addSection(const PageSetup& page) {
    Section& s = sections.emplace_back();
    s.page = page;
    return s;
}

// Replacing in place keeps the style's position in the list and its id unique among styles added
// this way.
void Document::addStyle(const Style& style) {
    for (Style& s : styles)
        if (s.id == style.id) {
            s = style;
            return;
        }
    styles.push_back(style);
}

const Style* Document::style(const std::string& id) const {
    for (const Style& s : styles)
        if (s.id == id)
            return &s;
    return nullptr;
}

// The index is the position in `pictures`, so removing or reordering entries would make runs point
// at the wrong picture. Equal bytes added twice are kept twice.
int Document::addPicture(std::string bytes, std::string extension) {
    pictures.push_back({std::move(bytes), std::move(extension)});
    return static_cast<int>(pictures.size() - 1);
}

} // namespace velkor::docx
