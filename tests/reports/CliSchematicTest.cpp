// velkor-cli calc --schematic: the network drawn after the run, with the run's figures.
#include "CliSupport.h"
#include "DocxReader.h"
#include "TestSupport.h"
#include "editor/EditorTestSupport.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace velkor {
namespace {

TEST(CliSchematic, DrawsTheNetworkWithTheFiguresTheReportPrints) {
    test::TempDir dir;
    {
        test::CurrentDir here(dir.path());
        RecordingUi ui;
        AppState state;
        ASSERT_TRUE(startUp(state, ui));
        ObjectList list;
        list.push_back(test::calculatedOneModuleObject(state));
        saveObjects(dir / "objects.vlk", list);
    }
    const auto run = test::runCli(dir.path(), "calc objects.vlk 1 --docx-report rep --schematic net.svg "
                                              "--schematic net.pdf --schematic net.png");
    ASSERT_EQ(run.status, 0) << run.err;
    // The nozzle's mass as the Word report prints it (table 2, row 2, column 3).
    const auto body = test::bodyOf(test::readDocx(dir / "rep.docx"));
    std::string mass;
    int tables = 0;
    for (const auto& item : body)
        if (item.at("type") == "table" && ++tables == 2)
            mass = item.at("cells")[1][2][0].at("text").get<std::string>();
    ASSERT_FALSE(mass.empty());

    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_file((dir / "net.svg").c_str()));
    std::vector<std::string> texts;
    for (const auto& node : svg.select_nodes("//text"))
        texts.push_back(node.node().text().get());
    for (const std::string& expected :
         {std::string("№1"), std::string("10 м"), std::string("20 мм"), std::string("Зона 1"), mass + " кг"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    EXPECT_TRUE(std::filesystem::file_size(dir / "net.png") > 100);
    EXPECT_TRUE(std::filesystem::file_size(dir / "net.pdf") > 100);
}

TEST(CliSchematic, AnUnknownFormatIsAUsageError) {
    test::TempDir dir;
    const auto run = test::runCli(dir.path(), "calc objects.vlk 1 --schematic net.jpg");
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "net.jpg"));
}

} // namespace
} // namespace velkor
