// velkor-cli calc on an object file holding the small three-module network of the hand check: the figures
// it prints are those worked out by hand from the method, not those of another run of the program.

#include "CliSupport.h"
#include "NetworkFixtures.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "objects/ObjectFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace velkor {
namespace {

using test::addChild;
using test::elbow;
using test::fiting;
using test::listOf;
using test::nozzle;
using test::section;
using test::tee;

using test::CliRun;

CliRun runCalc(const test::TempDir& dir, const std::string& args) {
    return test::runCli(dir.path(), "calc " + args);
}

// A zone of 4 x 3 x 2 m at 2 kg/m3: (4 + 1) (3 + 1) (2 + 1) = 60 m3, 120 kg rounded up to 120.1 kg, two
// nozzles. The delivered CO2, the module "2ЛТ(150-40-12)" (equivalent length 3 m) and the hose
// "РВД 16.25.1000" (1000 mm, 16 mm). The network: collector 1.2 m of 50 mm with two elbows; node No. 1
// 6 m of 32 mm, a through-tee and an elbow; No. 2 3 m of 20 mm, two elbows and a nozzle; No. 3 4.5 m of
// 25 mm, a nozzle and a narrowing.
ObjectEntry storedObject() {
    ObjectEntry object;
    setFieldText(object.header.contractDate, "01.02.2026");
    object.header.agentIndex = 2;
    object.header.moduleIndex = 1;
    object.header.massConcentrationNorm = 2;
    object.header.dischargeTimeNorm = 30;
    ZoneRecord zone{};
    setFieldText(zone.name, "Зона 1");
    zone.length = 4;
    zone.width = 3;
    zone.height = 2;
    zone.nozzleCount = 2;
    object.zones.push_back(zone);
    auto collector = section(kCollectorNumber, 1.2, 50, {elbow(2)});
    SectionRecord& node = addChild(*collector, section(1, 6, 32, {tee(), elbow()}));
    addChild(node, section(2, 3, 20, {elbow(2), nozzle(0)}));
    addChild(node, section(3, 4.5, 25, {nozzle(0), fiting(4)}));
    setFieldText(collector->name, "Коллектор");
    object.network = std::make_unique<BatareyRecord>();
    object.network->rukavIndex = 1;
    object.network->sections = listOf(std::move(collector));
    return object;
}

CliRun calcStored(const test::TempDir& dir, const std::string& options) {
    ObjectList list;
    list.push_back(storedObject());
    saveObjects(dir / "objects.vlk", list);
    return runCalc(dir, "objects.vlk 1 " + options);
}

TEST(HydraulicsCliCheck, PrintsTheFiguresWorkedOutByHand) {
    test::TempDir dir;
    const CliRun run = calcStored(dir, "--modules 3");
    ASSERT_EQ(run.status, 0) << run.err;
    // Three modules of 40 l hold 3 x 40 x 0.72 = 86.4 kg of CO2, less than the 126.11 kg stored: the
    // design checks say so after the success, and the mass calculation's five modules would hold it.
    const std::string remark = "Модули не вмещают ГОТВ: общая масса 126.11 кг больше, чем 3 x 40 л x 0.72 "
                               "кг/л = 86.4 кг; расчет массы дает модулей: 5";
    EXPECT_EQ(run.json["messages"], nlohmann::ordered_json::array({"Замечания:\n1. " + remark}));
    ASSERT_EQ(run.json["warnings"].size(), 1u);
    EXPECT_EQ(run.json["warnings"][0]["code"], "module-capacity");
    EXPECT_EQ(run.json["warnings"][0]["text"], remark);
    EXPECT_EQ(run.json["result"], 0);
    const auto& object = run.json["object"];
    const auto& zone = object["zones"][0];
    EXPECT_EQ(zone["mass"].get<double>(), 120.1);
    EXPECT_EQ(object["header"]["moduleCount"], 3);
    EXPECT_EQ(object["header"]["hydraulicsDone"], 1);
    EXPECT_NEAR(object["header"]["networkVolume"].get<double>(), 0.010334, 1e-15);
    EXPECT_NEAR(zone["pipeArea"].get<double>(), 0.0008050324375, 1e-16);

    // The characteristics do not depend on the mass: the same figures as for the 120 kg zone by hand.
    const auto& node = object["network"]["sections"][0]["children"][0];
    EXPECT_EQ(object["network"]["sections"][0]["nozzlesBelow"], 2);
    EXPECT_EQ(node["nozzlesBelow"], 2);
    const double m2 = node["children"][0]["fittings"][1]["characteristic"].get<double>();
    const double m3 = node["children"][1]["fittings"][0]["characteristic"].get<double>();
    EXPECT_NEAR(m2, 60.229922154065638, 60.23 * 1e-12);
    EXPECT_NEAR(m3, 42.874625072009880, 42.87 * 1e-12);
    EXPECT_NEAR(zone["networkCharacteristic"].get<double>(), 51.552273613037759, 51.55 * 1e-12);

    // From 0.000536 m2 (120.1 kg at 11500 kg/(s m2) in 30 s) the fit meets 30 s on its fifth pass at
    // F = 0.000222314285377512 m2, stored rounded up.
    EXPECT_NEAR(zone["nozzleArea"].get<double>(), 0.000223, 1e-15);
    EXPECT_NEAR(zone["dischargeTime"].get<double>(), 29.977577391853295, 30 * 1e-10);
}

TEST(HydraulicsCliCheck, ManualModeIsOnePassOnTheEstimate) {
    test::TempDir dir;
    const CliRun run = calcStored(dir, "--modules 3 --manual");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json["result"], 0);
    const auto& zone = run.json["object"]["zones"][0];
    // t = 0.95 * 120.1 / (q * 0.65 * 0.000536) with q = 20762.6975707399 kg/(s m2) for S = 51.5522736.
    EXPECT_NEAR(zone["dischargeTime"].get<double>(), 15.772650798378140, 15.77 * 1e-12);
    EXPECT_NEAR(zone["nozzleArea"].get<double>(), 0.000537, 1e-15);
}

