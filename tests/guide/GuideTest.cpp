// velkor-guide: the guide's markup becomes paragraphs, headings, tables and pictures of a .docx (and an
// HTML page); the delivered guide holds every section a user looks for, the pictures of the windows, the
// factory passwords of the build and the figures of the program's own run on the sample.
#include "TestSupport.h"
#include "core/File1.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "editor/GuideHelp.h"
#include "reports/DocxReader.h"
#include "reports/DocxRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace velkor {
namespace {

// Runs the converter as a user would, through the shell, and reads back what it wrote. The checks
// here don't stop the test, so a failed run is reported first and readDocx is still called. The
// options are appended as they stand, so the caller must quote the paths in them.
nlohmann::json buildGuide(const test::TempDir& dir, const std::string& text,
                          const std::string& options = "") {
    EXPECT_TRUE(writeFileAtomically(dir / "guide.txt", text));
    // The macro is joined to the quotes around it at compile time, so it has to be a string
    // literal. The single quotes keep a path with spaces as one argument.
    const std::string command = "'" VELKOR_GUIDE "' '" + (dir / "guide.txt").string() + "' '" +
                                (dir / "out.docx").string() + "' " + options;
    EXPECT_EQ(std::system(command.c_str()), 0);
    return test::readDocx(dir / "out.docx");
}

// Asks a Python script for the pictures of a .docx and returns its "pictures" array. Error output
// is merged into the same stream, so a failing script's message appears in the test log; output
// that is not JSON makes the parse throw, which also fails the test.
nlohmann::json pictures(const std::filesystem::path& docx) {
    const std::string command = "/usr/bin/python3 '" VELKOR_DOCX_PICTURES "' '" + docx.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    // The null test comes before fread, so a pipe that didn't open skips the loop. A read of 0
    // bytes ends it, and only the n bytes just read are appended, since the buffer is not
    // terminated.
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    // The output is drained before pclose waits for the script; the result is 0 only when the
    // script exited with 0. A pipe that never opened counts as -1 and fails here too.
    EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0) << out;
    return nlohmann::json::parse(out).at("pictures");
}

// The texts of every paragraph, tables' cells included, one per line.
std::string allText(const nlohmann::json& docx) {
    std::string text;
    for (const auto& b : test::bodyOf(docx)) {
        // A block that isn't a paragraph is taken as a table: rows, then cells, then the
        // paragraphs of a cell. The line break after each paragraph keeps a search from matching
        // across two of them.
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
                   "модуля, объект «{{/object/header/objectName}}» (рисунок {{рис Form2}}).\n"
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
        "Масса 264.71 кг, 4 модуля, объект «Склад» (рисунок 1).",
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
    // The file exists and is valid JSON but has no "object", so the second case fails because of
    // the missing figure and not because of a missing file.
    ASSERT_TRUE(writeFileAtomically(dir / "run/calc.json", R"({"result": 0})"));
    const std::string run = " --figures '" + (dir / "run").string() + "'";
    // Each text has a single fault, so a failure can be traced to it. Both cases share one folder:
    // the first must leave no out.docx, or the second would find it.
    for (const std::string text : {"[[рисунок Nowhere | x]]\n", "{{/object/header/totalMass}}\n"}) {
        ASSERT_TRUE(writeFileAtomically(dir / "guide.txt", text));
        // The command is put together here because buildGuide expects success. The picture folder
        // exists but has no picture named Nowhere.
        const std::string command = "'" VELKOR_GUIDE "' '" + (dir / "guide.txt").string() + "' '" +
                                    (dir / "out.docx").string() + "'" + run + " --pictures '" +
                                    dir.path().string() + "' 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << text;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.docx")) << text;
    }
}

