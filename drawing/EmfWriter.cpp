#include "drawing/EmfWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace velkor {

namespace {

// One logical unit is a twentieth of a point (1440 a inch); the reference device is an A4 sheet at
// that resolution, so that a unit is a device pixel.
constexpr double kUnitsPerPoint = 20;
constexpr double kMillimetresPerPoint = 25.4 / 72;
constexpr std::int32_t kDeviceWidth = 11906; // A4, 210 x 297 mm, in units
constexpr std::int32_t kDeviceHeight = 16838;

enum : std::uint32_t {
    EMR_HEADER = 1,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_EOF = 14,
    EMR_SETBKMODE = 18,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SELECTOBJECT = 37,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_EXTCREATEPEN = 95,
};
constexpr std::uint32_t kNullBrush = 0x80000005;
constexpr std::uint32_t kNullPen = 0x80000008;
constexpr std::uint32_t kSystemFont = 0x8000000D;
constexpr std::uint32_t kTransparent = 1;
constexpr std::uint32_t kAlignBaseline = 24;
constexpr std::uint32_t kPenGeometricSquare =
    0x00010000 | 0x00000100 | 0x00002000; // geometric, square, mitre
constexpr std::uint32_t kHandlePen = 1;
constexpr std::uint32_t kHandleBrush = 2;
constexpr std::uint32_t kHandleFont = 3;

// COLORREF: red in the low byte.
std::uint32_t colorRef(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

void put32(std::string& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}
void putI32(std::string& out, std::int32_t v) {
    put32(out, static_cast<std::uint32_t>(v));
}
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v);
    out += static_cast<char>(v >> 8);
}
void putFloat(std::string& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}

// A record: its type and the place of its size, which is filled in when it is closed.
std::string open(std::uint32_t type) {
    std::string r;
    put32(r, type);
    put32(r, 0);
    return r;
}
void close(std::string& r) {
    while (r.size() % 4)
        r += '\0';
    const auto size = static_cast<std::uint32_t>(r.size());
    for (int k = 0; k < 4; ++k)
        r[4 + static_cast<std::size_t>(k)] = static_cast<char>(size >> (8 * k));
}

// UTF-8 to UTF-16 code units; `starts[i]` is the unit where character i begins.
std::u16string utf16(std::string_view s, std::vector<std::size_t>& starts) {
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                 (s[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            n = 2;
        } else if (c >= 0x80) {
            cp = 0xFFFD;
        }
        starts.push_back(out.size());
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

} // namespace

EmfWriter::EmfWriter(double width, double height)
    : m_width(std::max(1.0, width)),
      m_height(std::max(1.0, height)), m_bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN} {
    std::string r = open(EMR_SETBKMODE);
    put32(r, kTransparent);
    append(r);
    r = open(EMR_SETTEXTALIGN);
    put32(r, kAlignBaseline);
    append(r);
}

std::int32_t EmfWriter::unit(double points) const {
    return static_cast<std::int32_t>(std::lround(points * kUnitsPerPoint));
}

void EmfWriter::append(std::string record) {
    close(record);
    m_body += record;
    ++m_records;
}

void EmfWriter::grow(double x1, double y1, double x2, double y2) {
    m_bounds[0] = std::min(m_bounds[0], unit(std::min(x1, x2)));
    m_bounds[1] = std::min(m_bounds[1], unit(std::min(y1, y2)));
    m_bounds[2] = std::max(m_bounds[2], unit(std::max(x1, x2)));
    m_bounds[3] = std::max(m_bounds[3], unit(std::max(y1, y2)));
}

void EmfWriter::select(std::uint32_t handle) {
    std::string r = open(EMR_SELECTOBJECT);
    put32(r, handle);
    append(r);
}

void EmfWriter::remove(std::uint32_t handle) {
    std::string r = open(EMR_DELETEOBJECT);
    put32(r, handle);
    append(r);
}

void EmfWriter::setPen(std::uint32_t colour, double width) {
    noPen();
    std::string r = open(EMR_EXTCREATEPEN);
    put32(r, kHandlePen);
    for (int k = 0; k < 4; ++k)
        put32(r, 0); // no pattern bitmap
    put32(r, kPenGeometricSquare);
    put32(r, static_cast<std::uint32_t>(std::max(1, unit(width))));
    put32(r, 0); // solid brush
    put32(r, colorRef(colour));
    put32(r, 0); // hatch
    put32(r, 0); // no dash entries
    append(r);
    select(kHandlePen);
    m_pen = kHandlePen;
}

