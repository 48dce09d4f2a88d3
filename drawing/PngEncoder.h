#pragma once

// A PNG file written straight from rows of pixels with zlib: quick for line drawings, which are mostly
// paper, where a general encoder spends its time searching for matches a run of paper does not need.

#include <functional>
#include <string>

namespace velkor {

// What one pixel of the file holds.
enum class PngPixels {
    Grey, // one byte: 0 black to 255 white
    Rgb,  // three bytes: red, green, blue
};

// The bytes of a row of that kind of `width` pixels.
std::size_t pngRowBytes(PngPixels pixels, int width);

// The PNG file of `width` x `height` pixels; `row(y, out)` fills row y (pngRowBytes bytes), or returns
// false, leaving `out` as it is, when row y is the same as the row above it (most rows of a drawing).
// The file states `dpi` as its resolution, so that a reader shows it at its size on paper.
std::string encodePng(int width, int height, PngPixels pixels, double dpi,
                      const std::function<bool(int y, unsigned char* out)>& row);

} // namespace velkor
