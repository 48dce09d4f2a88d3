// velkor-make-sample: makes the bundled sample object files as a user would in the object editor, saved
// like the object list saves:
// - OUTPUT.vlk: a 3 x 2 x 2.5 m store room protected by carbon dioxide, one section of pipe with its
//   nozzle, the mass and the hydraulic calculations done;
// - BRANCHED.vlk: the user guide's second example, a room with a branched network of four nozzles
//   (samples/BranchedExample.h), built from an empty object: object 1 as first built, whose hydraulic
//   calculation fails, object 2 with the change that mends it, calculated.
//
//   velkor-make-sample OUTPUT.vlk [BRANCHED.vlk]   (run in an empty folder: the reference books are
//   created there)
#include "samples/BranchedExample.h"

#include "core/UserInterface.h"
#include "editor/NetworkTabModel.h"
#include "editor/ObjectEditorModel.h"
#include "editor/Startup.h"
#include "network/Hydraulics.h"
#include "objects/ObjectFile.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace velkor;

// The network dialogs as the user answers them: the first hose for the battery, a collector of 1 m of
// 26 mm pipe (a size of the factory pipe book) and a 12 m section of 50 mm pipe carrying one nozzle of the
// zone.
struct SampleDialogs final : NetworkDialogRunner {
    bool collector = true; // the next section dialog edits the collector
    bool runFitingDialog(FitingDialogModel& d) override { return d.save(); }
    bool runSectionDialog(SectionDialogModel& d) override {
        if (collector) {
            collector = false;
            d.setLengthText("1");
            d.setDiameterText("26");
            return d.save();
        }
        d.setNameText("Магистраль");
        d.setLengthText("12");
        d.setDiameterText("50");
        d.addFitingClick(*this);
        return d.save();
    }
    bool runBatareyDialog(BatareyDialogModel& d) override {
        d.chooseHose(0);
        return d.save();
    }
};

bool fail(const RecordingUi& ui, const char* step) {
    std::fprintf(stderr, "velkor-make-sample: %s failed\n", step);
    for (const std::string& t : ui.texts())
        std::fprintf(stderr, "  %s\n", t.c_str());
    return false;
}

bool makeSample(const char* output) {
    RecordingUi ui;
    AppState state;
    if (!startUp(state, ui))
        return fail(ui, "start-up");
    state.accessLevel = kAccessUser;
    ObjectEditorModel editor(state, ui);
    if (!editor.open(nullptr, CalendarDate{15, 3, 2026}))
        return fail(ui, "opening the editor");
    editor.setText(EditorBox::ContractNo, "ПР-01/2026");
    editor.setText(EditorBox::Customer, "ООО «Пример»");
    editor.setText(EditorBox::ObjectName, "Склад образцов");
    editor.setText(EditorBox::ObjectAddress, "г. Москва, ул. Примерная, 1");
    editor.setText(EditorBox::ZoneName, "Склад");
    editor.setText(EditorBox::ZoneLength, "3");
    editor.setText(EditorBox::ZoneWidth, "2");
    editor.setText(EditorBox::ZoneHeight, "2.5");
    editor.setText(EditorBox::ZoneNozzleCount, "1");
    editor.chooseModule(4); // 100 l modules
    if (!editor.calculateMass())
        return fail(ui, "the mass calculation");
    SampleDialogs dialogs;
    editor.networkTab().select(0);
    editor.networkTab().editClick(dialogs);
    editor.networkTab().select(1);
    editor.networkTab().editClick(dialogs);
    editor.networkTab().select(1); // below the collector: the section with the nozzle
    editor.networkTab().addClick(dialogs);
    const auto result = editor.calculateHydraulics();
    if (!result || *result != static_cast<int>(HydraulicsResult::Success))
        return fail(ui, "the hydraulic calculation");
    if (!editor.save())
        return fail(ui, "saving the object");
    ObjectList list;
    list.push_back(std::move(*editor.takeResult()));
    saveObjects(output, list);
    return true;
}

