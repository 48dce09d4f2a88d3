#pragma once

// One drawing of a laid-out schematic for every output: SVG, PDF and PNG files, an EMF for a document
// and an ARGB image for a window, all drawn by cairo with the same font the layout was measured with.

#include "network/SchematicLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// The font of the schematic's texts.
inline constexpr const char* kSchematicFont = "DejaVu Sans";

// Measures texts in the schematic's font exactly as the drawing will set them (advances without hinting,
// the font's line height). Cheap after the first texts: the advances of each character are kept.
MeasureText schematicTextMeasure();

// The file formats of a drawing.
enum class DrawingFormat { Svg, Pdf, Png };

// The format a file name asks for by its extension (.svg, .pdf, .png, in any case); nothing otherwise.
std::optional<DrawingFormat> drawingFormatOf(const std::string& fileName);

// Writes the scene to the file in the format: SVG and PDF at its size in points, PNG at `pngDpi`
// (lowered when the picture would exceed what one image can hold). The SVG carries its labels as SVG text
// in the font the layout measured, so the picture can be searched and its labels read back; PDF, PNG and
// the image draw them as glyphs.
// Throws VelkorError when the file cannot be written.
void writeDrawing(const SchematicScene& scene, DrawingFormat format, const std::string& fileName,
                  double pngDpi = 144);

// The scenes as the pages of one PDF document, each page of its scene's size.
std::string drawingPdf(const std::vector<SchematicScene>& pages);

// Writes the pages of a drawing: a PDF of as many pages to the file, or a PNG at `pngDpi` for each page,
// named after the file with the page's number when there are several ("схема.png": "схема-1.png",
// "схема-2.png", ...). Returns
// the files written. Throws VelkorError for SVG (one picture only) or a file that cannot be written.
std::vector<std::string> writeDrawingPages(const std::vector<SchematicScene>& pages, DrawingFormat format,
                                           const std::string& fileName, double pngDpi = 144);

// The SVG document of the scene, with its text layer (as writeDrawing writes it).
std::string drawingSvg(const SchematicScene& scene);

// The PNG image of the scene at the resolution, as the bytes of a .png file: smoothed grey, or colour
// when something is highlighted; it states its resolution.
std::string drawingPng(const SchematicScene& scene, double dpi);

// The scene as an Enhanced Metafile (EMF) at its size in points: the vector picture of a Word document,
// which Word and LibreOffice print at the printer's own resolution.
std::string drawingEmf(const SchematicScene& scene);

// The scene as 32-bit ARGB pixels (premultiplied, native-endian 0xAARRGGBB words, as cairo and QImage's
// Format_ARGB32_Premultiplied hold them), `scale` pixels per point.
struct ArgbImage {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row
    std::vector<unsigned char> pixels;
};
// The part `region` (points) of the scene as ARGB pixels at `scale` pixels per point: what a window shows
// of a large picture, drawn from the things that reach into it only.
ArgbImage drawingRegion(const SchematicScene& scene, double scale, const SchematicRect& region);

} // namespace velkor
