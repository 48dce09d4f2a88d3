#include "drawing/PngEncoder.h"

#include "core/Errors.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velkor {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr int kFilterUp = 2;
// Deflate's output is gathered in chunks of this size and written as IDAT chunks of the same size.
constexpr std::size_t kChunk = 1 << 18;

void putU32(std::string& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.append(b, 4);
}

void putChunk(std::string& out, const char* type, const unsigned char* data, std::size_t size) {
    putU32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), size);
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(size + 4));
    putU32(out, static_cast<std::uint32_t>(crc));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
    putChunk(out, type, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

} // namespace

std::size_t pngRowBytes(PngPixels pixels, int width) {
    const auto w = static_cast<std::size_t>(width);
    return pixels == PngPixels::Rgb ? 3 * w : w;
}

std::string encodePng(int width, int height, PngPixels pixels, double dpi,
                      const std::function<bool(int y, unsigned char* out)>& row) {
    if (width <= 0 || height <= 0)
        throw VelkorError("Рисунок PNG без точек.");
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header += '\x08';                                              // bit depth
    header += static_cast<char>(pixels == PngPixels::Rgb ? 2 : 0); // colour type: RGB or grey
    header.append(3, '\0');                                        // deflate, adaptive filters, no interlace
    putChunk(out, "IHDR", header);
    std::string phys;
    const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / kMetresPerInch));
    putU32(phys, perMetre);
    putU32(phys, perMetre);
    phys += '\1'; // the unit is the metre
    putChunk(out, "pHYs", phys);

    z_stream z{};
    // The fastest level with runs only: a drawing's rows are paper with a few strokes, and the Up
    // filter turns the rows a stroke runs straight down through into zeros. Raw deflate with the zlib
    // wrapping written here: the checksum of a row the same as the one above is known beforehand.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
        throw VelkorError("Не удалось сжать рисунок PNG.");
    const std::size_t rowBytes = pngRowBytes(pixels, width);
    std::vector<unsigned char> previous(rowBytes, 0); // the first row's Up against zeros is None
    std::vector<unsigned char> current(rowBytes);
    std::vector<unsigned char> filtered(rowBytes + 1);
    std::vector<unsigned char> repeated(rowBytes + 1, 0); // a row the same as the one above, filtered
    filtered[0] = repeated[0] = kFilterUp;
    const uLong repeatedSum = adler32(1, repeated.data(), static_cast<uInt>(repeated.size()));
    uLong sum = adler32(0, nullptr, 0);
    std::vector<unsigned char> buffer(kChunk);
    const unsigned char zlibHeader[2] = {0x78, 0x01}; // deflate, 32 KiB window, fastest
    putChunk(out, "IDAT", zlibHeader, 2);
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    auto drain = [&](bool all) {
        if (z.avail_out == 0 || (all && z.avail_out < buffer.size())) {
            putChunk(out, "IDAT", buffer.data(), buffer.size() - z.avail_out);
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
        }
    };
    auto fail = [&z] {
        deflateEnd(&z);
        throw VelkorError("Не удалось сжать рисунок PNG.");
    };
    for (int y = 0; y < height; ++y) {
        // Up against the row above: paper under paper and a stroke straight down give zeros, and a row
        // the same as the one above is all zeros.
        const unsigned char* in = repeated.data();
        if (y == 0 || row(y, current.data())) {
            if (y == 0)
                row(y, current.data());
            for (std::size_t i = 0; i < rowBytes; ++i)
                filtered[i + 1] = static_cast<unsigned char>(current[i] - previous[i]);
            current.swap(previous);
            in = filtered.data();
            sum = adler32(sum, in, static_cast<uInt>(filtered.size()));
        } else {
            sum = adler32_combine(sum, repeatedSum, static_cast<z_off_t>(repeated.size()));
        }
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(filtered.size());
        while (z.avail_in > 0) {
            if (deflate(&z, Z_NO_FLUSH) != Z_OK)
                fail();
            drain(false);
        }
    }
    for (;;) {
        const int status = deflate(&z, Z_FINISH);
        drain(status == Z_STREAM_END);
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK && status != Z_BUF_ERROR)
            fail();
    }
    deflateEnd(&z);
    std::string checksum;
    putU32(checksum, static_cast<std::uint32_t>(sum));
    putChunk(out, "IDAT", checksum);
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace velkor
