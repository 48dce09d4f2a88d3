/*
 * Builds documents through the WordApplication, WordDocument, WordRange and WordTable objects and
 * checks both what the live ranges report and what ends up in the saved file. The usual path is to
 * add a document, insert text or tables through ranges, save into a temporary folder and read the
 * result back as JSON, whose body is a list of paragraphs and tables. Each test makes its own
 * application and recording user interface, so no state passes between tests. Ranges and documents
 * work until Close, and the application until Quit; calls made after that are expected to fail
 * with a message.
 */
#include "reports/WordAutomation.h"

#include "DocxReader.h"
#include "TestSupport.h"
#include "core/Errors.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <zip.h>

namespace velkor {
namespace {

using nlohmann::json;
using test::TempDir;
using ::testing::HasSubstr;

// Takes an array of paragraph objects, such as a body without tables or the contents of one cell.
// The lookup throws on an item that has no "text" key.
std::vector<std::string> paragraphTexts(const json& paragraphs) {
    std::vector<std::string> out;
    for (const auto& p : paragraphs)
        out.push_back(p.at("text").get<std::string>());
    return out;
}

// Returns the message of a VelkorError so that it can be compared like any string. If the call
// succeeds, the fixed text comes back and the comparison fails; an exception of another type
// passes through and fails the test.
template <typename F> std::string failureOf(F&& f) {
    try {
        f();
    } catch (const VelkorError& e) {
        return e.what();
    }
    return "no failure";
}

TEST(WordAutomation, TextInsertedOnOneRangeFollowsInOrderAsParagraphsInTheFont) {
    TempDir dir;
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    WordRange range = doc.Range();
    // The font is set while the range is still empty, and the text inserted afterwards must take
    // it. The checks on the saved runs below depend on this order.
    range.Font().Name("Times New Roman");
    // Each line break ends a paragraph, so the double one leaves an empty paragraph. The ampersand
    // and angle brackets must survive being written to XML and read back.
    range.InsertAfter("ЗАГОЛОВОК\n\nТип:\tА & <Б>\n");
    range.InsertAfter("  два пробела\r\nконец");
    // The CR LF pair counts as one break and reads back as a single LF. The two insertions hold
    // four breaks together, which gives the five paragraphs expected in the file.
    EXPECT_EQ(range.Text(), "ЗАГОЛОВОК\n\nТип:\tА & <Б>\n  два пробела\nконец");
    EXPECT_EQ(range.Start(), 0u);
    EXPECT_EQ(range.End(), doc.Range().End());
    doc.SaveAs((dir / "mass").string());
    doc.Close();
    app.Quit();

    ASSERT_TRUE(std::filesystem::exists(dir / "mass.docx"));
    const json body = test::bodyOf(test::readDocx(dir / "mass.docx"));
    EXPECT_THAT(paragraphTexts(body),
                ::testing::ElementsAre("ЗАГОЛОВОК", "", "Тип:\tА & <Б>", "  два пробела", "конец"));
    for (const auto& p : body) {
        // No alignment was set here, so the file must carry none rather than an explicit left.
        EXPECT_TRUE(p.at("align").is_null()) << p.dump();
        for (const auto& r : p.at("runs"))
            EXPECT_EQ(r.at("font"), "Times New Roman") << p.dump();
        // The paragraph mark has a font of its own. It matters for the empty paragraph, which may
        // have no runs for the loop above to check.
        EXPECT_EQ(p.at("markFont"), "Times New Roman") << p.dump();
    }
}

// The document.xml of a saved document.
std::string documentXml(const std::filesystem::path& docx) {
    // An archive that cannot be opened, or one without this entry, gives an empty string; the
    // caller's search for its text then fails.
    int error = 0;
    zip_t* archive = zip_open(docx.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return "";
    std::string xml;
    if (zip_file_t* file = zip_fopen(archive, "word/document.xml", 0)) {
        char buffer[4096];
        // zip_fread returns 0 at the end of the entry and a negative number on an error, and both
        // end the loop.
        for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
            xml.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(file);
    }
    zip_close(archive);
    return xml;
}

// A size set on a range reaches its runs (in half-points) and keeps their font name; text without one
// keeps the default size; a size out of range is refused.
TEST(WordAutomation, ASizeKeepsTheFontNameAndReachesTheRuns) {
    TempDir dir;
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    WordRange plain = doc.Range();
    plain.InsertAfter("обычный\n");
    plain.Font().Name("Times New Roman");
    WordRange fixed = doc.Range();
    // Collapsing to the end leaves an empty range behind "обычный\n", that is, at the start of the
    // second paragraph. The font and size set through it therefore leave the first paragraph
    // alone, and its text is found in body[1].
    fixed.Collapse(word::wdCollapseEnd);
    fixed.InsertAfter("Участок ; Зона\n");
    fixed.Font().Name("Courier New");
    fixed.Font().Size(5.5);
    EXPECT_EQ(fixed.Font().Name(), "Courier New");
    // The refused size comes after the valid one and before the save, so the search for 11 below
    // also shows that the refusal left 5.5 in place.
    EXPECT_EQ(failureOf([&] { fixed.Font().Size(0); }), "Недопустимый размер шрифта: 0.000000.");
    doc.SaveAs((dir / "sized.docx").string());
    doc.Close();
    app.Quit();
    const json body = test::bodyOf(test::readDocx(dir / "sized.docx"));
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body[1].at("runs").at(0).at("font"), "Courier New");
    const std::string xml = documentXml(dir / "sized.docx");
    const std::size_t fixedRun = xml.find("Участок ; Зона");
    ASSERT_NE(fixedRun, std::string::npos) << xml;
    // 5.5 points are 11 half-points. Run properties stand before the run's text, so the search
    // goes backwards from the text. The last check of the test puts the first size after
    // "обычный", so the match lies between the two texts.
    const std::size_t size = xml.rfind("<w:sz w:val=\"11\"/>", fixedRun);
    ASSERT_NE(size, std::string::npos) << xml;
    // The plain paragraph has the default size: no size before its text ends.
    EXPECT_GT(xml.find("<w:sz "), xml.find("обычный")) << xml;
}

// The hydraulic report's way: every block sets the font and the alignment of the whole document, and
// tables are added at the end of the document.
TEST(WordAutomation, TablesAtTheEndWithBordersCellsAndWholeDocumentFormatting) {
    TempDir dir;
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    // Each call takes a fresh range over the whole document. The alignment is set after the
    // insertion so that it covers the new paragraphs as well as the old ones.
    auto block = [&](const std::string& text, int align) {
        WordRange r = doc.Range();
        r.Font().Name("Times New Roman");
        r.InsertAfter(text);
        r.ParagraphFormat().Alignment(align);
    };
    auto table = [&](int rows, int columns, int inside, int outside) {
        WordRange r = doc.Range();
        // Without the collapse the range would cover the whole document, and a table added on a
        // range takes the place of its text.
        r.Collapse(word::wdCollapseEnd);
        WordTable t = r.Tables().Add(r, rows, columns);
        t.Borders().InsideLineStyle(inside);
        t.Borders().OutsideLineStyle(outside);
        return t;
    };
    block("Заголовок\n\n", word::wdAlignParagraphCenter);
    WordTable plain = table(2, 2, word::wdLineStyleNone, word::wdLineStyleNone);
    plain.Cell(1, 1).Range().InsertAfter("Наименование");
    // Each Range() call on a cell covers what the cell already holds, so the two insertions join
    // into "\t\t\tУглекислота" in one paragraph.
    plain.Cell(1, 2).Range().InsertAfter("\t\t\t");
    plain.Cell(1, 2).Range().InsertAfter("Углекислота");
    // A break inside a cell splits the cell's text: an empty paragraph, then "\t\t\t12.5".
    plain.Cell(2, 2).Range().InsertAfter("\n\t\t\t12.5");
    WordTable framed = table(2, 3, word::wdLineStyleSingle, word::wdLineStyleDouble);
    framed.Cell(2, 3).Range().InsertAfter("последняя");
    EXPECT_EQ(doc.Range().Tables().Count(), 2);

    // Before the last block the document is centred throughout; check it by saving a copy.
    doc.SaveAs((dir / "centred.docx").string());
    block("\nИтог\n", word::wdAlignParagraphLeft);
    doc.SaveAs((dir / "left.docx").string());
    doc.Close();
    app.Quit();

    const json centred = test::bodyOf(test::readDocx(dir / "centred.docx"));
    const json left = test::bodyOf(test::readDocx(dir / "left.docx"));
    // "Заголовок", "", table, an empty paragraph that keeps the tables apart, table, the paragraph after
    // it that the first line break of the last block ends, "Итог", the empty last paragraph.
    ASSERT_EQ(left.size(), 8u) << left.dump(1);
    EXPECT_EQ(left[0].at("text"), "Заголовок");
    EXPECT_EQ(left[1].at("text"), "");
    ASSERT_EQ(left[2].at("type"), "table");
    EXPECT_EQ(left[3].at("text"), "");
    ASSERT_EQ(left[4].at("type"), "table") << "two tables at the end must stay two tables";
    EXPECT_EQ(left[5].at("text"), "");
    EXPECT_EQ(left[6].at("text"), "Итог");
    EXPECT_EQ(left[7].at("text"), "");

    const json& t1 = left[2];
    EXPECT_EQ(t1.at("rows"), 2);
    EXPECT_EQ(t1.at("columns"), 2);
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        EXPECT_EQ(t1.at("borders").at(side), "nil") << side;
    EXPECT_THAT(paragraphTexts(t1.at("cells")[0][0]), ::testing::ElementsAre("Наименование"));
    EXPECT_THAT(paragraphTexts(t1.at("cells")[0][1]), ::testing::ElementsAre("\t\t\tУглекислота"));
    // A cell that was given no text still holds one empty paragraph.
    EXPECT_THAT(paragraphTexts(t1.at("cells")[1][0]), ::testing::ElementsAre(""));
    EXPECT_THAT(paragraphTexts(t1.at("cells")[1][1]), ::testing::ElementsAre("", "\t\t\t12.5"));

    const json& t2 = left[4];
    EXPECT_EQ(t2.at("rows"), 2);
    EXPECT_EQ(t2.at("columns"), 3);
    for (const char* side : {"top", "left", "bottom", "right"})
        EXPECT_EQ(t2.at("borders").at(side), "double") << side;
    for (const char* side : {"insideH", "insideV"})
        EXPECT_EQ(t2.at("borders").at(side), "single") << side;
    EXPECT_THAT(paragraphTexts(t2.at("cells")[1][2]), ::testing::ElementsAre("последняя"));

    // Visits the paragraphs of the body and those inside table cells, going through rows, then
    // cells, then paragraphs.
    auto everyParagraph = [](const json& body, const std::function<void(const json&)>& check) {
        for (const auto& item : body) {
            if (item.at("type") == "p")
                check(item);
            else
                for (const auto& row : item.at("cells"))
                    for (const auto& cell : row)
                        for (const auto& p : cell)
                            check(p);
        }
    };
    // The centring ran before either table was added, so this also shows that new cells take the
    // alignment of the place where the table is inserted.
    everyParagraph(centred, [](const json& p) { EXPECT_EQ(p.at("align"), "CENTER") << p.dump(); });
    // The last block ran with both tables present, so its alignment must have replaced the
    // centring inside the cells too.
    everyParagraph(left, [](const json& p) {
        EXPECT_EQ(p.at("align"), "LEFT") << p.dump();
        for (const auto& r : p.at("runs"))
            EXPECT_EQ(r.at("font"), "Times New Roman") << p.dump();
    });
}

TEST(WordAutomation, RangesFollowTheTextAroundThem) {
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    WordRange all = doc.Range();
    all.InsertAfter("abc");
    WordRange head = doc.Range();
    head.Collapse(word::wdCollapseStart);
    head.InsertAfter("X"); // inserted at the start: the first range moves behind it
    EXPECT_EQ(head.Text(), "X");
    EXPECT_EQ(all.Start(), 1u);
    EXPECT_EQ(all.Text(), "abc");
    EXPECT_EQ(doc.Range().Text(), "Xabc");
    all.Collapse(word::wdCollapseEnd);
    // The range started at 1 and held three characters, so its end, where it collapses, is 1 + 3 =
    // 4.
    EXPECT_EQ(all.Start(), 4u);
    all.InsertAfter("\nd");
    EXPECT_EQ(doc.Range().Text(), "Xabc\nd");
    EXPECT_EQ(all.Text(), "\nd");

    // A font set on part of the text applies to that part only.
    WordRange part = doc.Range();
    part.Collapse(word::wdCollapseStart);
    part.InsertAfter("");
    EXPECT_EQ(part.Text(), "");
    head.Font().Name("Arial");
    EXPECT_EQ(head.Font().Name(), "Arial");
    // A range whose text has more than one font reports an empty name: "X" is now in Arial and the
    // rest is not.
    EXPECT_EQ(doc.Range().Font().Name(), "") << "mixed fonts";
    // An alignment that was not set reads as left, although the saved paragraph carries none.
    EXPECT_EQ(doc.Range().ParagraphFormat().Alignment(), word::wdAlignParagraphLeft);
}

TEST(WordAutomation, ATableSplitsItsParagraphAndTextBeforeATableStaysOutsideIt) {
    test::TempDir dir;
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    doc.Range().InsertAfter("a");
    WordRange b = doc.Range();
    b.Collapse(word::wdCollapseEnd);
    b.InsertAfter("b");
    doc.Range().InsertAfter("c\ndef");
    // Text inserted through another range exactly at the end of this one does not extend it.
    EXPECT_EQ(b.Text(), "b");
    // A table in place of "b": the paragraph "abc" is split around it.
    WordTable inner = b.Tables().Add(b, 1, 1);
    inner.Cell(1, 1).Range().InsertAfter("в таблице");

    WordRange whole = doc.Range(); // ends where the next table will start
    WordRange end = doc.Range();
    end.Collapse(word::wdCollapseEnd);
    end.Tables().Add(end, 1, 2);
    whole.InsertAfter("\nперед"); // lands before that table, in a paragraph of its own
    doc.SaveAs((dir / "split").string());

    const json body = test::bodyOf(test::readDocx(dir / "split.docx"));
    std::vector<std::string> outline;
    for (const auto& item : body)
        outline.push_back(item.at("type") == "p" ? item.at("text").get<std::string>() : "[table]");
    EXPECT_THAT(outline, ::testing::ElementsAre("a", "[table]", "c", "def", "перед", "[table]", ""));
    EXPECT_THAT(paragraphTexts(body[1].at("cells")[0][0]), ::testing::ElementsAre("в таблице"));
    // The text of the whole document leaves out what the cells hold. The final break comes from
    // the empty paragraph after the last table.
    EXPECT_EQ(doc.Range().Text(), "a\nc\ndef\nперед\n");
}

TEST(WordAutomation, SaveAsAddsTheExtensionOnlyWhenThereIsNone) {
    TempDir dir;
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    doc.Range().InsertAfter("x");
    doc.SaveAs((dir / "plain").string());
    doc.SaveAs((dir / "report.docx").string());
    doc.SaveAs((dir / "other.txt").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "plain.docx"));
    EXPECT_TRUE(std::filesystem::exists(dir / "report.docx"));
    EXPECT_FALSE(std::filesystem::exists(dir / "report.docx.docx"));
    EXPECT_TRUE(std::filesystem::exists(dir / "other.txt"));
    // The name ends in .txt, but the contents are still a docx archive that the reader can open.
    EXPECT_EQ(test::bodyOf(test::readDocx(dir / "other.txt"))[0].at("text"), "x");

