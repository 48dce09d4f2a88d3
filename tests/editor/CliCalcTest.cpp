// velkor-cli calc, run as a user runs it, against the editor's model run in the test itself.
#include "CliSupport.h"
#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "core/SafeFile.h"
#include "editor/NetworkTabModel.h"
#include "editor/ObjectEditorModel.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"
#include "refdata/Passwords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace velkor {
namespace {

using test::CliRun;

CliRun runCalc(const test::TempDir& dir, const std::string& args, const std::string& input = "") {
    return test::runCli(dir.path(), "calc " + args, input.empty() ? "" : input + "\n");
}

// The folder of a run: the factory reference books and an object file with `objects`.
struct Folder {
    test::TempDir dir;
    AppState state;
    Folder() {
        test::CurrentDir here(dir.path());
        RecordingUi ui;
        EXPECT_TRUE(startUp(state, ui));
        state.accessLevel = kAccessUser;
    }
    void write(std::initializer_list<const ObjectEntry*> objects) {
        ObjectList list;
        for (const ObjectEntry* o : objects)
            list.push_back(copyObject(*o));
        saveObjects(dir / "objects.vlk", list);
    }
};

// What the program does in the editor for `args`, run here: the figures the CLI must print.
nlohmann::ordered_json expectedObject(const AppState& state, const ObjectEntry& stored,
                                      const std::function<void(ObjectEditorModel&)>& steps,
                                      std::optional<int>* result, std::vector<std::string>* messages) {
    RecordingUi ui;
    ObjectEditorModel editor(state, ui);
    EXPECT_TRUE(editor.open(&stored));
    EXPECT_TRUE(editor.calculateMass());
    steps(editor);
    *result = editor.calculateHydraulics();
    *messages = ui.texts();
    return objectJson(editor.workingCopy());
}

TEST(CliCalc, AutomaticRunMatchesTheEditor) {
    Folder f;
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&stored});
    const CliRun run = runCalc(f.dir, "objects.vlk 1");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::optional<int> result;
    std::vector<std::string> messages;
    const auto expected = expectedObject(
        f.state, stored, [](ObjectEditorModel&) {}, &result, &messages);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(run.json["messages"], nlohmann::ordered_json(messages));
    EXPECT_EQ(run.json["result"], 0);
    EXPECT_EQ(run.json["object"], expected);
    const auto& zone = run.json["object"]["zones"][0];
    EXPECT_LE(std::fabs(zone["dischargeTime"].get<double>() - 30.0), 0.1);
    EXPECT_EQ(run.json["object"]["header"]["hydraulicsDone"], 1);
    EXPECT_EQ(run.json["object"]["header"]["massDone"], 1);
    EXPECT_EQ(run.json["object"]["header"]["moduleCount"], 1);
    // Without --save the file stays as it was.
    EXPECT_EQ(objectJson(loadObjects(f.dir / "objects.vlk").at(0)), objectJson(stored));
}

TEST(CliCalc, ManualTimeMatchesTheEditor) {
    Folder f;
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&stored});
    const CliRun run = runCalc(f.dir, "objects.vlk 1 --time 45.5 --manual");
    ASSERT_EQ(run.status, 0) << run.err;
    std::optional<int> result;
    std::vector<std::string> messages;
    const auto expected = expectedObject(
        f.state, stored,
        [](ObjectEditorModel& e) {
            e.setText(EditorBox::DischargeTime, "45.5");
            e.setAutomaticMode(false);
        },
        &result, &messages);
    EXPECT_EQ(run.json["object"], expected);
    EXPECT_EQ(run.json["result"], result ? nlohmann::ordered_json(*result) : nlohmann::ordered_json());
    EXPECT_EQ(run.json["messages"], nlohmann::ordered_json(messages));
}

