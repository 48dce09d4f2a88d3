#include "drawing/SchematicDrawing.h"

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <zlib.h>

namespace velkor {
namespace {

// A scene by hand: a frame with a text, a highlighted line, a nozzle and a dot.
SchematicScene handScene() {
    SchematicScene s;
    s.width = 200;
    s.height = 100;
    s.frames.push_back({{10, 10, 80, 20}, false});
    s.texts.push_back({"Батарея <1> & \"2\"", 14, 14, 8, false, false});
    s.texts.push_back({"№7", 120, 14, 8, true, true});
    s.lines.push_back({150, 0, 150, 100, true});
    s.nozzles.push_back({50, 60, 10, false});
    s.dots.push_back({100, 80, 3, false});
    return s;
}

std::uint32_t pixel(const ArgbImage& image, int x, int y) {
    std::uint32_t p;
    std::memcpy(&p, image.pixels.data() + static_cast<std::size_t>(y) * image.stride + x * 4, 4);
    return p;
}

TEST(SchematicDrawing, TextsAreMeasuredAsTheyAreSetAndGrowWithTheirSize) {
    const MeasureText measure = schematicTextMeasure();
    const TextExtent a = measure("Зона 1", 8, false);
    const TextExtent b = measure("Зона 1", 16, false);
    const TextExtent bold = measure("Зона 1", 8, true);
    EXPECT_GT(a.width, 15);
    EXPECT_LT(a.width, 40);
    EXPECT_NEAR(b.width, 2 * a.width, 1e-9);
    EXPECT_NEAR(b.height, 2 * a.height, 1e-9);
    EXPECT_GT(bold.width, a.width);
    // A text is as wide as its characters one after the other (no kerning in the drawing either).
    EXPECT_NEAR(measure("ЗонаЗона", 8, false).width, 2 * measure("Зона", 8, false).width, 1e-9);
    EXPECT_EQ(measure("", 8, false).width, 0);
}

TEST(SchematicDrawing, TheImageHoldsTheInkWhereTheSceneHasIt) {
    const ArgbImage image = drawingRegion(handScene(), 2, {0, 0, 200, 100});
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(pixel(image, 2, 2), 0xFFFFFFFFu);        // white paper
    const std::uint32_t line = pixel(image, 300, 100); // the highlighted line: red
    EXPECT_GT((line >> 16) & 0xFF, 0xB0u);
    EXPECT_LT((line >> 8) & 0xFF, 0x40u);
    EXPECT_EQ(pixel(image, 100, 125) & 0xFFFFFFu, 0u); // inside the nozzle: black
    EXPECT_EQ(pixel(image, 200, 160) & 0xFFFFFFu, 0u); // the dot's centre: black
}

// A window shows a part of a large picture: the part drawn alone is the same pixels as the whole.
TEST(SchematicDrawing, APartIsDrawnAsTheWholeHasIt) {
    const ArgbImage whole = drawingRegion(handScene(), 4, {0, 0, 200, 100});
    for (const SchematicRect part : {SchematicRect{140, 40, 20, 30}, SchematicRect{40, 50, 25, 25},
                                     SchematicRect{95, 75, 10, 10}, SchematicRect{0, 0, 50, 20}}) {
        const ArgbImage image = drawingRegion(handScene(), 4, part);
        ASSERT_EQ(image.width, static_cast<int>(part.width * 4));
        ASSERT_EQ(image.height, static_cast<int>(part.height * 4));
        int differ = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                differ += pixel(image, x, y) !=
                          pixel(whole, x + static_cast<int>(part.x * 4), y + static_cast<int>(part.y * 4));
        EXPECT_EQ(differ, 0) << part.x << "," << part.y;
    }
}

TEST(SchematicDrawing, ThePngHasTheResolutionAskedFor) {
    const std::string png = drawingPng(handScene(), 300);
    ASSERT_GT(png.size(), 24u);
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), 834u); // 200 pt at 300 dpi, rounded up
    EXPECT_EQ(word(20), 417u);
}