// The text refers to its pictures by their numbers, takes figures of other runs of the folder, and names
// windows only by captions the pictures show; a picture the text never refers to, a reference to a
// picture it does not hold and a caption no picture shows each fail the build.
TEST(Guide, PictureReferencesRunsAndWindowCaptions) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "shots");
    std::filesystem::create_directories(dir / "run");
    for (const char* name : {"shots/A.png", "shots/B.png"})
        ASSERT_TRUE(writeFileAtomically(dir / name, kPixel));
    // The list's title names its file as well: the text names the window by the title's beginning.
    ASSERT_TRUE(writeFileAtomically(dir / "shots/titles.txt", "Список объектов — objects.vlk\nУчасток\n"));
    ASSERT_TRUE(writeFileAtomically(dir / "run/calc.json", R"({"result": 0})"));
    ASSERT_TRUE(
        writeFileAtomically(dir / "run/second.json", R"({"object": {"zones": [{"mass": 480.123}]}})"));
    const std::string options =
        "--figures '" + (dir / "run").string() + "' --pictures '" + (dir / "shots").string() + "'";
    const std::string good =
        "Окно «Список объектов» (рисунок {{рис B}}) и окно «Участок» (рисунок {{рис A}}).\n"
        "[[рисунок A | а]]\n"
        "[[рисунок B | б]]\n"
        "| Масса | {{second:/object/zones/0/mass|1}} |\n";
    const nlohmann::json docx = buildGuide(dir, good, options);
    const std::string text = allText(docx);
    EXPECT_TRUE(contains(text, "Окно «Список объектов» (рисунок 2) и окно «Участок» (рисунок 1).")) << text;
    EXPECT_TRUE(contains(text, "480.1\n")) << text;
    struct Case {
        std::string text;
        const char* told;
    };
    const Case cases[] = {
        {"Только рисунок A ({{рис A}}).\n[[рисунок A | а]]\n[[рисунок B | б]]\n",
         "текст не ссылается на рисунок 2 (B)"},
        {"Рисунок {{рис C}}.\n[[рисунок A | а]]\n", "ссылка на рисунок C, которого нет в тексте"},
        {"Окно «Список объектов» и окно «Свойства» ({{рис A}}).\n[[рисунок A | а]]\n",
         "окна «Свойства» в программе нет"},
        {"Окно «Список» ({{рис A}}).\n[[рисунок A | а]]\n", "окна «Список» в программе нет"},
        {"Рисунок {{рис A}}.\n[[рисунок A | а]]\n[[рисунок A | снова]]\n", "рисунок A стоит в тексте дважды"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileAtomically(dir / "guide.txt", c.text));
        std::filesystem::remove(dir / "out.docx");
        const std::string command = "'" VELKOR_GUIDE "' '" + (dir / "guide.txt").string() + "' '" +
                                    (dir / "out.docx").string() + "' " + options + " 2>'" +
                                    (dir / "err").string() + "'";
        EXPECT_NE(std::system(command.c_str()), 0) << c.text;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.docx")) << c.text;
        EXPECT_TRUE(contains(readWholeFile(dir / "err").value_or(""), c.told))
            << c.text << readWholeFile(dir / "err").value_or("");
    }
}

// One sample of each kind of markup: a % line is dropped, neighbouring lines join with a space
// until a blank line, "- " turns into a dash, a typed step number is kept, and lines in bars form
// one table.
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
    // The type is tested first, so "text" is never looked up in a table block. Tables are kept
    // whatever they hold, paragraphs only when they have text.
    std::vector<nlohmann::json> blocks;
    for (const auto& b : test::bodyOf(docx))
        if (b["type"] == "table" || !b["text"].get<std::string>().empty())
            blocks.push_back(b);
    // Title, paragraph, heading, two points, a step and the table make 7. This has to stop the
    // test on a mismatch, because the lines below index the blocks directly.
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
    // The indexes are row, column and paragraph in the cell, so this is the first cell of the
    // second row.
    EXPECT_EQ(blocks[6]["cells"][1][0][0]["text"], "GOTV.gaz");
    EXPECT_EQ(blocks[6]["cells"][1][1][0]["text"], "ГОТВ");
    // The whole dump is searched, not only the body's texts, so the note may not turn up in any
    // other part that was read.
    EXPECT_EQ(docx.dump().find("note for the editor"), std::string::npos);
}