// The section dialogs of the branched example as the user answers them: the collector first, then the
// sections in the order the guide adds them, each with its fittings; the battery takes the first hose.
struct BranchedDialogs final : NetworkDialogRunner {
    explicit BranchedDialogs(bool mended) : mended(mended) {}
    bool mended;
    const branched::Section* next = nullptr; // the section the next section dialog edits
    const branched::Fiting* fiting = nullptr;
    bool runFitingDialog(FitingDialogModel& d) override {
        d.chooseType(fiting->type);
        d.setCountText("1");
        if (fiting->type == branched::kNozzle)
            d.chooseZone(0);
        return d.save();
    }
    bool runSectionDialog(SectionDialogModel& d) override {
        if (next->name[0] != '\0')
            d.setNameText(next->name);
        d.setLengthText(next->length);
        d.setDiameterText(mended && next->mendedDiameter[0] != '\0' ? next->mendedDiameter : next->diameter);
        for (const branched::Fiting& f : next->fitings) {
            if (f.type < 0)
                break;
            fiting = &f;
            d.addFitingClick(*this);
        }
        return d.save();
    }
    bool runBatareyDialog(BatareyDialogModel& d) override {
        d.chooseHose(branched::kHose);
        return d.save();
    }
};

// The position of the tree's node whose text starts with `name`.
std::optional<std::size_t> nodeNamed(const NetworkTabModel& tab, std::string_view name) {
    for (std::size_t i = 0; i < tab.nodes().size(); ++i)
        if (std::string_view(tab.nodes()[i].text).starts_with(name))
            return i;
    return std::nullopt;
}

// The branched example, built from an empty object as the guide tells it; `mended` with the change the
// failed calculation asks for. Nothing when a step failed (told on stderr).
std::unique_ptr<ObjectEntry> branchedObject(const AppState& state, bool mended) {
    RecordingUi ui;
    ObjectEditorModel editor(state, ui);
    if (!editor.open(nullptr, CalendarDate{20, 3, 2026})) {
        fail(ui, "opening the editor");
        return nullptr;
    }
    editor.setText(EditorBox::ContractNo, branched::kContractNo);
    editor.setText(EditorBox::Customer, branched::kCustomer);
    editor.setText(EditorBox::ObjectName, branched::kObjectName);
    editor.setText(EditorBox::ObjectAddress, branched::kObjectAddress);
    editor.setText(EditorBox::ZoneName, branched::kZoneName);
    editor.setText(EditorBox::ZoneLength, branched::kZoneLength);
    editor.setText(EditorBox::ZoneWidth, branched::kZoneWidth);
    editor.setText(EditorBox::ZoneHeight, branched::kZoneHeight);
    editor.setText(EditorBox::ZoneNozzleCount, branched::kNozzleCount);
    editor.chooseModule(branched::kModule);
    if (!editor.calculateMass()) {
        fail(ui, "the mass calculation");
        return nullptr;
    }
    BranchedDialogs dialogs(mended);
    NetworkTabModel& tab = editor.networkTab();
    tab.select(0);
    tab.editClick(dialogs);
    for (const branched::Section& section : branched::kSections) {
        dialogs.next = &section;
        const auto below = nodeNamed(tab, section.below);
        if (!below) {
            fail(ui, section.below);
            return nullptr;
        }
        tab.select(*below);
        if (section.below == std::string_view(branched::kCollector) && section.name[0] == '\0')
            tab.editClick(dialogs); // the collector itself
        else
            tab.addClick(dialogs);
    }
    const auto result = editor.calculateHydraulics();
    const int expected = static_cast<int>(mended ? HydraulicsResult::Success : branched::kFirstResult);
    if (!result || *result != expected) {
        fail(ui, mended ? "the mended hydraulic calculation" : "the first hydraulic calculation");
        std::fprintf(stderr, "  result %d\n", result ? *result : -100);
        return nullptr;
    }
    if (!editor.save()) {
        fail(ui, "saving the object");
        return nullptr;
    }
    return editor.takeResult();
}

bool makeBranched(const char* output) {
    RecordingUi ui;
    AppState state;
    if (!startUp(state, ui))
        return fail(ui, "start-up");
    state.accessLevel = kAccessUser;
    ObjectList list;
    for (const bool mended : {false, true}) {
        auto object = branchedObject(state, mended);
        if (!object)
            return false;
        list.push_back(std::move(*object));
    }
    saveObjects(output, list);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: velkor-make-sample OUTPUT.vlk [BRANCHED.vlk]\n", stderr);
        return 2;
    }
    try {
        return makeSample(argv[1]) && (argc < 3 || makeBranched(argv[2])) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-make-sample: %s\n", e.what());
        return 1;
    }
}
