// velkor-cli calc --parts-report on a branched network built with copy and paste: the JSON's parts and
// the document's rows against sums worked out in the test from the object the run printed.
#include "CliSupport.h"
#include "DocxReader.h"
#include "TestSupport.h"
#include "core/UserSettings.h"
#include "editor/EditorTestSupport.h"
#include "editor/NetworkTabModel.h"
#include "editor/ObjectEditorModel.h"
#include "editor/Startup.h"
#include "network/Hydraulics.h"
#include "objects/ObjectFile.h"
#include "reports/PartsReport.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace velkor {
namespace {

constexpr int kElbow = 1;

// The section dialog types what the test asks; the fitting dialog adds the fitting-book positions given.
struct Dialogs final : NetworkDialogRunner {
    std::string length, diameter;
    std::vector<int> fitings;
    bool runFitingDialog(FitingDialogModel& d) override {
        d.chooseType(m_next);
        return d.save();
    }
    bool runSectionDialog(SectionDialogModel& d) override {
        d.setLengthText(length);
        d.setDiameterText(diameter);
        for (const int f : fitings) {
            m_next = f;
            d.addFitingClick(*this);
        }
        return d.save();
    }
    bool runBatareyDialog(BatareyDialogModel& d) override { return d.chooseHose(0), d.save(); }

private:
    int m_next = 0;
};

class CliParts : public ::testing::Test {
protected:
    // One module; section No. 1 (5 m of 32 mm, a tee) feeds a nozzle section (1.5 m of 20 mm, an elbow)
    // and section 3 (2 m of 26 mm, a tee), which feeds a pasted copy of the nozzle section and an end
    // section of 2 m of 20 mm: three nozzles.
    CliParts() {
        test::CurrentDir here(dir.path());
        RecordingUi ui;
        EXPECT_TRUE(startUp(state, ui));
        state.accessLevel = kAccessUser;
        ObjectEditorModel editor(state, ui);
        EXPECT_TRUE(editor.open(nullptr, test::kToday));
        test::typeNewObject(editor, "2");
        editor.setText(EditorBox::ZoneNozzleCount, "3");
        editor.chooseModule(4);
        EXPECT_TRUE(editor.calculateMass());
        NetworkTabModel& tab = editor.networkTab();
        Dialogs d;
        auto run = [&](std::size_t node, const char* length, const char* diameter, std::vector<int> fitings,
                       bool add) {
            tab.select(node);
            d.length = length;
            d.diameter = diameter;
            d.fitings = std::move(fitings);
            add ? tab.addClick(d) : tab.editClick(d);
        };
        run(0, "", "", {}, false);                          // the battery: the first hose
        run(1, "5", "32", {kThroughTeeFiting}, false);      // section No. 1
        run(1, "1.5", "20", {kElbow, kNozzleFiting}, true); // 2: a tooth
        tab.copyClick();                                    // the tooth, selected after adding
        run(1, "2", "26", {kThroughTeeFiting}, true);       // 3
        tab.pasteClick();                                   // 4: the tooth again, below 3
        run(3, "2", "20", {kNozzleFiting}, true);           // 5
        EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
        EXPECT_EQ(editor.calculateHydraulics(), static_cast<int>(HydraulicsResult::Success))
            << (ui.texts().empty() ? std::string() : ui.texts().front());
        EXPECT_TRUE(editor.save());
        ObjectList list;
        list.push_back(std::move(*editor.takeResult()));
        saveObjects(dir / "objects.vlk", list);
    }