// The headings are Word's built-in headings, kept with what follows, so that a navigator shows them; the
// table of contents lists them in the styles of its levels.
TEST(Guide, HeadingsInWordsHeadingStylesAndATableOfContents) {
    test::TempDir dir;
    const nlohmann::json docx = buildGuide(dir, "# Руководство\n"
                                                "[[содержание]]\n"
                                                "## 1. Вход\n"
                                                "Текст.\n"
                                                "### Пароли\n"
                                                "## 2. Выход\n");
    std::vector<std::pair<std::string, std::string>> styled;
    for (const auto& b : test::bodyOf(docx))
        if (b["type"] == "p" && b["styleId"] != "Normal")
            styled.emplace_back(b["styleId"], b["text"]);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"TOC1", "1. Вход\t"},   {"TOC2", "Пароли\t"},   {"TOC1", "2. Выход\t"},
        {"Heading1", "1. Вход"}, {"Heading2", "Пароли"}, {"Heading1", "2. Выход"},
    };
    EXPECT_EQ(styled, expected) << docx.dump();
    for (const auto& s : docx.at("styles"))
        if (s.at("id") == "Heading1" || s.at("id") == "Heading2") {
            EXPECT_EQ(s.at("name"), s.at("id") == "Heading1" ? "Heading 1" : "Heading 2");
            EXPECT_EQ(s.at("outlineLevel"), s.at("id") == "Heading1" ? 0 : 1);
            EXPECT_EQ(s.at("keepWithNext"), true);
        }
    // The contents are a TOC field that the word processor updates on opening.
    const std::string command =
        "unzip -p '" + (dir / "out.docx").string() + "' word/document.xml word/settings.xml";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string xml;
    std::array<char, 4096> buffer;
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        xml.append(buffer.data(), n);
    EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0);
    EXPECT_TRUE(contains(xml, "> TOC \\o \"1-2\" \\h \\z \\u </w:instrText>")) << xml;
    EXPECT_TRUE(contains(xml, "<w:updateFields w:val=\"true\"/>")) << xml;
}

// LibreOffice reads the headings as its own outline (what its navigator lists) and the contents as its
// table of contents.
TEST(Guide, LibreOfficeSeesTheOutlineAndTheContents) {
    test::TempDir dir;
    buildGuide(dir, "# Руководство\n[[содержание]]\n## 1. Вход\nТекст.\n### Пароли\nТекст.\n## 2. Выход\n");
    test::commandOutput("cd '" + dir.path().string() + "' && HOME='" + dir.path().string() +
                        "' libreoffice --headless -env:UserInstallation=file://" + (dir / "lo").string() +
                        " --convert-to odt '" + (dir / "out.docx").string() + "' 2>&1");
    const std::string content =
        test::commandOutput("unzip -p '" + (dir / "out.odt").string() + "' content.xml");
    std::vector<std::string> outline;
    for (std::size_t at = content.find("<text:h "); at != std::string::npos;
         at = content.find("<text:h ", at + 1)) {
        const std::size_t level = content.find("text:outline-level=\"", at);
        const std::size_t end = content.find("</text:h>", at);
        std::string text = content.substr(content.find('>', at) + 1, end - content.find('>', at) - 1);
        // The heading's own text, without the bookmark's elements around it.
        for (std::size_t tag; (tag = text.find('<')) != std::string::npos;)
            text.erase(tag, text.find('>', tag) - tag + 1);
        outline.push_back(content.substr(level + 20, 1) + " " + text);
    }
    EXPECT_EQ(outline, (std::vector<std::string>{"1 1. Вход", "2 Пароли", "1 2. Выход"})) << content;
    EXPECT_TRUE(contains(content, "<text:table-of-content ")) << content;
}

// Given the text of a layout, the contents show the page of each heading (the headings come first in the
// contents, then in the text); a layout without the headings gives no numbers rather than wrong ones.
TEST(Guide, TheContentsShowThePagesOfTheLayout) {
    const std::string guide = "# Руководство\n[[содержание]]\n## 1. Вход\nТекст.\n### Пароли\n## 2. Выход\n";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"Руководство\nСодержание\n1. Вход\nПароли\n2. Выход\n\f1.  Вход\nТекст.\n\fПароли\n\f\f2. Выход\n",
         {"1. Вход\t2", "Пароли\t3", "2. Выход\t5"}},
        {"Руководство\nСодержание\n1. Вход\n\fТекст.\n", {"1. Вход\t", "Пароли\t", "2. Выход\t"}},
    };
    for (const auto& [layout, expected] : cases) {
        test::TempDir dir;
        ASSERT_TRUE(writeFileAtomically(dir / "layout.txt", layout));
        const nlohmann::json docx = buildGuide(dir, guide, "--pages '" + (dir / "layout.txt").string() + "'");
        std::vector<std::string> entries;
        for (const auto& b : test::bodyOf(docx))
            if (b["type"] == "p" && b["styleId"].get<std::string>().starts_with("TOC"))
                entries.push_back(b["text"]);
        EXPECT_EQ(entries, expected) << layout;
    }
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
    EXPECT_EQ(headingOf("printing"), "6. Печать отчетов");
    EXPECT_EQ(*guideAnchor("EdStamp"), "printing");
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
        "13. Второй пример: разветвленная сеть из четырех насадков",
        "14. Общая папка для нескольких инженеров",
        "15. Как считает программа",
    };
    EXPECT_EQ(headings, expected);
    // Every numbered section's heading is a "Заголовок 1" a navigator lists.
    for (const auto& b : test::bodyOf(docx))
        if (b["type"] == "p" && std::find(expected.begin(), expected.end(), b["text"]) != expected.end() &&
            b["styleId"] != "TOC1") {
            EXPECT_EQ(b["styleId"], "Heading1") << b.dump();
        }
