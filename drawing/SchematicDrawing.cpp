/*
 * Turns a laid-out schematic scene into SVG, PDF, PNG or EMF bytes, an image of one region, or
 * files on disk. Cairo draws all of these but the EMF, which repeats the passes of paint() as
 * records of EmfWriter. Layout and drawing share one set of font measurements, reached through
 * metrics(), so a label takes the room on the page that was reserved for it. Scene coordinates are
 * points with y growing downwards, and a raster surface must be scaled before paint() runs.
 * Cairo's errors are collected in its status values and thrown as VelkorError once the cairo
 * objects are released.
 */
#include "drawing/SchematicDrawing.h"

#include "core/Errors.h"
#include "core/SafeFile.h"
#include "core/XmlText.h"
#include "drawing/EmfWriter.h"
#include "drawing/PngEncoder.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <unordered_map>

namespace velkor {

namespace {

// The size at which the advances are measured; hinting is off, so they scale linearly.
constexpr double kMeasureSize = 100;
// cairo's limit for the side of an image, and the most pixels one picture may take.
constexpr double kMaxImageSide = 32000;
// At four bytes a pixel this comes to about 480 MB for a colour image.
constexpr double kMaxImagePixels = 120e6;
constexpr double kPointsPerInch = 72;

constexpr double kInk[3] = {0, 0, 0};
// Line widths are in points, so they grow with the scale: at 300 dpi the ordinary line is 0.9 *
// 300 / 72 = 3.75 pixels wide.
constexpr double kLineWidth = 0.9;
constexpr double kHighlightLineWidth = 2;

void useFont(cairo_t* cr, bool bold, double size) {
    cairo_select_font_face(cr, kSchematicFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Unhinted metrics, so that a text is as wide on every surface and at every scale.
void unhinted(cairo_t* cr) {
    // Cairo copies the options into the context, so they are destroyed right after they are set.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// The bytes of the UTF-8 character that starts with `c`.
std::size_t characterBytes(unsigned char c) {
    // ASCII and stray continuation bytes count as one, so a loop over malformed text still moves
    // on. The result may reach past the end of a truncated text, which is why callers limit it to
    // the bytes left.
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// The advances of the characters of the schematic's font at kMeasureSize, regular and bold.
class FontMetrics final {
public:
    // Measuring needs a context and a context needs a surface; one pixel is enough because nothing
    // is drawn on it.
    FontMetrics() {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        m_cr = cairo_create(m_surface);
        unhinted(m_cr);
        for (int b = 0; b < 2; ++b) {
            useFont(m_cr, b == 1, kMeasureSize);
            cairo_font_extents_t fe;
            cairo_font_extents(m_cr, &fe);
            m_ascent[b] = fe.ascent;
            m_height[b] = fe.ascent + fe.descent;
        }
    }
    ~FontMetrics() {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    // Adds up the advances of single characters, without kerning between them, and scales the sum:
    // a width of 550 at size 100 becomes 44 at size 8. The height depends on the font and not on
    // the text, so an empty text has width 0 and still a full line's height.
    TextExtent measure(std::string_view text, double size, bool bold) {
        const int b = bold ? 1 : 0;
        double width = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            // One UTF-8 character at a time: its bytes are the key of its advance.
            const std::size_t n =
                std::min(characterBytes(static_cast<unsigned char>(text[i])), text.size() - i);
            width += advance(text.substr(i, n), b);
            i += n;
        }
        const double k = size / kMeasureSize;
        return {width * k, m_height[b] * k};
    }

    // The advance of every character of the text, in order.
    std::vector<double> advances(std::string_view text, double size, bool bold) {
        // Splits the text just as measure() does, so the entries add up to the measured width. The
        // EMF text record relies on one entry for each character, in order.
        const int b = bold ? 1 : 0;
        const double k = size / kMeasureSize;
        std::vector<double> out;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t n =
                std::min(characterBytes(static_cast<unsigned char>(text[i])), text.size() - i);
            out.push_back(advance(text.substr(i, n), b) * k);
            i += n;
        }
        return out;
    }

    // The distance from a text's top to its baseline. A scene's text is placed by its top while
    // cairo, SVG and EMF place it by the baseline, so the drawing code adds this to y.
    double ascent(double size, bool bold) const { return m_ascent[bold ? 1 : 0] * size / kMeasureSize; }

private:
    // Looks up one character's advance and asks cairo only the first time. The key packs the
    // character's bytes with the lead byte highest, so the two bytes D0 90 give 0xD090; four bytes
    // just fill the 32 bits.
    double advance(std::string_view ch, int b) {
        std::uint32_t key = 0;
        for (unsigned char c : ch)
            key = (key << 8) | c;
        auto& cache = m_advance[b];
        const auto found = cache.find(key);
        if (found != cache.end())
            return found->second;
        // The context keeps the weight selected last, and the constructor leaves it bold, so the
        // wanted weight is set again before each new measurement.
        useFont(m_cr, b == 1, kMeasureSize);
        // Cairo reads up to a terminating zero, which a string_view into the middle of a text does
        // not have.
        const std::string s(ch);
        cairo_text_extents_t te;
        cairo_text_extents(m_cr, s.c_str(), &te);
        cache.emplace(key, te.x_advance);
        return te.x_advance;
    }

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    double m_ascent[2] = {};
    double m_height[2] = {};
    // One cache for each weight, regular first. They are filled during measuring without a lock.
    std::unordered_map<std::uint32_t, double> m_advance[2];
};

FontMetrics& metrics() {
    // The drawing runs on the one user-interface thread; one set of metrics serves the whole run.
    static FontMetrics m;
    return m;
}

// The inks of a scene, drawn in this order: the ordinary ink, then the highlighted parts in the scene's
// highlight colour, then the parts a design check names in the fault's red over both.
enum class Ink { Plain, Highlight, Warning };
// Both paint() and drawingEmf() walk this list, so its order decides which ink covers which in
// either output.
constexpr Ink kInks[] = {Ink::Plain, Ink::Highlight, Ink::Warning};

// Gives an item exactly one ink, so it is drawn in a single pass; an item both warned and
// highlighted counts as warned.
template <class T> Ink inkOf(const T& item) {
    return item.warned ? Ink::Warning : item.highlighted ? Ink::Highlight : Ink::Plain;
}

// An ink's colour, 0xRRGGBB.
std::uint32_t colourOf(const SchematicScene& scene, Ink ink) {
    switch (ink) {
    case Ink::Plain:
        return 0x000000;
    case Ink::Highlight:
        return scene.highlightColour;
    case Ink::Warning:
        break;
    }
    return kFaultColour;
}

void setColour(cairo_t* cr, const SchematicScene& scene, Ink ink) {
    if (ink == Ink::Plain) {
        cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
        return;
    }
    // The comparison is by colour and not by ink, so a highlight colour equal to kFaultColour gets
    // the fixed red too. That red falls between byte values (0.85 * 255 = 216.75), so dividing the
    // bytes of an 0xRRGGBB colour by 255 would not reproduce it exactly.
    const std::uint32_t c = colourOf(scene, ink);
    // The fault's red as the drawings have always set it: its files stay the same.
    if (c == kFaultColour)
        cairo_set_source_rgb(cr, 0.85, 0.05, 0.05);
    else
        cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

// The texts of one colour and weight, as glyphs in one call: a vector surface then writes one group for
// them all instead of one per text, which keeps a large network's SVG small and quick.
void showTexts(cairo_t* cr, const SchematicScene& scene, Ink ink, bool bold) {
    // Glyphs wait here until the text size changes, because one call can draw glyphs of one font
    // only. Texts of sizes 8, 8, 10, 8 make three calls.
    std::vector<cairo_glyph_t> glyphs;
    // Stands for "no font selected yet", so that the first text selects one.
    double size = -1;
    unsigned long space = 0; // the blank's glyph draws nothing: it is left out
    bool hasSpace = false;
    auto flush = [&] {
        if (!glyphs.empty())
            cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        glyphs.clear();
    };
    for (const SchematicText& t : scene.texts) {
        if (inkOf(t) != ink || t.bold != bold || t.text.empty())
            continue;
        if (t.size != size) {
            // The waiting glyphs hold indexes into the old font and cairo draws with the context's
            // current one, so they must be drawn before the font changes.
            flush();
            useFont(cr, bold, t.size);
            size = t.size;
            cairo_glyph_t* blank = nullptr;
            int n = 0;
            // Glyph indexes belong to a font, so the blank is looked up again after each change.
            // Unless it maps to exactly one glyph, nothing is left out.
            hasSpace = cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, " ", 1, &blank, &n,
                                                        nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                       n == 1;
            if (hasSpace)
                space = blank[0].index;
            cairo_glyph_free(blank);
        }
        // A null pointer lets cairo allocate the glyph array, which is freed below whether or not
        // the call succeeds. A text that cannot be converted adds no glyphs.
        cairo_glyph_t* some = nullptr;
        int count = 0;
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
        if (cairo_scaled_font_text_to_glyphs(font, t.x, t.y + metrics().ascent(t.size, t.bold), t.text.data(),
                                             static_cast<int>(t.text.size()), &some, &count, nullptr, nullptr,
                                             nullptr) == CAIRO_STATUS_SUCCESS)
            for (int g = 0; g < count; ++g)
                if (!hasSpace || some[g].index != space)
                    glyphs.push_back(some[g]);
        cairo_glyph_free(some);
    }
    // The glyphs of the last size are still waiting; without this call they would be missing from
    // the picture.
    flush();
}

// Draws the scene on a context whose unit is one point; without `texts`, the lines and symbols only.
// Without `background` the paper is left as the surface holds it: an alpha-only surface then holds
// the ink alone.
void paint(cairo_t* cr, const SchematicScene& scene, bool texts = true, bool background = true) {
    // The drawing context needs the same font options as FontMetrics, or the glyphs would advance
    // by other widths than the layout measured.
    unhinted(cr);
    if (background) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    // Square caps lengthen a line by half its width at both ends, 0.45 points for the ordinary
    // ink, so lines that meet at a corner close it without a notch.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    // Ordinary ink first, the highlighted parts over it, the warned parts over all.
    for (const Ink ink : kInks) {
        setColour(cr, scene, ink);
        cairo_set_line_width(cr, ink != Ink::Plain ? kHighlightLineWidth : kLineWidth);
        for (const SchematicLine& l : scene.lines) {
            if (inkOf(l) != ink)
                continue;
            // Each move starts a new piece of the same path, so the lines of one ink are stroked
            // together by a single call. Stroking also empties the path, which leaves a clean
            // start for the frames.
            cairo_move_to(cr, l.x1, l.y1);
            cairo_line_to(cr, l.x2, l.y2);
        }
        cairo_stroke(cr);
        for (const SchematicFrame& f : scene.frames) {
            if (inkOf(f) != ink)
                continue;
            cairo_rectangle(cr, f.rect.x, f.rect.y, f.rect.width, f.rect.height);
        }
        cairo_stroke(cr);
        for (const SchematicNozzle& n : scene.nozzles) {
            if (inkOf(n) != ink)
                continue;
            // A filled triangle pointing down: at (10, 20) with size 6 its corners are (7, 20),
            // (13, 20) and (10, 26).
            cairo_move_to(cr, n.x - n.size / 2, n.y);
            cairo_line_to(cr, n.x + n.size / 2, n.y);
            cairo_line_to(cr, n.x, n.y + n.size);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        for (const SchematicDot& d : scene.dots) {
            if (inkOf(d) != ink)
                continue;
            // Without a new sub-path cairo would join the end of the previous dot to the start of
            // this arc, and the fill would take in the area between them.
            cairo_new_sub_path(cr);
            cairo_arc(cr, d.x, d.y, d.radius, 0, 2 * M_PI);
        }
        cairo_fill(cr);
        // Labels come last within their ink, so its lines and symbols do not cover them; a later
        // ink still can.
        if (texts)
            for (int bold = 0; bold < 2; ++bold)
                showTexts(cr, scene, ink, bold == 1);
    }
}

// Cairo hands over the file piece by piece. The closure is the string given when the surface was
// created, and it must live until the surface is finished.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Throws, so callers release their cairo objects first; nothing here does it for them.
void check(cairo_status_t status, const std::string& what) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw VelkorError("Не удалось нарисовать схему (" + what + "): " + cairo_status_to_string(status));
}

// The scene drawn on a vector surface that writes into `out`.
void drawVector(const SchematicScene& scene, DrawingFormat format, std::string& out) {
    // An empty scene still gets a page of one by one point.
    const double w = std::max(1.0, scene.width);
    const double h = std::max(1.0, scene.height);
    cairo_surface_t* surface = format == DrawingFormat::Svg
                                   ? cairo_svg_surface_create_for_stream(appendBytes, &out, w, h)
                                   : cairo_pdf_surface_create_for_stream(appendBytes, &out, w, h);
    cairo_t* cr = cairo_create(surface);
    paint(cr, scene, /*texts=*/format != DrawingFormat::Svg); // an SVG carries its labels as text
    // The context's status has to be read before the context is destroyed. Finishing the surface
    // writes the rest of the file, and a failure there shows only in the surface's own status,
    // hence two checks after the clean-up.
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    check(drawn, "vector");
    check(finished, "vector");
}

// The labels of an SVG are SVG text in the font the layout measured: a reader finds and selects them, and
// a large network's file stays small and quick to write (cairo would write every glyph as a shape).
void addSvgTextLayer(const SchematicScene& scene, std::string& svg) {
    // The layer goes before the last closing tag and so lies over the whole cairo drawing: unlike
    // in paint(), labels of the ordinary ink also end up above highlighted and warned lines.
    // Without a closing tag the SVG stays as it is.
    const std::size_t end = svg.rfind("</svg>");
    if (end == std::string::npos)
        return;
    std::string layer = "<g id=\"texts\" font-family=\"";
    layer += kSchematicFont;
    layer += "\">\n";
    // std::to_chars ignores the locale, so the decimal separator is a point even where printf
    // would write a comma; 12.5 becomes "12.50".
    auto number = [&layer](double v) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
        layer.append(buffer, result.ptr);
    };
    auto colour = [&layer](std::uint32_t c) {
        char buffer[8];
        // The mask keeps the number to six digits; with "#" and the terminating zero that fills
        // the eight bytes exactly.
        std::snprintf(buffer, sizeof buffer, "#%06x", static_cast<unsigned>(c & 0xFFFFFF));
        layer += buffer;
    };
    for (const SchematicText& t : scene.texts) {
        if (t.text.empty())
            continue;
        layer += "<text x=\"";
        number(t.x);
        layer += "\" y=\"";
        number(t.y + metrics().ascent(t.size, t.bold));
        layer += "\" font-size=\"";
        number(t.size);
        layer += "\" fill=\"";
        colour(colourOf(scene, inkOf(t)));
        // Without xml:space="preserve" a reader would collapse runs of blanks, and the label would
        // no longer be as wide as measured.
        layer += t.bold ? "\" font-weight=\"bold\" xml:space=\"preserve\">" : "\" xml:space=\"preserve\">";
        appendXmlEscaped(layer, t.text);
        layer += "</text>\n";
    }
    layer += "</g>\n";
    svg.insert(end, layer);
}

// Lowers the scale until both sides and the pixel count fit, keeping the proportions. For 3000 x
// 2000 points at 600 dpi the wanted scale is 8.33; the sides allow 10.67 and 16, the pixels
// sqrt(120e6 / 6e6) = 4.47, so 4.47 is the result. A caller's maxPixels can tighten the limit but
// not raise it.
double fittedScale(const SchematicScene& scene, double scale, double maxPixels = kMaxImagePixels) {
    const double w = std::max(1.0, scene.width);
    const double h = std::max(1.0, scene.height);
    scale = std::min(scale, kMaxImageSide / w);
    scale = std::min(scale, kMaxImageSide / h);
    scale = std::min(scale, std::sqrt(std::min(maxPixels, kMaxImagePixels) / (w * h)));
    return scale;
}

// The scene drawn at `scale` pixels per point on an image of `format`: ARGB32 or RGB24 with the paper
// white, A8 with the ink alone.
cairo_surface_t* rasterise(const SchematicScene& scene, double scale,
                           cairo_format_t format = CAIRO_FORMAT_ARGB32) {
    // Rounded up so that a partly covered last pixel is kept: 100.2 points at scale 2 need 201
    // pixels. Cairo needs a side of at least one pixel to have anything to draw on.
    const int w = std::max(1, static_cast<int>(std::ceil(scene.width * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(scene.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(format, w, h);
    check(cairo_surface_status(surface), "image");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    paint(cr, scene, true, /*background=*/format != CAIRO_FORMAT_A8);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // The callers read the pixels directly, and cairo asks for a flush before that.
    cairo_surface_flush(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        check(status, "image");
    }
    // The caller owns the surface from here and must destroy it.
    return surface;
}

// Whether anything of the scene is drawn in `ink`.
bool hasInk(const SchematicScene& scene, Ink ink) {
    // A generic lambda, because the five lists hold different types that share only the two flags
    // inkOf() reads.
    auto any = [ink](const auto& items) {
        return std::any_of(items.begin(), items.end(), [ink](const auto& i) { return inkOf(i) == ink; });
    };
    return any(scene.lines) || any(scene.dots) || any(scene.nozzles) || any(scene.frames) || any(scene.texts);
}

void writeFile(const std::string& fileName, const std::string& bytes) {
    if (!writeFileAtomically(fileName, bytes)) {
        // errno is saved before the message is built, since the string work may change it; when it
        // is zero the message gives no reason.
        const int error = errno;
        throw VelkorError("Не удалось сохранить схему в файл «" + fileName + "»" +
                          (error != 0 ? ": " + fileErrorText(error) : std::string()) + ".");
    }
}

} // namespace

// The returned function uses the same metrics() as the drawing code, which is what keeps the
// layout's text sizes true on the page.
MeasureText schematicTextMeasure() {
    return [](std::string_view text, double size, bool bold) { return metrics().measure(text, size, bold); };
}

// Goes by what follows the last dot, in any case: "plan.PDF" is a PDF. A name without a dot or
// with another ending gives no format.
std::optional<DrawingFormat> drawingFormatOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    std::string ext = fileName.substr(dot + 1);
    // Taken as unsigned char because std::tolower is undefined for negative values, which the
    // bytes of a non-ASCII file name can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "svg")
        return DrawingFormat::Svg;
    if (ext == "pdf")
        return DrawingFormat::Pdf;
    if (ext == "png")
        return DrawingFormat::Png;
    return std::nullopt;
}

// Puts the scenes on consecutive pages of one document. An empty list gives an empty string, not a
// PDF without pages.
std::string drawingPdf(const std::vector<SchematicScene>& pages) {
    std::string out;
    if (pages.empty())
        return out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        appendBytes, &out, std::max(1.0, pages.front().width), std::max(1.0, pages.front().height));
    cairo_t* cr = cairo_create(surface);
    for (const SchematicScene& page : pages) {
        // The size applies to the page about to be drawn, so it must be set before anything is
        // painted on it; pages may differ in size.
        cairo_pdf_surface_set_size(surface, std::max(1.0, page.width), std::max(1.0, page.height));
        paint(cr, page);
        cairo_show_page(cr);
    }
    // A cairo context keeps its first error, so one look after the loop covers all the pages.
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    check(drawn, "PDF");
    check(finished, "PDF");
    return out;
}

std::string drawingSvg(const SchematicScene& scene) {
    std::string bytes;
    drawVector(scene, DrawingFormat::Svg, bytes);
    addSvgTextLayer(scene, bytes);
    return bytes;
}

std::string drawingPng(const SchematicScene& scene, double dpi) {
    // Converts dots per inch to pixels per point, 300 dpi to 4.17, and lowers the result when the
    // image would be too large.
    const double scale = fittedScale(scene, dpi / kPointsPerInch);
    // Grey when all is ink: the ink's coverage alone says each pixel's shade.
    const bool colour = hasInk(scene, Ink::Highlight) || hasInk(scene, Ink::Warning);
    // Held by a smart pointer because encodePng() can throw while it still reads from the pixels.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        rasterise(scene, scale, colour ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_A8), cairo_surface_destroy);
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // The resolution after fitting, not the one asked for: a scale lowered to 4.47 is stated as
    // 322 dpi, and the picture keeps its size on paper.
    const double shownDpi = scale * kPointsPerInch;
    // The used bytes of a row. The stride may be longer, and its padding must not take part in the
    // comparison of rows.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (colour ? 4 : 1);
    // Row 0 has nothing above it and counts as different, so the encoder gets its pixels.
    auto sameAsAbove = [&](int y) {
        return y > 0 && std::memcmp(data + static_cast<std::ptrdiff_t>(y) * stride,
                                    data + static_cast<std::ptrdiff_t>(y - 1) * stride, rowBytes) == 0;
    };
    if (!colour)
        return encodePng(width, height, PngPixels::Grey, shownDpi, [&](int y, unsigned char* out) {
            if (sameAsAbove(y))
                return false;
            // An A8 pixel holds the ink's coverage, the reverse of a grey shade: 255, full ink,
            // becomes 0, black, and 0 becomes white paper.
            const unsigned char* in = data + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<unsigned char>(255 - in[x]);
            return true;
        });
    return encodePng(width, height, PngPixels::Rgb, shownDpi, [&](int y, unsigned char* out) {
        if (sameAsAbove(y))
            return false;
        // Cairo keeps an RGB24 pixel as a 32-bit number in the machine's byte order, so the
        // colours are taken by shifts, which work on either order, and not byte by byte.
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = in[x];
            out[3 * x] = static_cast<unsigned char>(p >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(p >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(p);
        }
        return true;
    });
}

// Copies the items near the region into a small scene whose origin is the region's corner and
// paints that, so the cost of drawing follows the region and not the whole network. The scale is
// used as given, without fittedScale().
ArgbImage drawingRegion(const SchematicScene& scene, double scale, const SchematicRect& region) {
    // What reaches into the region, with room for the widest line and the glyphs beyond their extent.
    const double reach = kHighlightLineWidth + 2;
    // The reach is 2 + 2 = 4 points on each side: a region of 100 x 50 at (10, 10) looks for items
    // in 108 x 58 at (6, 6).
    const SchematicRect near{region.x - reach, region.y - reach, region.width + 2 * reach,
                             region.height + 2 * reach};
    // A line's ends may come in either order; the box has its corner at the smaller coordinates
    // and no negative side.
    auto box = [](double x1, double y1, double x2, double y2) {
        return SchematicRect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    };
    SchematicScene part;
    part.width = region.width;
    part.height = region.height;
    part.highlightColour = scene.highlightColour;
    // Shifts positions only, sizes stay: with the region at (200, 100) the point (210, 130)
    // becomes (10, 30). The loops pass it copies, so the caller's scene is untouched.
    auto moved = [&](double& x, double& y) {
        x -= region.x;
        y -= region.y;
    };
    for (SchematicLine l : scene.lines)
        if (near.intersects(box(l.x1, l.y1, l.x2, l.y2))) {
            moved(l.x1, l.y1);
            moved(l.x2, l.y2);
            part.lines.push_back(l);
        }
    for (SchematicFrame f : scene.frames)
        if (near.intersects(f.rect)) {
            moved(f.rect.x, f.rect.y);
            part.frames.push_back(f);
        }
    for (SchematicNozzle n : scene.nozzles)
        if (near.intersects({n.x - n.size / 2, n.y, n.size, n.size})) {
            moved(n.x, n.y);
            part.nozzles.push_back(n);
        }
    for (SchematicDot d : scene.dots)
        if (near.intersects({d.x - d.radius, d.y - d.radius, 2 * d.radius, 2 * d.radius})) {
            moved(d.x, d.y);
            part.dots.push_back(d);
        }
    for (const SchematicText& t : scene.texts) {
        // A text's extent is not kept: its height is about its size, its width at most its bytes' count
        // times its size.
        if (!near.intersects({t.x, t.y, static_cast<double>(t.text.size()) * t.size, 1.5 * t.size}))
            continue;
        // Copied only after the test, unlike the other items, because a text carries a string.
        SchematicText copy = t;
        moved(copy.x, copy.y);
        part.texts.push_back(std::move(copy));
    }
    const int w = std::max(1, static_cast<int>(std::ceil(region.width * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(region.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    check(cairo_surface_status(surface), "image");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    paint(cr, part);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    ArgbImage image;
    // The surface owns its pixels, so they are copied before it is destroyed. The stride goes
    // along because rows may be padded and cannot be found from the width alone.
    if (status == CAIRO_STATUS_SUCCESS) {
        image.width = w;
        image.height = h;
        image.stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        image.pixels.assign(data, data + static_cast<std::size_t>(image.stride) * h);
    }
    cairo_surface_destroy(surface);
    check(status, "image");
    return image;
}

std::string drawingEmf(const SchematicScene& scene) {
    EmfWriter emf(scene.width, scene.height);
    // As paint() draws: the ordinary ink first, the highlighted parts over it, the warned parts over all.
    const bool warned = hasInk(scene, Ink::Warning);
    for (const Ink pass : kInks) {
        // Only the warning pass is skipped when it has no items; the highlight pass runs
        // regardless and then adds just its pen, brush and colour records.
        if (pass == Ink::Warning && !warned)
            continue;
        const std::uint32_t ink = colourOf(scene, pass);
        std::vector<double> segments;
        for (const SchematicLine& l : scene.lines)
            if (inkOf(l) == pass)
                segments.insert(segments.end(), {l.x1, l.y1, l.x2, l.y2});
        emf.setPen(ink, pass != Ink::Plain ? kHighlightLineWidth : kLineWidth);
        emf.lines(segments);
        // An EMF rectangle is filled with the current brush, and after the first pass that is the
        // previous ink's. Without this call the frames would cover what lies inside them.
        emf.noBrush();
        for (const SchematicFrame& f : scene.frames)
            if (inkOf(f) == pass)
                emf.rectangle(f.rect.x, f.rect.y, f.rect.width, f.rect.height);
        // Nozzles and dots are filled without an outline, as cairo_fill() does; a pen would make
        // them larger by half its width all round.
        emf.noPen();
        emf.setBrush(ink);
        for (const SchematicNozzle& n : scene.nozzles)
            if (inkOf(n) == pass)
                emf.polygon({n.x - n.size / 2, n.y, n.x + n.size / 2, n.y, n.x, n.y + n.size});
        for (const SchematicDot& d : scene.dots)
            if (inkOf(d) == pass)
                emf.ellipse(d.x - d.radius, d.y - d.radius, 2 * d.radius, 2 * d.radius);
        emf.setTextColour(ink);
        // Neither value matches a real text, so the first text of each pass makes its font; bold
        // is an int here to leave room for the -1.
        double size = -1;
        int bold = -1;
        for (const SchematicText& t : scene.texts) {
            if (inkOf(t) != pass || t.text.empty())
                continue;
            // A new font is written only when size or weight changes from one text to the next.
            // Texts keep the scene's order here and are not sorted by weight as in paint().
            if (t.size != size || static_cast<int>(t.bold) != bold) {
                size = t.size;
                bold = t.bold;
                emf.setFont(kSchematicFont, size, t.bold);
            }
            emf.text(t.x, t.y + metrics().ascent(t.size, t.bold), t.text,
                     metrics().advances(t.text, t.size, t.bold));
        }
    }
    return emf.finish();
}

// The bytes are complete in memory before the file is touched, so a failed drawing leaves an
// existing file alone. The resolution matters for PNG only.
void writeDrawing(const SchematicScene& scene, DrawingFormat format, const std::string& fileName,
                  double pngDpi) {
    std::string bytes;
    if (format == DrawingFormat::Png) {
        bytes = drawingPng(scene, pngDpi);
    } else if (format == DrawingFormat::Svg) {
        bytes = drawingSvg(scene);
    } else {
        drawVector(scene, format, bytes);
    }
    writeFile(fileName, bytes);
}

} // namespace velkor

namespace velkor {

// Returns the names of the files written, in page order. PNG pages are drawn and saved one by one,
// so a failure leaves the earlier ones on disk.
std::vector<std::string> writeDrawingPages(const std::vector<SchematicScene>& pages, DrawingFormat format,
                                           const std::string& fileName, double pngDpi) {
    if (format == DrawingFormat::Pdf) {
        writeFile(fileName, drawingPdf(pages));
        return {fileName};
    }
    if (format != DrawingFormat::Png)
        throw VelkorError("Схему в формате SVG можно сохранить только одним рисунком.");
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.find_last_of('/');
    // A dot counts only after the last slash: "out.v2/plan" has no extension, and its pages become
    // "out.v2/plan-1.png" and so on.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    const std::string extension = hasExtension ? fileName.substr(dot) : std::string(".png");
    // A single page keeps the given name unchanged, without a number and without an added
    // extension.
    if (pages.size() == 1) {
        writeFile(fileName, drawingPng(pages.front(), pngDpi));
        return {fileName};
    }
    std::vector<std::string> files;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Pages are numbered from 1: "plan.png" with three pages gives "plan-1.png", "plan-2.png"
        // and "plan-3.png".
        files.push_back(stem + "-" + std::to_string(i + 1) + extension);
        writeFile(files.back(), drawingPng(pages[i], pngDpi));
    }
    return files;
}

} // namespace velkor
