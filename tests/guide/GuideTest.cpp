// velkor-guide: the guide's markup becomes paragraphs, headings and tables of a .docx; the delivered
// guide holds every section a user looks for.
#include "TestSupport.h"
#include "core/SafeFile.h"
#include "reports/DocxReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velkor {
namespace {

nlohmann::json buildGuide(const test::TempDir& dir, const std::string& text) {
    EXPECT_TRUE(writeFileAtomically(dir / "guide.txt", text));
    const std::string command =
        "'" VELKOR_GUIDE "' '" + (dir / "guide.txt").string() + "' '" + (dir / "out.docx").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return test::readDocx(dir / "out.docx");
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

TEST(Guide, TheDeliveredGuideCoversWhatAUserLooksFor) {
    const nlohmann::json docx = test::readDocx(VELKOR_GUIDE_DOCX);
    std::vector<std::string> headings;
    for (const auto& b : test::bodyOf(docx))
        if (b["type"] == "p" && !b["runs"].empty() && b["runs"][0]["font"] == "Arial")
            headings.push_back(b["text"]);
    const std::vector<std::string> expected = {
        "1. Запуск и вход", "2. Уровни доступа",        "3. Объект: от договора до печати результатов",
        "4. Справочники",   "5. Файлы и где они лежат", "6. Если файл поврежден",
    };
    ASSERT_EQ(headings.size(), expected.size() + 1) << docx.dump();
    EXPECT_EQ(std::vector<std::string>(headings.begin() + 1, headings.end()), expected);
}

} // namespace
} // namespace velkor