// The faulty objects a reviewing engineer meets, each through velkor-cli: the warning on standard error
// and in the JSON member warnings with the status 0, and the block "Замечания" at the end of the text
// report; the object itself, with enough modules, gives none. (A nozzle count other than the network's
// makes this network's fit fail; the checks' own table has it.)
TEST(HydraulicsCliCheck, FaultyObjectsAreToldOnStderrInTheJsonAndInTheReport) {
    const struct {
        const char* name;
        std::function<void(ObjectEntry&)> change;
        const char* modules;
        const char* code; // nullptr: no warning
    } cases[] = {
        {"sound", [](ObjectEntry&) {}, "5", nullptr},
        {"forced below the mass", [](ObjectEntry&) {}, "3", "module-capacity"},
        {"orifice wider than its pipe",
         [](ObjectEntry& o) {
             SectionRecord& node = *o.network->sections->front()->children->front();
             node.children->front()->diameter = 12;
             node.children->at(1)->diameter = 32;
         },
         "5", "orifice-above-pipe"},
        {"a long branch beside a short one",
         [](ObjectEntry& o) {
             SectionRecord& node = *o.network->sections->front()->children->front();
             node.children->front()->length = 40;
         },
         "5", "unevenness"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ObjectList list;
        list.push_back(storedObject());
        c.change(list.front());
        saveObjects(dir / "objects.vlk", list);
        const CliRun run = runCalc(dir, std::string("objects.vlk 1 --text-report r --modules ") + c.modules);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.json["result"], 0);
        const auto& warnings = run.json["warnings"];
        const std::string report = fromCp1251(readWholeFile(dir / "r.txt").value_or(""));
        if (!c.code) {
            EXPECT_EQ(warnings, nlohmann::ordered_json::array());
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(report.find("Замечания"), std::string::npos);
            continue;
        }
        bool found = false;
        for (const auto& w : warnings) {
            found = found || w["code"] == c.code;
            EXPECT_NE(run.err.find("velkor-cli: Замечания: " + w["text"].get<std::string>() + "\n"),
                      std::string::npos)
                << run.err;
            EXPECT_NE(report.find(w["text"].get<std::string>() + "\r\n"), std::string::npos) << report;
        }
        EXPECT_TRUE(found) << warnings.dump();
        EXPECT_NE(report.find("\r\nЗамечания\r\n1. "), std::string::npos) << report;
    }
}

// "--schematic" after a run with design warnings: the sections they name are drawn in the fault's red in
// the SVG (their labels' fill) and make the PNG a colour one; a sound run draws neither.
TEST(HydraulicsCliCheck, TheSchematicMarksTheSectionsTheWarningsName) {
    for (const bool uneven : {false, true}) {
        SCOPED_TRACE(uneven ? "uneven" : "sound");
        test::TempDir dir;
        ObjectList list;
        list.push_back(storedObject());
        if (uneven)
            list.front().network->sections->front()->children->front()->children->front()->length = 40;
        saveObjects(dir / "objects.vlk", list);
        const CliRun run = runCalc(dir, "objects.vlk 1 --modules 5 --schematic s.svg --schematic s.png");
        ASSERT_EQ(run.status, 0) << run.err;
        std::set<std::string> named;
        for (const auto& w : run.json["warnings"])
            if (!w["section"].is_null())
                named.insert("№" + std::to_string(w["section"].get<int>()));
        EXPECT_EQ(named.empty(), !uneven) << run.json["warnings"].dump();
        pugi::xml_document svg;
        ASSERT_TRUE(svg.load_file((dir / "s.svg").c_str()));
        std::set<std::string> red;
        for (const auto& node : svg.select_nodes("//text[@fill='#d90d0d']"))
            red.insert(node.node().text().get());
        for (const std::string& title : named)
            EXPECT_EQ(red.count(title), 1u) << title;
        EXPECT_EQ(red.empty(), !uneven);
        EXPECT_EQ(red.count("№1"), 0u);
        // The PNG's colour type (IHDR, byte 25): 2 for RGB with a mark in colour, 0 for grey.
        const std::string png = readWholeFile(dir / "s.png").value_or("");
        ASSERT_GT(png.size(), 25u);
        EXPECT_EQ(png[25], uneven ? 2 : 0);
    }
}

// A negative length in a file made elsewhere: the calculation refuses it, naming the section.
TEST(HydraulicsCliCheck, ANegativeLengthInAFileIsRefused) {
    test::TempDir dir;
    ObjectList list;
    list.push_back(storedObject());
    list.front().network->sections->front()->children->front()->children->at(1)->length = -4.5;
    saveObjects(dir / "objects.vlk", list);
    const CliRun run = runCalc(dir, "objects.vlk 1 --modules 5");
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.json["result"].is_null());
    EXPECT_EQ(run.json["messages"],
              nlohmann::ordered_json::array({"Участок №3: длина участка не может быть отрицательной"}));
    EXPECT_EQ(run.json["warnings"], nlohmann::ordered_json::array());
}

} // namespace
} // namespace velkor
