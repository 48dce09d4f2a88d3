// velkor-make-sample: makes the bundled sample object file as a user would in the object editor: a
// 3 x 2 x 2.5 m store room protected by carbon dioxide, one section of pipe with its nozzle, the mass and
// the hydraulic calculations done, saved like the object list saves.
//
//   velkor-make-sample OUTPUT.vlk   (run in an empty folder: the reference books are created there)
#include "core/UserInterface.h"
#include "editor/NetworkTabModel.h"
#include "editor/ObjectEditorModel.h"
#include "editor/Startup.h"
#include "network/Hydraulics.h"
#include "objects/ObjectFile.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace {

using namespace velkor;

// The network dialogs as the user answers them: the first hose for the battery, a collector of 1 m of
// 25 mm pipe and a 12 m section of 50 mm pipe carrying one nozzle of the zone.
struct SampleDialogs final : NetworkDialogRunner {
    bool collector = true; // the next section dialog edits the collector
    bool runFitingDialog(FitingDialogModel& d) override { return d.save(); }
    bool runSectionDialog(SectionDialogModel& d) override {
        if (collector) {
            collector = false;
            d.setLengthText("1");
            d.setDiameterText("25");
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: velkor-make-sample OUTPUT.vlk\n", stderr);
        return 2;
    }
    try {
        return makeSample(argv[1]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-make-sample: %s\n", e.what());
        return 1;
    }
}