#ifdef VELKOR_GUIDE_NUMBERED
    // The contents show a page for every heading, in the order of the text.
    int lastPage = 0, entries = 0;
    for (const auto& b : test::bodyOf(docx)) {
        if (b["type"] != "p" || !b["styleId"].get<std::string>().starts_with("TOC"))
            continue;
        const std::string entry = b["text"];
        const int page = std::atoi(entry.substr(entry.rfind('\t') + 1).c_str());
        EXPECT_GE(page, std::max(lastPage, 1)) << entry;
        lastPage = page;
        ++entries;
    }
    EXPECT_GE(entries, static_cast<int>(expected.size()));
#endif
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
    // The second example quotes the CLI's runs of samples/branched.vlk: the first fails with the reduced
    // flow's message, the second, after the main is widened, gives the area of one nozzle (as the
    // equipment list and the zone grid give it) and the discharge time.
    const auto runOf = [](const char* name) {
        return nlohmann::json::parse(
            readWholeFile(std::string(VELKOR_GUIDE_FIGURES "/") + name).value_or(""));
    };
    const nlohmann::json first = runOf("branched-1.json");
    const nlohmann::json mended = runOf("branched-2.json");
    EXPECT_EQ(first.at("result"), 2);
    ASSERT_EQ(mended.at("result"), 0);
    EXPECT_TRUE(
        contains(text, "«" +
                           first.at("messages")
                               .at(0)
                               .get<std::string>()
                               .replace(first.at("messages").at(0).get<std::string>().find('\n'), 1, " ") +
                           "»"))
        << "the first calculation's message";
    std::optional<double> nozzleArea, orifice;
    for (const auto& row : mended.at("parts"))
        if (row.at("kind") == "nozzle") {
            nozzleArea = row.at("nozzleArea").get<double>();
            orifice = row.at("orificeDiameter").get<double>();
        }
    ASSERT_TRUE(nozzleArea && orifice);
    const auto& mainBefore = first.at("object").at("network").at("sections").at(0).at("children").at(0);
    const auto& mainAfter = mended.at("object").at("network").at("sections").at(0).at("children").at(0);
    EXPECT_EQ(mainBefore.at("name"), "Магистраль");
    EXPECT_TRUE(contains(text, "замените диаметр " + numberText(mainBefore.at("diameter")) + " на " +
                                   numberText(mainAfter.at("diameter"))));
    EXPECT_TRUE(contains(
        text, "площадь одного насадка " + numberText(*nozzleArea) + " м² и время выпуска " +
                  numberText(roundHalf(mended.at("object").at("zones").at(0).at("dischargeTime"), 1)) + " с"))
        << text;
    EXPECT_TRUE(contains(text, "эквивалентный диаметр отверстия насадка — " + numberText(*orifice) + " мм"));
    // The embedded text report is there line for line (the tab stops expanded), in a fixed-width font.
    EXPECT_TRUE(contains(text, "РЕЗУЛЬТАТЫ ГИДРАВЛИЧЕСКОГО РАСЧЕТА."));
    // How the program reckons: the same mass as each document rounds it, and the orifice of the list.
    const double total = header.at("totalMass");
    EXPECT_TRUE(contains(text, "расчетную массу Мг = " + numberText(roundUp(total, 1)) + " кг"));
    EXPECT_TRUE(contains(text, "неокругленное " + nlohmann::json(total).dump()));
    const auto nozzleRow = std::find_if(calc.at("parts").begin(), calc.at("parts").end(),
                                        [](const nlohmann::json& row) { return row.at("kind") == "nozzle"; });
    ASSERT_NE(nozzleRow, calc.at("parts").end());
    const nlohmann::json& nozzle = *nozzleRow;
    EXPECT_TRUE(contains(text, "площадь до 0.1 мм² (" + numberText(nozzle.at("orificeArea")) + " мм²)"));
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
