// The document model written as a .docx: sections with their own sheet, margins, headers and footers
// (the first page's own), heading styles, tables whose header row repeats and whose rows stay whole,
// shapes drawn on the page. Read back with python-docx, and laid out by LibreOffice into a PDF whose
// pages are counted, measured and read.
#include "reports/DocumentModel.h"

#include "DocxReader.h"
#include "DocxRender.h"
#include "TestSupport.h"
#include "core/Errors.h"
#include "reports/DocxPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace velkor {
namespace {

using nlohmann::json;
using test::TempDir;

constexpr long long kEmuPerTwip = 635;
constexpr int kListRows = 120;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// An A4 portrait section with headings, then an A3 landscape section on a form: a frame drawn in the
// header, the main inscription in the footer (its own on the first sheet), a long list whose header row
// repeats.
docx::Document formDocument() {
    docx::Document doc;
    for (int level = 1; level <= 3; ++level)
        doc.addStyle(docx::headingStyle(level));
    docx::Section& intro = doc.addSection(docx::PageSetup::a4(false));
    intro.paragraph("Раздел первый").format.style = "Heading1";
    intro.paragraph("Подраздел").format.style = "Heading2";
    intro.paragraph("Текст раздела.", {"Times New Roman"});

    docx::Section& form = doc.addSection(docx::PageSetup::a3(true));
    form.page.left = docx::twipsFromMm(20);
    form.page.top = form.page.right = docx::twipsFromMm(10);
    form.page.bottom = docx::twipsFromMm(50);
    form.page.header = form.page.footer = docx::twipsFromMm(5);
    // The frame on every sheet: a rectangle and one line across it.
    for (docx::HeaderFooter* header : {&form.header.emplace(), &form.firstHeader.emplace()}) {
        docx::Paragraph& anchor = header->paragraph();
        anchor.shape(docx::Shape::rectangle(20, 5, 395, 287));
        anchor.shape(docx::Shape::line(20, 247, 415, 247, 0.3));
    }
    auto stamp = [](docx::HeaderFooter& footer, const std::string& formName) {
        docx::Table& t = footer.table({docx::twipsFromMm(70), docx::twipsFromMm(45), docx::twipsFromMm(70)},
                                      docx::Borders::all(docx::LineStyle::Single, 12));
        docx::Row& row = t.addRow().setHeight(docx::twipsFromMm(8), true).cell(formName).cell("Лист");
        row.lastCell().paragraph().field("PAGE", "1");
        row.cell("Листов ");
        row.lastCell().paragraph().field("NUMPAGES", "1");
    };
    stamp(form.footer.emplace(), "Форма 6");
    stamp(form.firstFooter.emplace(), "Форма 5");

    const std::vector<int> columns = {docx::twipsFromMm(20), docx::twipsFromMm(130), docx::twipsFromMm(60)};
    docx::Table& list = form.table(columns, docx::Borders::all(docx::LineStyle::Single));
    list.addRow().repeatAsHeader().keepTogether().cell("Поз.").cell("Наименование").cell("Тип, марка");
    list.rows.back().cells[1].borders.emplace().top = docx::Border{docx::LineStyle::Double, 6};
    for (int i = 1; i <= kListRows; ++i)
        list.addRow()
            .keepTogether()
            .cell(std::to_string(i), {}, docx::Align::Center)
            .cell("Изделие " + std::to_string(i) + "\nвторая строка наименования")
            .cell("Марка " + std::to_string(i));
    return doc;
}

TEST(DocumentModel, SectionsHeadersFootersStylesAndTablesReadBack) {
    TempDir dir;
    docx::save(formDocument(), (dir / "form.docx").string());
    const json docx = test::readDocx(dir / "form.docx");

    const json& sections = docx.at("sections");
    ASSERT_EQ(sections.size(), 2u) << sections.dump();
    const json& a4 = sections[0];
    EXPECT_EQ(a4.at("orientation"), "PORTRAIT");
    EXPECT_EQ(a4.at("pageWidth"), 11906 * kEmuPerTwip);
    EXPECT_EQ(a4.at("pageHeight"), 16838 * kEmuPerTwip);
    EXPECT_EQ(a4.at("differentFirstPage"), false);
    const json& a3 = sections[1];
    EXPECT_EQ(a3.at("orientation"), "LANDSCAPE");
    EXPECT_EQ(a3.at("pageWidth"), 23811 * kEmuPerTwip);
    EXPECT_EQ(a3.at("pageHeight"), 16838 * kEmuPerTwip);
    EXPECT_EQ(a3.at("margins"),
              json::array({docx::twipsFromMm(10) * kEmuPerTwip, docx::twipsFromMm(10) * kEmuPerTwip,
                           docx::twipsFromMm(50) * kEmuPerTwip, docx::twipsFromMm(20) * kEmuPerTwip}));
    EXPECT_EQ(a3.at("differentFirstPage"), true);
    EXPECT_EQ(a3.at("header").at("shapes"), 2);
    EXPECT_EQ(a3.at("firstHeader").at("shapes"), 2);
    const json& footer = a3.at("footer").at("tables").at(0);
    const json& firstFooter = a3.at("firstFooter").at("tables").at(0);
    EXPECT_EQ(footer.at("cells")[0][0][0].at("text"), "Форма 6");
    EXPECT_EQ(firstFooter.at("cells")[0][0][0].at("text"), "Форма 5");
    EXPECT_EQ(footer.at("borders").at("insideV"), "single");

    // The body: the headings in Word's built-in styles, then the list.
    const json& body = test::bodyOf(docx);
    EXPECT_EQ(body[0].at("text"), "Раздел первый");
    EXPECT_EQ(body[0].at("styleId"), "Heading1");
    EXPECT_EQ(body[0].at("style"), "Heading 1");
    EXPECT_EQ(body[1].at("styleId"), "Heading2");
    EXPECT_EQ(body[2].at("style"), "Normal");
    const json* list = nullptr;
    for (const auto& b : body)
        if (b.at("type") == "table")
            list = &b;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->at("rows"), kListRows + 1);
    EXPECT_EQ(list->at("rowFlags")[0], json({{"header", true}, {"cantSplit", true}}));
    for (int i = 1; i <= kListRows; ++i)
        EXPECT_EQ(list->at("rowFlags")[i], json({{"header", false}, {"cantSplit", true}})) << i;
    EXPECT_EQ(list->at("cells")[5][1][0].at("text"), "Изделие 5\nвторая строка наименования");
    EXPECT_EQ(list->at("cells")[5][0][0].at("align"), "CENTER");
    EXPECT_EQ(sections[1].at("columnWidths")[0],
              json::array({docx::twipsFromMm(20), docx::twipsFromMm(130), docx::twipsFromMm(60)}));