    test::TempDir dir;
    AppState state;
};

// The test's own sums over the printed network.
struct Sums {
    std::map<double, double> lengths;
    std::map<int, long long> fitings;
    std::map<int, long long> nozzles;
};

void walk(const nlohmann::ordered_json& sections, Sums& sums) {
    for (const auto& s : sections) {
        sums.lengths[s["diameter"].get<double>()] += s["length"].get<double>();
        for (const auto& f : s["fittings"]) {
            const int type = f["fitingIndex"];
            (type == 0 ? sums.nozzles[f["zoneIndex"].get<int>()] : sums.fitings[type]) +=
                f["count"].get<int>();
        }
        walk(s["children"], sums);
    }
}

std::string cellText(const nlohmann::json& cell) {
    std::string text;
    for (const auto& p : cell)
        text += (text.empty() ? "" : "\n") + p.at("text").get<std::string>();
    return text;
}

TEST_F(CliParts, TheDocumentAndTheJsonHoldTheSumsOfTheTree) {
    const test::CliRun run = test::runCli(dir.path(), "calc objects.vlk 1 --parts-report equipment");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& out = run.json;
    EXPECT_EQ(out["result"], 0);
    EXPECT_TRUE(out["messages"].empty()) << out.dump();
    Sums sums;
    walk(out["object"]["network"]["sections"], sums);
    EXPECT_EQ(sums.nozzles.at(0), 3);
    EXPECT_EQ(sums.fitings.at(kElbow), 2);

    const auto& parts = out["parts"];
    ASSERT_TRUE(parts.is_array());
    std::map<double, double> pipes;
    std::map<int, long long> fitings, nozzles;
    std::vector<double> pipeOrder;
    for (const auto& p : parts) {
        const std::string kind = p["kind"];
        if (kind == "module" || kind == "hose") {
            EXPECT_EQ(p["quantity"], out["object"]["header"]["moduleCount"]) << kind;
        }
        if (kind == "pipe") {
            pipes[p["diameter"].get<double>()] = p["quantity"].get<double>();
            pipeOrder.push_back(p["diameter"].get<double>());
        }
        if (kind == "fiting")
            fitings[p["book"].get<int>()] += p["quantity"].get<long long>(); // one row per diameter
        if (kind == "nozzle") {
            nozzles[p["zone"].get<int>()] = p["quantity"].get<long long>();
            const auto& zone = out["object"]["zones"][0];
            const double area = zone["nozzleArea"].get<double>() / zone["nozzleCount"].get<double>();
            EXPECT_NEAR(p["orificeDiameter"].get<double>(), std::sqrt(4 * area / std::numbers::pi) * 1000,
                        0.05 + 1e-9);
            EXPECT_NEAR(p["orificeArea"].get<double>(), area * 1e6, 0.05 + 1e-9);
        }
        if (kind == "agent") {
            EXPECT_NEAR(p["quantity"].get<double>(), out["object"]["header"]["totalMass"].get<double>(),
                        0.005);
        }
    }
    ASSERT_EQ(pipes.size(), sums.lengths.size());
    for (const auto& [d, length] : sums.lengths)
        EXPECT_NEAR(pipes.at(d), length, 1e-9) << d;
    EXPECT_EQ(pipeOrder, (std::vector<double>{20, 26, 32})); // the order of the pipe-size book
    EXPECT_EQ(fitings, sums.fitings);
    EXPECT_EQ(nozzles, sums.nozzles);

    // The document's rows are the JSON's rows.
    const nlohmann::json docx = test::readDocx(dir / "equipment.docx");
    EXPECT_EQ(docx["sections"][0]["orientation"], "LANDSCAPE");
    const nlohmann::json* table = nullptr;
    for (const auto& block : test::bodyOf(docx))
        if (block["type"] == "table")
            table = &block;
    ASSERT_TRUE(table);
    // The table: the header, then each section's title before its rows.
    std::vector<std::size_t> tableRow; // of each part
    std::size_t at = 1;
    std::string section;
    for (const auto& p : parts) {
        if (p["section"] != section) {
            section = p["section"];
            EXPECT_EQ(cellText((*table)["cells"][at][1]), section);
            ++at;
        }
        tableRow.push_back(at++);
    }
    ASSERT_EQ((*table)["rows"].get<std::size_t>(), at);
    for (std::size_t r = 0; r < parts.size(); ++r) {
        const auto& row = (*table)["cells"][tableRow[r]];
        EXPECT_EQ(cellText(row[0]), std::to_string(parts[r]["position"].get<int>()));
        EXPECT_EQ(cellText(row[1]), parts[r]["name"]);
        EXPECT_EQ(cellText(row[5]), parts[r]["unit"]);
        EXPECT_EQ(std::stod(cellText(row[6])), parts[r]["quantity"].get<double>()) << r;
    }
    // The main inscription of the first sheet names the document by the contract and the object.
    const auto& stamp = docx["sections"][0]["firstFooter"]["tables"].at(0);
    bool code = false, object = false;
    for (const auto& row : stamp["cells"])
        for (const auto& cell : row) {
            code |= cellText(cell) == "17/24-АГПТ.СО";
            object |= cellText(cell).find(out["object"]["header"]["objectName"].get<std::string>()) == 0;
        }
    EXPECT_TRUE(code);
    EXPECT_TRUE(object);
}

// Without a successful hydraulic calculation there is no list: the JSON's parts is null, the command
// says why and writes nothing, and the run ends with the status of a failed calculation.
TEST_F(CliParts, NoListWithoutCurrentHydraulicResults) {
    const test::CliRun run = test::runCli(dir.path(), "calc objects.vlk 1 --time 0 --parts-report equipment");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(run.json["parts"].is_null());
    const auto& messages = run.json["messages"];
    EXPECT_NE(std::find(messages.begin(), messages.end(), kPartsNeedHydraulics), messages.end())
        << messages.dump();
    EXPECT_FALSE(std::filesystem::exists(dir / "equipment.docx"));
}

// The main inscription from the user's settings file, any field replaced for one run by --stamp; the
// sheet A4 on request; a key the inscription lacks is a usage error.
TEST_F(CliParts, TheInscriptionTakesTheUsersSettingsAndTheStampOptions) {
    test::TempDir config;
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    UserSettings settings;
    settings.values["stamp.organisation"] = "ООО «Пожзащита»";
    settings.values["stamp.developer"] = "Иванов";
    settings.values["stamp.stage"] = "П";
    ASSERT_TRUE(writeUserSettings(config.path() / "velkor" / "velkor.conf", settings));
    const test::CliRun run = test::runCli(
        dir.path(), "calc objects.vlk 1 --parts-report list --stamp developer=Сергеев --stamp 'code=ОБ-7.СО' "
                    "--stamp sheet=A4");
    const test::CliRun wrong = test::runCli(dir.path(), "calc objects.vlk 1 --stamp author=Я");
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json docx = test::readDocx(dir / "list.docx");
    const auto& section = docx["sections"][0];
    EXPECT_NEAR(section["pageWidth"].get<double>(), 297 * 36000, 36000);
    std::vector<std::string> texts;
    for (const auto& row : section["firstFooter"]["tables"].at(0)["cells"])
        for (const auto& cell : row)
            texts.push_back(cellText(cell));
    for (const char* text : {"ООО «Пожзащита»", "Сергеев", "П", "ОБ-7.СО"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Иванов"), texts.end());
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("неизвестное поле основной надписи \"author\""), std::string::npos) << wrong.err;
}

} // namespace
} // namespace velkor