// The pixels of a PNG file of 8-bit grey or RGB, without interlacing, as rows of bytes; its resolution.
struct DecodedPng {
    int width = 0;
    int height = 0;
    int channels = 0;
    double dpi = 0;
    std::vector<unsigned char> pixels;
    unsigned char at(int x, int y, int c = 0) const {
        return pixels[(static_cast<std::size_t>(y) * width + x) * channels + c];
    }
};

DecodedPng decodePng(const std::string& png) {
    DecodedPng d;
    auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(
            static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
            static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
    };
    std::string data;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t size = word(at);
        const std::string type = png.substr(at + 4, 4);
        const std::string body = png.substr(at + 8, size);
        EXPECT_EQ(word(at + 8 + size),
                  crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + at + 4), size + 4))
            << type;
        if (type == "IHDR") {
            d.width = static_cast<int>(word(at + 8));
            d.height = static_cast<int>(word(at + 12));
            EXPECT_EQ(body[8], 8); // bit depth
            d.channels = body[9] == 2 ? 3 : 1;
        } else if (type == "pHYs") {
            d.dpi = word(at + 8) * 0.0254;
            EXPECT_EQ(body[8], 1);
        } else if (type == "IDAT") {
            data += body;
        }
        at += 12 + size;
    }
    const std::size_t row = static_cast<std::size_t>(d.width) * d.channels;
    std::vector<unsigned char> raw((row + 1) * d.height);
    uLongf n = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &n, reinterpret_cast<const Bytef*>(data.data()), data.size()), Z_OK);
    EXPECT_EQ(n, raw.size());
    d.pixels.resize(row * d.height);
    for (int y = 0; y < d.height; ++y) {
        const unsigned char filter = raw[y * (row + 1)];
        EXPECT_TRUE(filter == 0 || filter == 2) << "row " << y; // None or Up
        for (std::size_t i = 0; i < row; ++i) {
            const unsigned char above = y > 0 && filter == 2 ? d.pixels[(y - 1) * row + i] : 0;
            d.pixels[y * row + i] = static_cast<unsigned char>(raw[y * (row + 1) + 1 + i] + above);
        }
    }
    return d;
}

// The PNG holds the drawing's pixels: grey when all is ink, colour with a highlight, its resolution
// stated; a reader that checks every checksum takes it.
TEST(SchematicDrawing, ThePngIsTheDrawingInGreyOrInColour) {
    SchematicScene grey = handScene();
    for (auto& t : grey.texts)
        t.highlighted = false;
    for (auto& l : grey.lines)
        l.highlighted = false;
    const DecodedPng g = decodePng(drawingPng(grey, 144));
    ASSERT_EQ(g.channels, 1);
    ASSERT_EQ(g.width, 400);
    ASSERT_EQ(g.height, 200);
    EXPECT_NEAR(g.dpi, 144, 0.01);
    const ArgbImage image = drawingRegion(grey, 2, {0, 0, 200, 100});
    int differ = 0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            differ +=
                std::abs(static_cast<int>(g.at(x, y)) - static_cast<int>(pixel(image, x, y) & 0xFF)) > 1;
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(g.at(2, 2), 255);    // paper
    EXPECT_EQ(g.at(100, 125), 0);  // inside the nozzle
    EXPECT_LT(g.at(300, 100), 40); // the line, now in ink (0.9 pt: 1.8 pixels, smoothed)

    const DecodedPng c = decodePng(drawingPng(handScene(), 144));
    ASSERT_EQ(c.channels, 3);
    EXPECT_GT(c.at(300, 100, 0), 0xB0); // the highlighted line: red
    EXPECT_LT(c.at(300, 100, 1), 0x40);
    EXPECT_EQ(c.at(2, 2, 1), 255);
    EXPECT_EQ(c.at(100, 125, 0), 0);
}

