#include "drawing/SchematicDrawing.h"

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>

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
    const ArgbImage image = drawingImage(handScene(), 2);
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(pixel(image, 2, 2), 0xFFFFFFFFu);        // white paper
    const std::uint32_t line = pixel(image, 300, 100); // the highlighted line: red
    EXPECT_GT((line >> 16) & 0xFF, 0xB0u);
    EXPECT_LT((line >> 8) & 0xFF, 0x40u);
    EXPECT_EQ(pixel(image, 100, 125) & 0xFFFFFFu, 0u); // inside the nozzle: black
    EXPECT_EQ(pixel(image, 200, 160) & 0xFFFFFFu, 0u); // the dot's centre: black
    // Limited to a number of pixels, the same picture comes out smaller.
    const ArgbImage small = drawingImage(handScene(), 2, 5000);
    EXPECT_LE(small.width * small.height, 5000 + 500);
    EXPECT_NEAR(maxImageScale(handScene()), std::sqrt(120e6 / (200 * 100)), 1e-6); // the pixel budget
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
