// Inline pictures of the Word layer, read back by python-docx.
#include "reports/WordAutomation.h"

#include "DocxReader.h"
#include "TestSupport.h"
#include "core/Errors.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "drawing/SchematicDrawing.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

using nlohmann::json;

// Runs the script through a shell and parses everything it prints as JSON. Since 2>&1 merges
// stderr into that output, a Python traceback ends up in the failure message, but a stray warning
// would also break the parse.
json readPictures(const std::filesystem::path& file) {
    const std::string command = "/usr/bin/python3 '" VELKOR_DOCX_PICTURES "' '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. After a failed run the parse below still happens and may throw.
    EXPECT_EQ(::pclose(pipe), 0) << out;
    return json::parse(out).at("pictures");
}

// A small PNG of 150 x 60 pixels.
std::string png() {
    SchematicScene scene;
    scene.width = 150;
    scene.height = 60;
    scene.lines.push_back({0, 0, 150, 60, false});
    // At 72 dots per inch one scene unit becomes one pixel, so the 150 x 60 scene gives the 150 x
    // 60 pixels checked after reading back.
    return drawingPng(scene, 72);
}

TEST(WordPicture, APictureStandsInItsParagraphBetweenTheTexts) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "a.png", png()));
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    WordRange range = doc.Range();
    range.Font().Name("Times New Roman");
    range.InsertAfter("Перед\n");
    // The text ended with a line break, so the collapsed end lies in a new, empty paragraph, and
    // the picture gets that paragraph to itself.
    WordRange end = doc.Range();
    end.Collapse(word::wdCollapseEnd);
    WordInlineShapes shapes = end.InlineShapes();
    WordInlineShape picture = shapes.AddPicture((dir / "a.png").string());
    // A new picture shows its pixels at 96 per inch.
    EXPECT_DOUBLE_EQ(picture.Width(), 150 * 72.0 / 96);
    EXPECT_DOUBLE_EQ(picture.Height(), 60 * 72.0 / 96);
    // Differs from the default 112.5 x 45 points, so reading back 300 x 120 proves that the set
    // size was saved, while the pixels stay 150 x 60.
    picture.Width(300);
    picture.Height(120);
    doc.Range().InsertAfter("\nПосле");
    EXPECT_EQ(shapes.Count(), 1);
    // The picture adds no character to the text: its paragraph shows up as the empty stretch
    // between the two line breaks.
    EXPECT_EQ(doc.Range().Text(), "Перед\n\nПосле");
    doc.SaveAs((dir / "pic").string());

    const json pictures = readPictures(dir / "pic.docx");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(pictures[0].at("width").get<double>(), 300);
    EXPECT_DOUBLE_EQ(pictures[0].at("height").get<double>(), 120);
    EXPECT_EQ(pictures[0].at("pixels"), json::array({150, 60}));
    EXPECT_EQ(pictures[0].at("heading"), "Перед");
    // The text around it is as it was.
    const json body = test::bodyOf(test::readDocx(dir / "pic.docx"));
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0].at("text"), "Перед");
    EXPECT_EQ(body[1].at("text"), "");
    EXPECT_EQ(body[2].at("text"), "После");
}

// An EMF is shown at the size of its frame; a document may hold PNG and EMF pictures side by side.
TEST(WordPicture, AnEmfIsShownAtItsFrameBesideAPng) {
    test::TempDir dir;
    SchematicScene scene;
    scene.width = 150;
    scene.height = 60;
    scene.lines.push_back({0, 0, 150, 60, false});
    scene.texts.push_back({"Участок №1", 10, 10, 8, true, false});
    ASSERT_TRUE(writeFileAtomically(dir / "a.emf", drawingEmf(scene)));
    ASSERT_TRUE(writeFileAtomically(dir / "a.png", png()));
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    WordRange end = doc.Range();
    end.Collapse(word::wdCollapseEnd);
    WordInlineShape vector = end.InlineShapes().AddPicture((dir / "a.emf").string());
    // One scene unit is one point here, unlike the PNG at 96 per inch. An EMF frame counts
    // hundredths of a millimetre: 150 points are 5291.67 units, and 5292 reads back as 150.009,
    // hence the tolerance.
    EXPECT_NEAR(vector.Width(), 150, 0.01);
    EXPECT_NEAR(vector.Height(), 60, 0.01);
    doc.Range().InsertAfter("\nДалее\n");
    // Taken again after the insertion, so that the PNG lands behind the new text.
    end = doc.Range();
    end.Collapse(word::wdCollapseEnd);
    end.InlineShapes().AddPicture((dir / "a.png").string());
    doc.SaveAs((dir / "both").string());

    const json pictures = readPictures(dir / "both.docx");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].at("contentType"), "image/x-emf");
    EXPECT_NEAR(pictures[0].at("width").get<double>(), 150, 0.01);
    EXPECT_NEAR(pictures[0].at("frame")[0].get<double>(), 150, 0.01);
    EXPECT_NEAR(pictures[0].at("frame")[1].get<double>(), 60, 0.01);
    EXPECT_EQ(pictures[0].at("texts"), json::array({"Участок №1"}));
    EXPECT_EQ(pictures[1].at("contentType"), "image/png");
    EXPECT_EQ(pictures[1].at("pixels"), json::array({150, 60}));
    EXPECT_EQ(pictures[1].at("heading"), "Далее");
}

TEST(WordPicture, WhatCannotBeAPictureIsRefused) {
    test::TempDir dir;
    // The extension says PNG but the bytes begin like a GIF, so the refusal must come from the
    // content.
    ASSERT_TRUE(writeFileAtomically(dir / "not.png", "GIF89a........................"));
    ASSERT_TRUE(writeFileAtomically(dir / "a.png", png()));
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    WordInlineShapes shapes = doc.Range().InlineShapes();
    EXPECT_THROW(shapes.AddPicture((dir / "missing.png").string()), VelkorError);
    EXPECT_THROW(shapes.AddPicture((dir / "not.png").string()), VelkorError);
    // The same file is accepted below without the link flag, so the flag alone causes this
    // refusal.
    EXPECT_THROW(shapes.AddPicture((dir / "a.png").string(), /*linkToFile=*/true), VelkorError);
    // A refused picture must leave nothing behind in the document.
    EXPECT_EQ(shapes.Count(), 0);
    WordInlineShape picture = shapes.AddPicture((dir / "a.png").string());
    EXPECT_THROW(picture.Width(0), VelkorError);
    EXPECT_THROW(picture.Height(-1), VelkorError);
    // A document without pictures is written as before: no media, no picture relationships.
    WordDocument plain = app.Documents().Add();
    plain.Range().InsertAfter("Текст");
    plain.SaveAs((dir / "plain").string());
    EXPECT_TRUE(readPictures(dir / "plain.docx").empty());
}

} // namespace
} // namespace velkor