// The EMF: a header that counts its bytes and records, records that fill the file, and every label a
// text whose characters are placed at the advances the layout measured, so that it ends where measured.
TEST(SchematicDrawing, TheEmfPlacesEveryLabelAsMeasured) {
    const SchematicScene scene = handScene();
    const std::string emf = drawingEmf(scene);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 4; k-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(emf.at(at + k));
        return v;
    };
    ASSERT_GE(emf.size(), 108u);
    EXPECT_EQ(u32(0), 1u);
    EXPECT_EQ(u32(40), 0x464D4520u);
    EXPECT_EQ(u32(48), emf.size());
    EXPECT_EQ(static_cast<std::int32_t>(u32(32)), std::lround(200 * 2540 / 72.0)); // the frame, 0.01 mm
    EXPECT_EQ(static_cast<std::int32_t>(u32(36)), std::lround(100 * 2540 / 72.0));
    const MeasureText measure = schematicTextMeasure();
    std::size_t records = 0;
    std::size_t texts = 0;
    std::uint32_t last = 0;
    for (std::size_t at = 0; at < emf.size(); ++records) {
        last = u32(at);
        const std::uint32_t size = u32(at + 4);
        ASSERT_TRUE(size >= 8 && size % 4 == 0 && at + size <= emf.size()) << "record " << records;
        if (last == 84) { // EMR_EXTTEXTOUTW
            const SchematicText& t = scene.texts.at(texts++);
            const std::uint32_t units = u32(at + 44);
            const std::uint32_t dx = u32(at + 72);
            std::int64_t width = 0;
            for (std::uint32_t i = 0; i < units; ++i)
                width += static_cast<std::int32_t>(u32(at + dx + 4 * i));
            EXPECT_EQ(width, std::lround(measure(t.text, t.size, t.bold).width * 20)) << t.text;
            EXPECT_EQ(static_cast<std::int32_t>(u32(at + 36)), std::lround(t.x * 20)) << t.text;
        }
        at += size;
    }
    EXPECT_EQ(u32(52), records);
    EXPECT_EQ(last, 14u); // EMR_EOF
    EXPECT_EQ(texts, scene.texts.size());
}

// The editor draws the chosen section in its theme's selection colour while the sections a design check
// names stay in the fault's red, over the selection when a part is both: so on the screen, in the PNG,
// the SVG and the EMF.
TEST(SchematicDrawing, WarnedPartsAreRedWhateverTheHighlightColour) {
    constexpr std::uint32_t kSelection = 0x2060C0;
    SchematicScene s;
    s.width = 200;
    s.height = 100;
    s.highlightColour = kSelection;
    struct Part {
        double x;
        bool highlighted;
        bool warned;
        std::uint32_t colour;
        const char* text;
    };
    const Part parts[] = {{40, false, false, 0x000000, "обычный"},
                          {90, true, false, kSelection, "выбран"},
                          {140, false, true, kFaultColour, "замечание"},
                          {180, true, true, kFaultColour, "оба"}};
    for (const Part& p : parts) {
        SchematicLine line{p.x, 0, p.x, 100, p.highlighted};
        line.warned = p.warned;
        s.lines.push_back(line);
        SchematicText text{p.text, p.x - 30, 10 + p.x / 4, 8, false, p.highlighted};
        text.warned = p.warned;
        s.texts.push_back(text);
    }
    // Within the smoothing of a thin line's edges (0.9 pt is 1.8 pixels here).
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40)
                return false;
        return true;
    };
    const ArgbImage screen = drawingRegion(s, 2, {0, 0, 200, 100});
    const DecodedPng png = decodePng(drawingPng(s, 144));
    ASSERT_EQ(png.channels, 3);
    for (const Part& p : parts) {
        SCOPED_TRACE(p.text);
        const int x = static_cast<int>(p.x * 2);
        EXPECT_TRUE(near(pixel(screen, x, 190) & 0xFFFFFF, p.colour)) << std::hex << pixel(screen, x, 190);
        const std::uint32_t inPng = static_cast<std::uint32_t>(png.at(x, 190, 0)) << 16 |
                                    static_cast<std::uint32_t>(png.at(x, 190, 1)) << 8 | png.at(x, 190, 2);
        EXPECT_TRUE(near(inPng, p.colour)) << std::hex << inPng;
    }

    pugi::xml_document svg;
    const std::string svgBytes = drawingSvg(s);
    ASSERT_TRUE(svg.load_string(svgBytes.c_str()));
    for (const Part& p : parts) {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%06x", static_cast<unsigned>(p.colour));
        const auto text = svg.select_node(("//text[text()='" + std::string(p.text) + "']").c_str());
        ASSERT_TRUE(text) << p.text;
        EXPECT_STREQ(text.node().attribute("fill").value(), fill) << p.text;
    }
    EXPECT_NE(svgBytes.find("rgb(85%,5%,5%)"), std::string::npos); // the warned lines, as cairo writes red

    // The EMF sets each text's colour before it: a COLORREF, 0x00BBGGRR.
    const std::string emf = drawingEmf(s);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 4; k-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(emf.at(at + k));
        return v;
    };
    std::uint32_t textColour = 0;
    std::map<std::int32_t, std::uint32_t> colourAt; // a text's x (1/20 pt) → its colour, 0xRRGGBB
    for (std::size_t at = 0; at < emf.size(); at += u32(at + 4)) {
        if (u32(at) == 24) { // EMR_SETTEXTCOLOR
            const std::uint32_t ref = u32(at + 8);
            textColour = (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
        } else if (u32(at) == 84) { // EMR_EXTTEXTOUTW
            colourAt[static_cast<std::int32_t>(u32(at + 36))] = textColour;
        }
        ASSERT_GE(u32(at + 4), 8u);
    }
    ASSERT_EQ(colourAt.size(), std::size(parts));
    for (const Part& p : parts)
        EXPECT_EQ(colourAt[static_cast<std::int32_t>(std::lround((p.x - 30) * 20))], p.colour) << p.text;
}