// The JSON never contradicts itself: `object` is the working copy, whose header takes the boxes only on a
// save, and `inputs` tells what the hydraulic calculation read, which the zone's figures were computed for.
TEST(CliCalc, InputsTellWhatTheRunUsedAndTheHeaderWaitsForTheSave) {
    Folder f;
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&stored});
    struct Case {
        const char* args;
        double time;
        bool automatic;
    };
    const Case cases[] = {
        {"", 30, true},          {"--time 45", 45, true}, {"--time 0", 0, true},
        {"--time 10", 10, true}, {"--time 29", 29, true}, {"--time 45.5 --manual", 45.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = runCalc(f.dir, std::string("objects.vlk 1 ") + c.args);
        const auto& inputs = run.json["inputs"];
        ASSERT_TRUE(inputs.is_object()) << run.out;
        EXPECT_EQ(inputs["dischargeTimeNorm"], c.time);
        EXPECT_EQ(inputs["moduleCount"], 1);
        EXPECT_EQ(inputs["automatic"], c.automatic);
        // The working copy keeps the 30 s every mass calculation starts from until the save.
        EXPECT_EQ(run.json["object"]["header"]["dischargeTimeNorm"], 30);
        // The automatic fit reaches the time the run used (a time of 0 is "not set": no fit).
        if (c.automatic && c.time > 0 && run.json["result"] == 0)
            EXPECT_LE(std::fabs(run.json["object"]["zones"][0]["dischargeTime"].get<double>() - c.time), 0.1);
    }
    // The module count of the up-down.
    const CliRun two = runCalc(f.dir, "objects.vlk 1 --modules 2");
    EXPECT_EQ(two.json["inputs"]["moduleCount"], 2);
    EXPECT_EQ(two.json["object"]["header"]["moduleCount"], 2);
    // The save writes the box into the header: then the object and the inputs agree (45 s is beyond this
    // network's reduced flow, a failed calculation the save still stores as the program does).
    const CliRun saved = runCalc(f.dir, "objects.vlk 1 --time 45 --save");
    ASSERT_EQ(saved.status, 3) << saved.err;
    EXPECT_EQ(saved.json["inputs"]["dischargeTimeNorm"], 45);
    EXPECT_EQ(saved.json["object"]["header"]["dischargeTimeNorm"], 45);
    EXPECT_EQ(loadObjects(f.dir / "objects.vlk").at(0).header.dischargeTimeNorm, 45);
}

// A run that never reached the controls of the window has no inputs.
TEST(CliCalc, NoInputsWithoutTheMassCalculation) {
    Folder f;
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&stored});
    const CliRun missing = runCalc(f.dir, "objects.vlk 5");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.json["inputs"].is_null());
}

TEST(CliCalc, ModuleCountFromTheUpDownReachesTheHydraulics) {
    Folder f;
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&stored});
    const CliRun run = runCalc(f.dir, "objects.vlk 1 --modules 2");
    ASSERT_EQ(run.status, 3) << run.err; // the hydraulic calculation stopped at its check
    EXPECT_EQ(run.json["messages"],
              nlohmann::ordered_json({"Количество баллонов больше одного. Обязательно наличие коллектора."}));
    EXPECT_TRUE(run.json["result"].is_null());
    EXPECT_EQ(run.json["object"]["header"]["moduleCount"], 2);
    // The up-down's range clamps what is asked.
    const CliRun clamped = runCalc(f.dir, "objects.vlk 1 --modules 250");
    EXPECT_EQ(clamped.json["object"]["header"]["moduleCount"], 100);
}

TEST(CliCalc, SaveRewritesTheFileWithTheEditorsResult) {
    Folder f;
    ObjectEntry other = test::calculatedOneModuleObject(f.state);
    setFieldText(other.header.objectName, "Другой");
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&other, &stored});
    const CliRun run = runCalc(f.dir, "objects.vlk 2 --save");
    ASSERT_EQ(run.status, 0) << run.err;
    const ObjectList saved = loadObjects(f.dir / "objects.vlk");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(objectJson(saved[1]), run.json["object"]);
    EXPECT_EQ(objectJson(saved[0]), objectJson(other));
    EXPECT_EQ(run.json["object"]["header"]["massDone"], 1);
    // The header takes the boxes: the total mass as shown, rounded to 2 decimals.
    const double total = run.json["object"]["header"]["totalMass"].get<double>();
    EXPECT_EQ(total, std::round(total * 100) / 100);
}

TEST(CliCalc, FailedMassCalculationSkipsTheNetworkSteps) {
    Folder f;
    ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    stored.zones[0].length = 0.5;
    f.write({&stored});
    const CliRun run = runCalc(f.dir, "objects.vlk 1 --modules 5 --save");
    ASSERT_EQ(run.status, 3) << run.err; // no calculation succeeded
    EXPECT_EQ(run.json["messages"], nlohmann::ordered_json({"Не задана длина помещения!"}));
    EXPECT_TRUE(run.json["result"].is_null());
    EXPECT_EQ(run.json["object"]["header"]["massDone"], 0);
    EXPECT_EQ(run.json["object"]["header"]["moduleCount"], 0);
    // h. happens in any case: the stale results are saved.
    EXPECT_EQ(objectJson(loadObjects(f.dir / "objects.vlk").at(0)), run.json["object"]);
}

TEST(CliCalc, EditorRefusingToSaveLeavesTheFile) {
    Folder f;
    ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    setFieldText(stored.header.customer, "  ");
    f.write({&stored});
    const std::string before = readWholeFile(f.dir / "objects.vlk").value_or("");
    const CliRun run = runCalc(f.dir, "objects.vlk 1 --save");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json["messages"], nlohmann::ordered_json({"Необходимо указать заказчика"}));
    EXPECT_EQ(run.json["result"], 0);
    EXPECT_EQ(readWholeFile(f.dir / "objects.vlk").value_or(""), before);
}

