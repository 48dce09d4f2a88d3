// velkor-cli calc --schematic: the network drawn after the run, with the run's figures.
#include "CliSupport.h"
#include "DocxReader.h"
#include "TestSupport.h"
#include "core/SafeFile.h"
#include "editor/EditorTestSupport.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"

#include <functional>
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
    // The battery block names the module type chosen in the editor and the one module.
    const auto battery = std::find_if(texts.begin(), texts.end(),
                                      [](const std::string& t) { return t.rfind("Батарея: ", 0) == 0; });
    ASSERT_NE(battery, texts.end());
    EXPECT_EQ(battery->find('?'), std::string::npos) << *battery;
    EXPECT_EQ(battery->substr(battery->size() - std::string(" × 1").size()), " × 1") << *battery;
    EXPECT_TRUE(std::filesystem::file_size(dir / "net.png") > 100);
    EXPECT_TRUE(std::filesystem::file_size(dir / "net.pdf") > 100);
}

TEST(CliSchematic, WhatACheckNamesIsDrawnHighlighted) {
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
    // The highlight colour of the drawing, as cairo writes it into the SVG.
    constexpr const char* kHighlight = "rgb(85%,5%,5%)";
    const auto good = test::runCli(dir.path(), "calc objects.vlk 1 --schematic good.svg");
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(readWholeFile(dir / "good.svg").value_or("").find(kHighlight), std::string::npos);
    // Three modules and no collector: the check names the battery, which is drawn highlighted, and the
    // nozzle shows no figures.
    const auto bad = test::runCli(dir.path(), "calc objects.vlk 1 --modules 3 --schematic bad.svg");
    ASSERT_EQ(bad.status, 3) << bad.err; // the check stopped the hydraulic calculation
    ASSERT_FALSE(bad.json["messages"].empty());
    EXPECT_EQ(bad.json["messages"][0], "Количество баллонов больше одного. Обязательно наличие коллектора.");
    const std::string svg = readWholeFile(dir / "bad.svg").value_or("");
    EXPECT_NE(svg.find(kHighlight), std::string::npos);
    EXPECT_NE(svg.find(">Батарея: "), std::string::npos);
    EXPECT_EQ(svg.find(" кг<"), std::string::npos);
}

// A network too wide for one A3 sheet: "--schematic big.png" writes one PNG a sheet and names them on
// stderr; the PDF is one file of as many pages; what the run prints is what it prints without them.
TEST(CliSchematic, ALargeNetworkIsDrawnOnSeveralSheets) {
    test::TempDir dir;
    {
        test::CurrentDir here(dir.path());
        RecordingUi ui;
        AppState state;
        ASSERT_TRUE(startUp(state, ui));
        ObjectList list;
        list.push_back(test::calculatedOneModuleObject(state));
        // A tree of tees below section No. 1: 128 nozzle sections seven levels down.
        int number = 1;
        std::function<void(SectionRecord&, int)> grow = [&](SectionRecord& parent, int depth) {
            parent.children.emplace();
            for (int c = 0; c < 2; ++c) {
                auto s = std::make_unique<SectionRecord>();
                s->number = ++number;
                s->length = 2;
                s->diameter = 20;
                FitingUse fiting{};
                fiting.fitingIndex = depth == 1 ? 0 : 2; // the nozzle at the ends, a tee above them
                fiting.count = 1;
                fiting.zoneIndex = depth == 1 ? 0 : -1;
                s->fittings = std::vector<FitingUse>{fiting};
                SectionRecord& child = *s;
                parent.children->push_back(std::move(s));
                if (depth > 1)
                    grow(child, depth - 1);
            }
        };
        grow(*(*list[0].network->sections)[0], 7);
        saveObjects(dir / "objects.vlk", list);
    }
    const auto plain = test::runCli(dir.path(), "calc objects.vlk 1");
    const auto drawn = test::runCli(dir.path(), "calc objects.vlk 1 --schematic big.png --schematic big.pdf");
    ASSERT_EQ(drawn.status, plain.status) << drawn.err;
    EXPECT_EQ(drawn.json, plain.json);
    EXPECT_FALSE(std::filesystem::exists(dir / "big.png"));
    std::size_t sheets = 0;
    while (std::filesystem::exists(dir / ("big-" + std::to_string(sheets + 1) + ".png")))
        ++sheets;
    ASSERT_GT(sheets, 1u);
    // The first line (a sanitizer may add its own after it).
    EXPECT_EQ(drawn.err.substr(0, drawn.err.find('\n') + 1),
              "velkor-cli: схема не помещается на один лист и сохранена по листам (листов: " +
                  std::to_string(sheets) + "): big-1.png … big-" + std::to_string(sheets) + ".png\n");
    const std::string pdf = readWholeFile(dir / "big.pdf").value_or("");
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/MediaBox"); at != std::string::npos; at = pdf.find("/MediaBox", at + 1))
        ++pages;
    EXPECT_EQ(pages, sheets);
}

TEST(CliSchematic, AnUnknownFormatIsAUsageError) {
    test::TempDir dir;
    const auto run = test::runCli(dir.path(), "calc objects.vlk 1 --schematic net.jpg");
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "net.jpg"));
}

} // namespace
} // namespace velkor
