// velkor-guide: the guide's markup becomes paragraphs, headings, tables and pictures of a .docx (and an
// HTML page); the delivered guide holds every section a user looks for, the pictures of the windows, the
// factory passwords of the build and the figures of the program's own run on the sample.
#include "TestSupport.h"
#include "core/File1.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "editor/GuideHelp.h"
#include "reports/DocxReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace velkor {
namespace {

nlohmann::json buildGuide(const test::TempDir& dir, const std::string& text,
                          const std::string& options = "") {
    EXPECT_TRUE(writeFileAtomically(dir / "guide.txt", text));
    const std::string command = "'" VELKOR_GUIDE "' '" + (dir / "guide.txt").string() + "' '" +
                                (dir / "out.docx").string() + "' " + options;
    EXPECT_EQ(std::system(command.c_str()), 0);
    return test::readDocx(dir / "out.docx");
}

nlohmann::json pictures(const std::filesystem::path& docx) {
    const std::string command = "/usr/bin/python3 '" VELKOR_DOCX_PICTURES "' '" + docx.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0) << out;
    return nlohmann::json::parse(out).at("pictures");
}

// The texts of every paragraph, tables' cells included, one per line.
std::string allText(const nlohmann::json& docx) {
    std::string text;
    for (const auto& b : test::bodyOf(docx)) {
        if (b["type"] == "p")
            text += b["text"].get<std::string>() + "\n";
        else
            for (const auto& row : b["cells"])
                for (const auto& cell : row)
                    for (const auto& p : cell)
                        text += p["text"].get<std::string>() + "\n";
    }
    return text;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The 1 x 1 PNG of a white pixel.
const std::string
    kPixel("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
           "\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xff\xff\x3f"
           "\x00\x05\xfe\x02\xfe\x0d\xef\x46\xb8\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
           69);

// Pictures, a text file of the run and its figures, the passwords, and the same as HTML.
TEST(Guide, PicturesFiguresAndTextsOfTheRun) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "shots");
    std::filesystem::create_directories(dir / "run");
    ASSERT_TRUE(writeFileAtomically(dir / "shots/Form2.png", kPixel));
    ASSERT_TRUE(writeFileAtomically(dir / "run/calc.json", R"({"object": {"header": {"totalMass": 264.705,
        "objectName": "Склад", "moduleCount": 4}}})"));
    ASSERT_TRUE(writeFileAtomically(dir / "run/report.txt", "\xd1\xea\xeb\xe0\xe4\t1\r\n"));
    const std::string options = "--figures '" + (dir / "run").string() + "' --pictures '" +
                                (dir / "shots").string() + "' --html '" + (dir / "out.html").string() + "'";
    const nlohmann::json docx =
        buildGuide(dir,
                   "### Подраздел\n"
                   "[[рисунок Form2 | Список объектов]]\n"
                   "Масса {{/object/header/totalMass|2}} кг, {{/object/header/moduleCount}} "
                   "модуля, объект «{{/object/header/objectName}}».\n"
                   "\n"
                   "Пароли {{user-password}} и {{admin-password}}.\n"
                   "[[текст report.txt]]\n",
                   options);
    std::vector<std::string> texts;
    for (const auto& b : test::bodyOf(docx))
        if (b["type"] == "p" && !b["text"].get<std::string>().empty())
            texts.push_back(b["text"]);
    const std::vector<std::string> expected = {
        "Подраздел",
        "Рисунок 1. Список объектов",
        "Масса 264.71 кг, 4 модуля, объект «Склад».",
        std::string("Пароли ") + settings::kFactoryUserPassword + " и " + settings::kFactoryAdminPassword +
            ".",
        "Склад   1", // the tab to the next stop of 8
    };
    EXPECT_EQ(texts, expected) << docx.dump();
    EXPECT_EQ(pictures(dir / "out.docx").size(), 1u);
    const std::string html = readWholeFile(dir / "out.html").value_or("");
    EXPECT_TRUE(contains(html, "<h3>Подраздел</h3>")) << html;
    EXPECT_TRUE(
        contains(html, "<img alt=\"Рисунок 1. Список объектов\" src=\"data:image/png;base64,iVBORw0KGgo"))
        << html;
    EXPECT_TRUE(contains(html, "<pre>Склад   1\n</pre>")) << html;
}

