#pragma once

// The reference books and objects that the editor tests start from.

#include "core/Cp1251.h"
#include "editor/NetworkTabModel.h"
#include "editor/ObjectEditorModel.h"
#include "model/AppState.h"
#include "refdata/Factory.h"
#include "refdata/Sortament.h"

#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <utility>

namespace velkor::test {

// The delivered reference books, split as the start-up splits the modules.
inline AppState factoryState(int accessLevel = kAccessUser) {
    AppState state;
    state.gotvList = factoryGotv();
    for (const BalonRecord& b : factoryBalon())
        (b.gasType == GasType::Liquefied ? state.balonList1 : state.balonList2).push_back(b);
    state.rukavList = factoryRukav();
    state.fitingList = factoryFiting();
    state.diametrList = factoryDiametr();
    state.sortamentList = factorySortament();
    state.accessLevel = accessLevel;
    return state;
}

inline const CalendarDate kToday{21, 12, 2026};

// A new object with its contract data and a 1 x 1 x 1 m zone at 6 kg/m3, as a user types them.
inline void typeNewObject(ObjectEditorModel& editor, std::string_view side = "1") {
    editor.setText(EditorBox::ContractNo, "17/24");
    editor.setText(EditorBox::Customer, "ООО \"Заказчик\"");
    editor.setText(EditorBox::ObjectName, "Склад");
    editor.setText(EditorBox::ZoneName, "Зона 1");
    editor.setText(EditorBox::ZoneLength, side);
    editor.setText(EditorBox::ZoneWidth, side);
    editor.setText(EditorBox::ZoneHeight, side);
    editor.setText(EditorBox::ZoneNozzleCount, "2");
}

// The network dialogs as the tests drive them: the fitting dialog confirms its first choice (a nozzle of
// the first zone), the battery dialog takes the first hose, the section dialog does what `section` says.
struct ScriptedDialogs final : NetworkDialogRunner {
    std::function<bool(SectionDialogModel&)> section;
    bool runFitingDialog(FitingDialogModel& d) override { return d.save(); }
    bool runSectionDialog(SectionDialogModel& d) override { return section(d); }
    bool runBatareyDialog(BatareyDialogModel& d) override { return d.chooseHose(0), d.save(); }
};

// An object as a user makes it and saves it with its results: one 100 l module, section No. 1 of 10 m
// and 20 mm carrying the nozzle, the first hose.
inline ObjectEntry calculatedOneModuleObject(const AppState& state) {
    RecordingUi ui;
    ObjectEditorModel editor(state, ui);
    EXPECT_TRUE(editor.open(nullptr, kToday));
    typeNewObject(editor);
    editor.setText(EditorBox::ZoneNozzleCount, "1");
    editor.chooseModule(4); // 100 l: one module
    EXPECT_TRUE(editor.calculateMass());
    ScriptedDialogs dialogs;
    dialogs.section = [&](SectionDialogModel& d) {
        d.setLengthText("10");
        d.setDiameterText("20");
        d.addFitingClick(dialogs);
        return d.save();
    };
    editor.networkTab().select(0);
    editor.networkTab().editClick(dialogs);
    editor.networkTab().select(1);
    editor.networkTab().editClick(dialogs);
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
    EXPECT_TRUE(editor.save());
    return std::move(*editor.takeResult());
}

} // namespace velkor::test