TEST(SchematicDrawing, TheSvgIsXmlWithItsTextsReadable) {
    test::TempDir dir;
    writeDrawing(handScene(), DrawingFormat::Svg, (dir / "a.svg").string());
    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_file((dir / "a.svg").c_str()));
    EXPECT_STREQ(svg.document_element().attribute("width").value(), "200pt");
    std::vector<std::string> texts;
    for (const auto& n : svg.select_nodes("//text"))
        texts.push_back(n.node().text().get());
    EXPECT_EQ(texts, (std::vector<std::string>{"Батарея <1> & \"2\"", "№7"}));
    const auto bold = svg.select_node("//text[@font-weight='bold']");
    ASSERT_TRUE(bold);
    EXPECT_STREQ(bold.node().text().get(), "№7");
    // The labels are visible text in the ink colour, not glyph shapes as well.
    EXPECT_STREQ(svg.select_node("//text").node().attribute("fill").value(), "#000000");
    EXPECT_FALSE(svg.select_node("//*[local-name()='symbol']"));
}

TEST(SchematicDrawing, FormatsByExtensionAndFilesThatCannotBeWritten) {
    EXPECT_EQ(drawingFormatOf("a.SVG"), DrawingFormat::Svg);
    EXPECT_EQ(drawingFormatOf("dir.v1/a.pdf"), DrawingFormat::Pdf);
    EXPECT_EQ(drawingFormatOf("a.png"), DrawingFormat::Png);
    EXPECT_EQ(drawingFormatOf("a.jpg"), std::nullopt);
    EXPECT_EQ(drawingFormatOf("svg"), std::nullopt);
    test::TempDir dir;
    writeDrawing(handScene(), DrawingFormat::Pdf, (dir / "a.pdf").string());
    EXPECT_EQ(readWholeFile(dir / "a.pdf").value().substr(0, 5), "%PDF-");
    EXPECT_THROW(writeDrawing(handScene(), DrawingFormat::Png, (dir / "no" / "a.png").string()), VelkorError);
}

} // namespace
} // namespace velkor