// A guide that names a picture the build did not make, or a figure the run did not print, is not built.
TEST(Guide, AMissingPictureOrFigureFailsTheBuild) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "run");
    ASSERT_TRUE(writeFileAtomically(dir / "run/calc.json", R"({"result": 0})"));
    const std::string run = " --figures '" + (dir / "run").string() + "'";
    for (const std::string text : {"[[рисунок Nowhere | x]]\n", "{{/object/header/totalMass}}\n"}) {
        ASSERT_TRUE(writeFileAtomically(dir / "guide.txt", text));
        const std::string command = "'" VELKOR_GUIDE "' '" + (dir / "guide.txt").string() + "' '" +
                                    (dir / "out.docx").string() + "'" + run + " --pictures '" +
                                    dir.path().string() + "' 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << text;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.docx")) << text;
    }
}

TEST(Guide, TheMarkupBecomesTheDocument) {
    test::TempDir dir;
    const nlohmann::json docx = buildGuide(dir, "% a note for the editor\n"
                                                "# Руководство\n"
                                                "\n"
                                                "Первая строка абзаца\n"
                                                "и его продолжение.\n"
                                                "\n"
                                                "## 1. Вход\n"
                                                "- первый пункт\n"
                                                "- второй\n"
                                                "2. шаг\n"
                                                "| Файл | Содержимое |\n"
                                                "| GOTV.gaz | ГОТВ |\n");
    std::vector<nlohmann::json> blocks;
    for (const auto& b : test::bodyOf(docx))
        if (b["type"] == "table" || !b["text"].get<std::string>().empty())
            blocks.push_back(b);
    ASSERT_EQ(blocks.size(), 7u) << docx.dump();
    EXPECT_EQ(blocks[0]["text"], "Руководство");
    EXPECT_EQ(blocks[0]["align"], "CENTER");
    EXPECT_EQ(blocks[0]["runs"][0]["font"], "Arial");
    EXPECT_EQ(blocks[1]["text"], "Первая строка абзаца и его продолжение.");
    EXPECT_EQ(blocks[1]["runs"][0]["font"], "Times New Roman");
    EXPECT_EQ(blocks[2]["text"], "1. Вход");
    EXPECT_EQ(blocks[2]["runs"][0]["font"], "Arial");
    EXPECT_EQ(blocks[3]["text"], "– первый пункт");
    EXPECT_EQ(blocks[4]["text"], "– второй");
    EXPECT_EQ(blocks[5]["text"], "2. шаг");
    ASSERT_EQ(blocks[6]["type"], "table");
    EXPECT_EQ(blocks[6]["rows"], 2);
    EXPECT_EQ(blocks[6]["columns"], 2);
    EXPECT_EQ(blocks[6]["cells"][1][0][0]["text"], "GOTV.gaz");
    EXPECT_EQ(blocks[6]["cells"][1][1][0]["text"], "ГОТВ");
    EXPECT_EQ(docx.dump().find("note for the editor"), std::string::npos);
}

TEST(Guide, AMissingTextFailsWithoutADocument) {
    test::TempDir dir;
    const std::string command = "'" VELKOR_GUIDE "' '" + (dir / "none.txt").string() + "' '" +
                                (dir / "out.docx").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.docx"));
}