    for (int level = 1; level <= 3; ++level) {
        const std::string id = "Heading" + std::to_string(level);
        const json* found = nullptr;
        for (const auto& s : docx.at("styles"))
            if (s.at("id") == id)
                found = &s;
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(found->at("name"), "Heading " + std::to_string(level));
        EXPECT_EQ(found->at("outlineLevel"), level - 1);
        EXPECT_EQ(found->at("keepWithNext"), true);
    }
}

TEST(DocumentModel, LibreOfficeLaysOutEverySheetWithItsFrameInscriptionAndHeaderRow) {
    TempDir dir;
    docx::save(formDocument(), (dir / "form.docx").string());
    const auto pdf = test::renderPdf(dir / "form.docx", dir.path());
    // VELKOR_KEEP_PDF=FILE keeps the PDF there, to be looked at.
    if (const char* keep = std::getenv("VELKOR_KEEP_PDF"))
        std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    if (const char* keep = std::getenv("VELKOR_KEEP_DOCX"))
        std::filesystem::copy_file(dir / "form.docx", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    const std::vector<test::PdfPage> pages = test::pdfPages(pdf);
    ASSERT_GE(pages.size(), 3u) << "the list of 120 two-line rows fills more than one A3 sheet";
    // The first page A4 portrait, the others A3 landscape (points, to 1 pt).
    EXPECT_NEAR(pages[0].width, 595.3, 1);
    EXPECT_NEAR(pages[0].height, 841.9, 1);
    for (std::size_t i = 1; i < pages.size(); ++i) {
        EXPECT_NEAR(pages[i].width, 1190.6, 1) << "page " << i + 1;
        EXPECT_NEAR(pages[i].height, 841.9, 1) << "page " << i + 1;
        const std::string text = test::pdfPageText(pdf, static_cast<int>(i + 1));
        // Every sheet starts with the list's header row and ends with its main inscription: the first
        // sheet of the section in form 5, the others in form 6, with the page and the number of pages.
        EXPECT_TRUE(contains(text, "Поз.")) << "page " << i + 1 << ":\n" << text;
        EXPECT_TRUE(contains(text, i == 1 ? "Форма 5" : "Форма 6")) << "page " << i + 1 << ":\n" << text;
        EXPECT_TRUE(contains(text, "Лист" + std::to_string(i + 1)) ||
                    contains(text, "Лист " + std::to_string(i + 1)))
            << text;
        EXPECT_TRUE(contains(text, std::to_string(pages.size()))) << text;
        // The frame: its left line 20 mm from the sheet's edge, its right one 5 mm, dark down the sheet
        // (1 px = 1 mm at 25.4 dpi, a column of 3 px for the line's width).
        const test::GreyPage image = test::pdfPageImage(pdf, static_cast<int>(i + 1), 254);
        for (const double xMm : {20.0, 415.0}) {
            int dark = 0;
            for (int y = 100; y < 2800; ++y) {
                const int x = static_cast<int>(std::lround(xMm * 10));
                dark += std::min({image.at(x - 1, y), image.at(x, y), image.at(x + 1, y)}) < 128;
            }
            EXPECT_GT(dark, 2600) << "the frame's line at " << xMm << " mm, page " << i + 1;
        }
        // No row is split: a row's two lines are on the same sheet.
        for (int r = 1; r <= kListRows; ++r)
            if (contains(text, "Изделие " + std::to_string(r) + " ")) {
                EXPECT_TRUE(contains(text, "вторая строка")) << r;
            }
    }
    EXPECT_FALSE(contains(test::pdfPageText(pdf, 1), "Форма")) << "the A4 section has no footer of its own";
}

// A table fixed on the page (the main inscription in the corner of a sheet) stands where it was put, in
// the body and in a footer alike: LibreOffice's layout places its first word there.
TEST(DocumentModel, APositionedTableStandsWhereItIsPut) {
    TempDir dir;
    docx::Document doc;
    docx::Section& s = doc.addSection(docx::PageSetup::a3(true));
    s.paragraph("Текст листа.");
    auto stamp = [](docx::Table& t, const std::string& word, double xMm, double yMm) {
        t.position = docx::TablePosition{docx::twipsFromMm(xMm), docx::twipsFromMm(yMm)};
        t.cellMargin = 0;
        t.addRow().setHeight(docx::twipsFromMm(10), true).cell(word);
    };
    stamp(s.footer.emplace().table({docx::twipsFromMm(185)}, docx::Borders::all(docx::LineStyle::Single, 12)),
          "Штамп", 230, 232);
    stamp(s.table({docx::twipsFromMm(50)}, docx::Borders::all(docx::LineStyle::Single)), "Угол", 100, 100);
    docx::save(doc, (dir / "stamp.docx").string());
    const auto pdf = test::renderPdf(dir / "stamp.docx", dir.path());
    const std::string boxes = test::commandOutput("pdftotext -bbox '" + pdf.string() + "' - 2>&1");
    auto wordAt = [&](const std::string& word) {
        const std::size_t at = boxes.find(">" + word + "<");
        EXPECT_NE(at, std::string::npos) << boxes;
        const std::size_t tag = boxes.rfind("<word", at);
        double xMin = 0, yMin = 0;
        std::sscanf(boxes.c_str() + boxes.find("xMin=\"", tag) + 6, "%lf", &xMin);
        std::sscanf(boxes.c_str() + boxes.find("yMin=\"", tag) + 6, "%lf", &yMin);
        return std::pair{xMin * 25.4 / 72, yMin * 25.4 / 72}; // mm from the top left corner
    };
    const auto [stampX, stampY] = wordAt("Штамп");
    EXPECT_NEAR(stampX, 230, 2);
    EXPECT_NEAR(stampY, 232, 3);
    const auto [cornerX, cornerY] = wordAt("Угол");
    EXPECT_NEAR(cornerX, 100, 2);
    EXPECT_NEAR(cornerY, 100, 3);
}

// The cells of a form: one over two columns, two merged down, one whose text reads upwards, each with its
// own lines.
TEST(DocumentModel, MergedAndTurnedCellsWithTheirOwnBorders) {
    docx::Document doc;
    docx::Table& t = doc.addSection().table({500, 700, 900});
    docx::Row& first = t.addRow().cell("Инв. № подл.").cell("Изм.");
    first.cells[0].vertical = true;
    first.cells[0].merge = docx::VerticalMerge::Restart;
    first.cells[1].span = 2;
    first.cells[1].borders = docx::Borders{};
    first.cells[1].borders->bottom = docx::Border{docx::LineStyle::Single, 12};
    first.cells[1].valign = docx::VerticalAlign::Center;
    docx::Row& second = t.addRow().cell().cell("a").cell("b");
    second.cells[0].merge = docx::VerticalMerge::Continue;
    std::string xml;
    for (const auto& [name, bytes] : docx::packageParts(doc))
        if (name == "word/document.xml")
            xml = bytes;
    for (const char* part :
         {"<w:tcW w:w=\"500\" w:type=\"dxa\"/><w:vMerge w:val=\"restart\"/><w:textDirection w:val=\"btLr\"/>",
          "<w:tcW w:w=\"1600\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/><w:tcBorders><w:bottom "
          "w:val=\"single\" "
          "w:sz=\"12\" w:space=\"0\" w:color=\"auto\"/></w:tcBorders><w:vAlign w:val=\"center\"/>",
          "<w:tcW w:w=\"500\" w:type=\"dxa\"/><w:vMerge/></w:tcPr>"})
        EXPECT_TRUE(contains(xml, part)) << part << "\n" << xml;
}

TEST(DocumentModel, ARowWiderThanItsTableOrAMissingPictureIsRefused) {
    docx::Document doc;
    docx::Table& t = doc.addSection().table({1000, 1000});
    t.addRow().cell("a").cell("b").cell("c");
    EXPECT_THROW(docx::packageBytes(doc), VelkorError);
    docx::Document pictureless;
    pictureless.addSection().paragraph().picture(3, 10, 10);
    EXPECT_THROW(docx::packageBytes(pictureless), VelkorError);
    EXPECT_THROW(docx::packageBytes(docx::Document{}), VelkorError);
}

} // namespace
} // namespace velkor