    // The same document gives the same bytes; an existing file is replaced.
    { std::ofstream(dir / "again.docx") << "old contents"; }
    doc.SaveAs((dir / "again.docx").string());
    // The comparison is byte for byte, so anything that varies between saves, such as a time stamp
    // in the archive, would break it.
    const auto a = readWholeFile(dir / "again.docx").value();
    EXPECT_EQ(a, readWholeFile(dir / "report.docx").value());
}

TEST(WordAutomation, FailuresCarryAMessage) {
    TempDir dir;
    RecordingUi ui;
    WordApplication app(ui);
    WordDocument doc = app.Documents().Add();
    WordRange r = doc.Range();
    WordTable t = r.Tables().Add(r, 2, 3);

    // Rows and columns count from 1. The table has 2 rows and 3 columns, so row 3 lies past the
    // end and column 0 before the beginning.
    EXPECT_THAT(failureOf([&] { t.Cell(3, 1); }),
                HasSubstr("строка 3, столбец 1) вне таблицы из 2 строк и 3"));
    EXPECT_THAT(failureOf([&] { t.Cell(1, 0); }), HasSubstr("вне таблицы"));
    EXPECT_THAT(failureOf([&] { t.Borders().InsideLineStyle(5); }), HasSubstr("тип линии"));
    EXPECT_THAT(failureOf([&] { r.ParagraphFormat().Alignment(7); }), HasSubstr("выравнивание"));
    EXPECT_THAT(failureOf([&] { r.Tables().Add(r, 0, 2); }), HasSubstr("размер таблицы"));
    // The byte 0xFF cannot occur anywhere in valid UTF-8.
    EXPECT_THAT(failureOf([&] { r.InsertAfter("\xFF"); }), HasSubstr("UTF-8"));
    EXPECT_THAT(failureOf([&] { r.Font().Name(""); }), HasSubstr("шрифт"));
    WordRange cell = t.Cell(1, 1).Range();
    EXPECT_THAT(failureOf([&] { cell.Tables().Add(cell, 1, 1); }), HasSubstr("внутри ячейки"));

    const std::string missing = (dir / "no-such-folder" / "report").string();
    // The message names the path with the extension already added, not the path as it was passed.
    EXPECT_EQ(failureOf([&] { doc.SaveAs(missing); }),
              "Не удалось сохранить документ в файл «" + missing + ".docx».");
    EXPECT_THAT(failureOf([&] { doc.SaveAs("  "); }), HasSubstr("имя файла"));
    // The refused saves must leave nothing behind, not even a partly written file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    doc.Close();
    // The range object outlives its document, but using it after Close must give an error.
    EXPECT_THAT(failureOf([&] { r.InsertAfter("x"); }), HasSubstr("закрыт"));
    EXPECT_THAT(failureOf([&] { doc.SaveAs((dir / "late").string()); }), HasSubstr("закрыт"));
    EXPECT_EQ(app.Documents().Count(), 0);
    app.Quit();
    app.Quit(); // a second Quit does no harm: the reports call it on every path
    EXPECT_THAT(failureOf([&] { app.Documents(); }), HasSubstr("завершено"));
}

TEST(WordAutomation, OpenedFilesAreShownOnceTheApplicationIsVisible) {
    TempDir dir;
    { std::ofstream(dir / "ГАЗ.docx") << "document"; }
    RecordingUi ui;
    WordApplication app(ui);
    const std::string path = (dir / "ГАЗ.docx").string();
    // The file holds plain text rather than a docx archive, so opening must succeed without
    // reading it as a document.
    WordDocument doc = app.Documents().Open(path, true);
    EXPECT_TRUE(ui.events.empty()) << "Word starts hidden";
    app.Visible(true);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::OpenDocument);
    EXPECT_EQ(ui.events[0].text, path);
    app.Visible(true);
    EXPECT_EQ(ui.events.size(), 1u) << "shown once";
    EXPECT_THAT(failureOf([&] { doc.Range(); }), HasSubstr("только для просмотра"));

    const std::string missing = (dir / "DOC" / "ГАЗ.docx").string();
    EXPECT_EQ(failureOf([&] { app.Documents().Open(missing, true); }), "Файл не найден: «" + missing + "».");
    // The application is already visible here, so a failed open must not add an event to show a
    // file.
    EXPECT_EQ(ui.events.size(), 1u);
}

} // namespace
} // namespace velkor