// F1 of every window opens the HTML guide at its section: each anchor is a heading's id there, and the
// section is the window's own.
TEST(Guide, EveryWindowsHelpSectionIsAHeadingOfTheHtmlGuide) {
    const std::string html = readWholeFile(VELKOR_GUIDE_HTML).value_or("");
    ASSERT_FALSE(html.empty());
    for (const GuideSection& s : guideSections()) {
        const std::string id = std::string(" id=\"") + s.anchor + "\">";
        const std::size_t at = html.find(id);
        ASSERT_NE(at, std::string::npos) << s.window << " -> " << s.anchor;
        const std::string tag = html.substr(at - 3, 3);
        EXPECT_TRUE(tag == "<h2" || tag == "<h3") << s.anchor << ": " << tag;
    }
    const auto headingOf = [&](const char* anchor) {
        const std::size_t at = html.find(std::string(" id=\"") + anchor + "\">");
        const std::size_t start = html.find('>', at) + 1;
        return html.substr(start, html.find("</h", start) - start);
    };
    EXPECT_EQ(headingOf("object-list"), "3. Файл объектов и список объектов");
    EXPECT_EQ(headingOf("books"), "7. Справочники");
    EXPECT_EQ(headingOf("battery"), "Окно «Батарея»");
    EXPECT_EQ(*guideAnchor("Form2"), "object-list");
    EXPECT_EQ(*guideAnchor(kRefBookWindows), "books");
    EXPECT_FALSE(guideAnchor("Form11")); // the warning box: the section of the window it warns in
}

TEST(Guide, TheDeliveredGuideCoversWhatAUserLooksFor) {
    const nlohmann::json docx = test::readDocx(VELKOR_GUIDE_DOCX);
    std::vector<std::string> headings;
    for (const auto& b : test::bodyOf(docx))
        if (b["type"] == "p" && !b["runs"].empty() && b["runs"][0]["font"] == "Arial" &&
            std::isdigit(static_cast<unsigned char>(b["text"].get<std::string>()[0])))
            headings.push_back(b["text"]);
    const std::vector<std::string> expected = {
        "1. Запуск, рабочая папка и вход",
        "2. Уровни доступа",
        "3. Файл объектов и список объектов",
        "4. Окно объекта",
        "5. Вкладка «Участки»: сеть трубопроводов и гидравлический расчет",
        "6. Печать отчетов",
        "7. Справочники",
        "8. Смена паролей",
        "9. Сквозной пример: от пустой папки до отчетов",
        "10. Файлы и где они лежат",
        "11. Если файл поврежден",
        "12. Если что-то не получается",
    };
    EXPECT_EQ(headings, expected);
    const std::string text = allText(docx);
    // The factory passwords of this build, and where a start from the menu works.
    EXPECT_TRUE(contains(text, settings::kFactoryUserPassword));
    EXPECT_TRUE(contains(text, settings::kFactoryAdminPassword));
    EXPECT_TRUE(contains(text, "~/.local/share/velkor"));
    EXPECT_FALSE(contains(text, "{{")) << "a figure was left unfilled";
    // The worked example quotes the program's own run on the sample.
    const nlohmann::json calc =
        nlohmann::json::parse(readWholeFile(VELKOR_GUIDE_FIGURES "/calc.json").value_or(""));
    ASSERT_EQ(calc.at("calculated"), true);
    const auto& header = calc.at("object").at("header");
    EXPECT_TRUE(
        contains(text, "общую массу ГОТВ " + numberText(roundHalf(header.at("totalMass"), 2)) + " кг"));
    EXPECT_TRUE(contains(
        text, "время выпуска " +
                  numberText(roundHalf(calc.at("object").at("zones").at(0).at("dischargeTime"), 1)) + " с"));
#ifdef VELKOR_GUIDE_HAS_PICTURES
    // The pictures of the windows, each captioned, none wider than the text.
    const nlohmann::json shown = pictures(VELKOR_GUIDE_DOCX);
    EXPECT_GE(shown.size(), 25u);
    for (const auto& p : shown) {
        EXPECT_EQ(p.at("contentType"), "image/png");
        EXPECT_LE(p.at("width").get<double>(), 440.5);
    }
#endif
}

} // namespace
} // namespace velkor