TEST(CliCalc, RefusedOpeningExitsOne) {
    Folder f;
    ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    setFieldText(stored.header.contractDate, "31.02.2024");
    f.write({&stored});
    const CliRun run = runCalc(f.dir, "objects.vlk 1 --save");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.json["messages"], nlohmann::ordered_json({"'31.02.2024' - недопустимая дата",
                                                            "Ошибка открытия формы \"Объект\" !"}));
    EXPECT_TRUE(run.json["result"].is_null());
    EXPECT_TRUE(run.json["object"].is_null());
    // The line on stderr gives the editor's reason.
    EXPECT_EQ(run.err, "velkor-cli: Окно объекта не открыло объект 1: '31.02.2024' - недопустимая дата\n");
}

// An object as the file holds it, with figures worked out by hand below: carbon dioxide (fill 0.72 kg/l,
// 14.9 kg/m3 under pressure, q = 11500) in 2ЛТ(150-40-12) modules (40 l, no residue).
ObjectEntry handObject() {
    ObjectEntry e;
    setFieldText(e.header.contractNo, "5/26");
    setFieldText(e.header.contractDate, "10.01.2026");
    setFieldText(e.header.customer, "ООО \"Заказчик\"");
    setFieldText(e.header.objectName, "Архив");
    e.header.agentIndex = 2;
    e.header.moduleIndex = 1;
    e.header.t0 = 20;
    e.header.pipeVolume = 0.04;
    e.header.massConcentrationNorm = 0.7;
    e.header.dischargeTimeNorm = 60; // every calculation starts again from 30 s
    ZoneRecord z{};
    setFieldText(z.name, "Архив");
    z.length = 10;
    z.width = 6;
    z.height = 3.5;
    z.nozzleCount = 3;
    e.zones.push_back(z);
    return e;
}

TEST(CliCalc, PrintedFiguresMatchTheHandArithmetic) {
    Folder f;
    const ObjectEntry stored = handObject();
    f.write({&stored});
    const CliRun run = runCalc(f.dir, "objects.vlk 1");
    ASSERT_EQ(run.status, 3) << run.err; // the mass only: the network is not complete
    const auto& header = run.json["object"]["header"];
    const auto& zone = run.json["object"]["zones"][0];
    // V = 11 x 7 x 4.5 = 346.5 m3; 0.7 x 346.5 = 242.55 -> 242.6 kg.
    EXPECT_NEAR(zone["mass"].get<double>(), 242.6, 1e-12);
    // 242.6 / 11500 / 0.65 / 30 = 0.00108183 -> 0.001082 m2.
    EXPECT_NEAR(zone["nozzleArea"].get<double>(), 0.001082, 1e-12);
    // 0.04 x 14.9 = 0.596 kg in the pipes.
    EXPECT_NEAR(header["pipeResidue"].get<double>(), 0.596, 1e-12);
    // X = 40 x 0.72 = 28.8 kg; 1.05 x (242.6 + 0.596) / 28.8 = 8.8665 -> 9 modules.
    EXPECT_EQ(header["moduleCount"], 9);
    // 1.05 x (242.6 + 0.596 + 9 x 0) = 255.3558 kg, not rounded in the working copy.
    EXPECT_NEAR(header["totalMass"].get<double>(), 255.3558, 1e-9);
    EXPECT_EQ(header["dischargeTimeNorm"], 30.0);
    EXPECT_EQ(header["agentReducedFlow"], 11500.0);
    EXPECT_EQ(header["massDone"], 1);
    // Nine modules: a collector, without a hose yet, which the hydraulic calculation refuses first.
    EXPECT_EQ(run.json["object"]["network"]["sections"][0]["number"], -1);
    EXPECT_EQ(run.json["messages"],
              nlohmann::ordered_json({"Для батареи должен быть указан рукав высокого давления."}));
    EXPECT_TRUE(run.json["result"].is_null());

    // Twelve modules and 45 s, saved: the header takes the boxes.
    const CliRun saved = runCalc(f.dir, "objects.vlk 1 --modules 12 --time 45 --save");
    ASSERT_EQ(saved.status, 3) << saved.err;
    const auto& h = saved.json["object"]["header"];
    EXPECT_EQ(h["moduleCount"], 12);
    // 255.3558 / 40 / 12 = 0.53199 -> 0.53 kg/l; the total as shown, 255.36 kg; the residue 0.6 kg.
    EXPECT_NEAR(h["fillRatio"].get<double>(), 0.53, 1e-12);
    EXPECT_NEAR(h["totalMass"].get<double>(), 255.36, 1e-12);
    EXPECT_NEAR(h["pipeResidue"].get<double>(), 0.6, 1e-12);
    EXPECT_EQ(h["dischargeTimeNorm"], 45.0);
    // 242.6 / 11500 / 0.65 / 45 = 0.00072122 -> 0.000722 m2.
    EXPECT_NEAR(saved.json["object"]["zones"][0]["nozzleArea"].get<double>(), 0.000722, 1e-12);
    const ObjectList file = loadObjects(f.dir / "objects.vlk");
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].header.moduleCount, 12);
    EXPECT_NEAR(file[0].header.fillRatio, 0.53, 1e-12);
    EXPECT_NEAR(file[0].zones[0].mass, 242.6, 1e-12);
}