void EmfWriter::noPen() {
    select(kNullPen);
    if (m_pen)
        remove(m_pen);
    m_pen = 0;
}

void EmfWriter::setBrush(std::uint32_t colour) {
    noBrush();
    std::string r = open(EMR_CREATEBRUSHINDIRECT);
    put32(r, kHandleBrush);
    put32(r, 0); // solid
    put32(r, colorRef(colour));
    put32(r, 0);
    append(r);
    select(kHandleBrush);
    m_brush = kHandleBrush;
}

void EmfWriter::noBrush() {
    select(kNullBrush);
    if (m_brush)
        remove(m_brush);
    m_brush = 0;
}

void EmfWriter::setFont(std::string_view family, double size, bool bold) {
    if (m_font) {
        // A font cannot be deleted while selected: the system font stands in for a moment.
        select(kSystemFont);
        remove(m_font);
    }
    m_fontSize = size;
    std::string r = open(EMR_EXTCREATEFONTINDIRECTW);
    put32(r, kHandleFont);
    putI32(r, -unit(size)); // a negative height is the em size
    putI32(r, 0);
    putI32(r, 0);
    putI32(r, 0);
    putI32(r, bold ? 700 : 400);
    r += '\0'; // italic
    r += '\0'; // underline
    r += '\0'; // strike out
    r += '\1'; // DEFAULT_CHARSET
    r += '\0'; // out precision
    r += '\0'; // clip precision
    r += '\4'; // ANTIALIASED_QUALITY
    r += '\0'; // pitch and family
    std::vector<std::size_t> starts;
    std::u16string face = utf16(family, starts);
    face.resize(32, u'\0');
    face[31] = u'\0';
    for (char16_t c : face)
        put16(r, static_cast<std::uint16_t>(c));
    append(r);
    select(kHandleFont);
    m_font = kHandleFont;
}

void EmfWriter::setTextColour(std::uint32_t colour) {
    std::string r = open(EMR_SETTEXTCOLOR);
    put32(r, colorRef(colour));
    append(r);
}

// A record of `type` that starts with the bounds of the first `points` points of `xy` (x, y pairs); the
// picture's inked extent grows by them.
std::string EmfWriter::openBounded(std::uint32_t type, const std::vector<double>& xy, std::size_t points) {
    double x1 = xy[0], y1 = xy[1], x2 = x1, y2 = y1;
    for (std::size_t i = 0; i < 2 * points; i += 2) {
        x1 = std::min(x1, xy[i]);
        x2 = std::max(x2, xy[i]);
        y1 = std::min(y1, xy[i + 1]);
        y2 = std::max(y2, xy[i + 1]);
    }
    grow(x1, y1, x2, y2);
    std::string r = open(type);
    putI32(r, unit(x1));
    putI32(r, unit(y1));
    putI32(r, unit(x2));
    putI32(r, unit(y2));
    return r;
}

void EmfWriter::lines(const std::vector<double>& segments) {
    const std::size_t n = segments.size() / 4;
    if (n == 0)
        return;
    std::string r = openBounded(EMR_POLYPOLYLINE, segments, 2 * n);
    put32(r, static_cast<std::uint32_t>(n));
    put32(r, static_cast<std::uint32_t>(2 * n));
    for (std::size_t i = 0; i < n; ++i)
        put32(r, 2);
    for (std::size_t i = 0; i < 4 * n; ++i)
        putI32(r, unit(segments[i]));
    append(r);
}

void EmfWriter::rectangle(double x, double y, double width, double height) {
    grow(x, y, x + width, y + height);
    std::string r = open(EMR_RECTANGLE);
    putI32(r, unit(x));
    putI32(r, unit(y));
    putI32(r, unit(x + width));
    putI32(r, unit(y + height));
    append(r);
}

void EmfWriter::polygon(const std::vector<double>& points) {
    const std::size_t n = points.size() / 2;
    if (n < 3)
        return;
    std::string r = openBounded(EMR_POLYPOLYGON, points, n);
    put32(r, 1);
    put32(r, static_cast<std::uint32_t>(n));
    put32(r, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < 2 * n; ++i)
        putI32(r, unit(points[i]));
    append(r);
}

