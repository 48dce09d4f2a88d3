#pragma once

// An Enhanced Metafile (EMF), the vector picture Word has always shown and LibreOffice reads as its own:
// lines, filled shapes and texts, each character placed where the layout measured it, so that a reader
// without the drawing's font keeps the labels where they were laid out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

class EmfWriter final {
public:
    // A picture of `width` x `height` points; coordinates are points from its top left corner.
    EmfWriter(double width, double height);

    // Colours are 0xRRGGBB.
    void setPen(std::uint32_t colour, double width); // square ends
    void setBrush(std::uint32_t colour);
    void noPen();
    void noBrush();
    // The font of the texts: family, em size in points, bold or not; their colour.
    void setFont(std::string_view family, double size, bool bold);
    void setTextColour(std::uint32_t colour);

    // Straight segments (x1, y1, x2, y2 each) drawn with the pen, in one record.
    void lines(const std::vector<double>& segments);
    void rectangle(double x, double y, double width, double height);
    // A closed polygon of (x, y) points, filled with the brush and outlined with the pen.
    void polygon(const std::vector<double>& points);
    void ellipse(double x, double y, double width, double height);
    // A text (UTF-8) whose baseline starts at (x, y); `advances` holds each character's advance in
    // points, in the order of the characters.
    void text(double x, double y, std::string_view utf8, const std::vector<double>& advances);

    // The finished file.
    std::string finish();

private:
    std::int32_t unit(double points) const;
    void select(std::uint32_t handle);
    void remove(std::uint32_t handle);
    void append(std::string record);
    void grow(double x1, double y1, double x2, double y2);
    std::string openBounded(std::uint32_t type, const std::vector<double>& xy, std::size_t points);

    double m_width;
    double m_height;
    std::string m_body;
    std::uint32_t m_records = 0;
    std::uint32_t m_pen = 0;   // the handle of the pen made, 0 for none
    std::uint32_t m_brush = 0; // the handle of the brush made
    std::uint32_t m_font = 0;
    double m_fontSize = 0;
    std::int32_t m_bounds[4]; // the inked extent, logical units
};

} // namespace velkor