TEST(CliCalc, AReportTheProgramDeclinesIsNoFailureOfTheRun) {
    // The network has no hose yet: the hydraulic calculation and then the report stop with the message.
    Folder f;
    const ObjectEntry stored = handObject();
    f.write({&stored});
    const CliRun run = runCalc(f.dir, "objects.vlk 1 --text-report rep --docx-report rep");
    EXPECT_EQ(run.status, 3) << run.err; // the calculation's failure, not the file system's
    EXPECT_EQ(run.json["messages"], nlohmann::ordered_json(std::vector<std::string>(
                                        3, "Для батареи должен быть указан рукав высокого давления.")));
    EXPECT_FALSE(std::filesystem::exists(f.dir / "rep.txt"));
    EXPECT_FALSE(std::filesystem::exists(f.dir / "rep.docx"));
    // A folder that does not exist is the file system's refusal.
    const CliRun refused = runCalc(f.dir, "objects.vlk 1 --text-report missing/rep");
    EXPECT_EQ(refused.status, 1);
}

TEST(CliCalc, ObjectNumbersAndUsage) {
    Folder f;
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&stored});
    EXPECT_EQ(runCalc(f.dir, "objects.vlk 0").status, 1);
    EXPECT_EQ(runCalc(f.dir, "objects.vlk 2").status, 1);
    EXPECT_EQ(runCalc(f.dir, "missing.vlk 1").status, 1); // no such file
    EXPECT_EQ(runCalc(f.dir, "objects.vlk").status, 2);
    EXPECT_EQ(runCalc(f.dir, "objects.vlk x").status, 2);
    EXPECT_EQ(runCalc(f.dir, "objects.vlk 1 --modules").status, 2);
    EXPECT_EQ(runCalc(f.dir, "objects.vlk 1 --bogus").status, 2);
    // A damaged file.
    ASSERT_TRUE(writeFileAtomically(f.dir / "bad.vlk", std::string("\x05\x00\x00\x00", 4)));
    const CliRun bad = runCalc(f.dir, "bad.vlk 1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.json["object"].is_null());
    ASSERT_EQ(bad.json["messages"].size(), 2u);
    EXPECT_EQ(bad.json["messages"][1], "Ошибка открытия формы \"Список объектов\" !");
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);
}

TEST(CliCalc, PasswordFromStandardInput) {
    Folder f;
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&stored});
    const CliRun wrong = runCalc(f.dir, "objects.vlk 1 --password-stdin", "nothing");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.json["messages"], nlohmann::ordered_json({"Неправильно введен пароль !"}));
    EXPECT_TRUE(wrong.json["object"].is_null());
    EXPECT_EQ(wrong.err.find("nothing"), std::string::npos);
    const CliRun admin = runCalc(f.dir, "objects.vlk 1 --password-stdin", "gazadm");
    EXPECT_EQ(admin.status, 0) << admin.err;
    EXPECT_EQ(admin.json["result"], 0);
    const CliRun user = runCalc(f.dir, "objects.vlk 1 --password-stdin", "gazuser");
    EXPECT_EQ(user.status, 0) << user.err;
}

TEST(CliCalc, PasswordLineIsTakenAsTheLoginBoxHoldsIt) {
    // The login box takes at most ten characters: what is typed beyond them never reaches the check.
    Folder f;
    ASSERT_TRUE(writePassword(f.state, 2, "abcdefghij"));
    const ObjectEntry stored = test::calculatedOneModuleObject(f.state);
    f.write({&stored});
    const CliRun longer = runCalc(f.dir, "objects.vlk 1 --password-stdin", "abcdefghijXYZ");
    EXPECT_EQ(longer.status, 0) << longer.err;
    EXPECT_EQ(longer.json["result"], 0);
    const CliRun shorter = runCalc(f.dir, "objects.vlk 1 --password-stdin", "abcdefghi");
    EXPECT_EQ(shorter.status, 1);
    EXPECT_EQ(shorter.json["messages"], nlohmann::ordered_json({"Неправильно введен пароль !"}));
}

} // namespace
} // namespace velkor