void EmfWriter::ellipse(double x, double y, double width, double height) {
    grow(x, y, x + width, y + height);
    std::string r = open(EMR_ELLIPSE);
    putI32(r, unit(x));
    putI32(r, unit(y));
    putI32(r, unit(x + width));
    putI32(r, unit(y + height));
    append(r);
}

void EmfWriter::text(double x, double y, std::string_view utf8, const std::vector<double>& advances) {
    std::vector<std::size_t> starts;
    const std::u16string units = utf16(utf8, starts);
    if (units.empty())
        return;
    // Each unit's advance: a character's own on its first unit, none on the second of a pair; the
    // advances are rounded where they add up, so that the text's end stays where it was measured.
    std::vector<std::int32_t> dx(units.size(), 0);
    double at = 0;
    std::int32_t placed = 0;
    for (std::size_t c = 0; c < starts.size(); ++c) {
        at += c < advances.size() ? advances[c] : 0;
        const std::int32_t end = unit(at);
        dx[starts[c]] = end - placed;
        placed = end;
    }
    grow(x, y - m_fontSize, x + at, y + m_fontSize / 4);
    std::string r = open(EMR_EXTTEXTOUTW);
    const std::int32_t left = unit(x);
    const std::int32_t base = unit(y);
    // rclBounds: ignored by readers that lay the text out themselves; the text's run along its base.
    putI32(r, left);
    putI32(r, base);
    putI32(r, left + placed);
    putI32(r, base);
    put32(r, 1);      // GM_COMPATIBLE
    putFloat(r, 0.f); // x and y scales: unused in this mode
    putFloat(r, 0.f);
    putI32(r, left); // reference point
    putI32(r, base);
    put32(r, static_cast<std::uint32_t>(units.size()));
    const std::uint32_t stringAt = 76;
    const std::uint32_t stringBytes = static_cast<std::uint32_t>((2 * units.size() + 3) / 4 * 4);
    put32(r, stringAt);
    put32(r, 0x00000100); // ETO_NO_RECT: no clipping or opaque rectangle
    for (int k = 0; k < 4; ++k)
        putI32(r, 0);
    put32(r, stringAt + stringBytes); // the advances
    for (char16_t u : units)
        put16(r, static_cast<std::uint16_t>(u));
    while (r.size() % 4)
        r += '\0';
    for (std::int32_t d : dx)
        putI32(r, d);
    append(r);
}

std::string EmfWriter::finish() {
    if (m_font) {
        select(kSystemFont);
        remove(m_font);
        m_font = 0;
    }
    noPen();
    noBrush();
    std::string eof = open(EMR_EOF);
    put32(eof, 0);  // no palette
    put32(eof, 16); // where it would be
    put32(eof, 20); // the record's size, again
    append(eof);

    if (m_bounds[0] > m_bounds[2]) {
        m_bounds[0] = m_bounds[1] = 0;
        m_bounds[2] = m_bounds[3] = 0;
    }
    std::string header = open(EMR_HEADER);
    for (std::int32_t b : m_bounds)
        putI32(header, b);
    // The frame, 0.01 mm: the picture's size on paper.
    putI32(header, 0);
    putI32(header, 0);
    putI32(header, static_cast<std::int32_t>(std::lround(m_width * kMillimetresPerPoint * 100)));
    putI32(header, static_cast<std::int32_t>(std::lround(m_height * kMillimetresPerPoint * 100)));
    put32(header, 0x464D4520); // " EMF"
    put32(header, 0x00010000);
    const std::size_t headerSize = 108;
    put32(header, static_cast<std::uint32_t>(headerSize + m_body.size()));
    put32(header, m_records + 1);
    put16(header, 4); // handles: the table's slot 0 and the pen, brush and font
    put16(header, 0);
    put32(header, 0); // no description
    put32(header, 0);
    put32(header, 0); // no palette
    putI32(header, kDeviceWidth);
    putI32(header, kDeviceHeight);
    putI32(header, 210);
    putI32(header, 297);
    put32(header, 0); // no pixel format
    put32(header, 0);
    put32(header, 0); // not OpenGL
    putI32(header, 210000);
    putI32(header, 297000);
    close(header);
    return header + m_body;
}

} // namespace velkor
