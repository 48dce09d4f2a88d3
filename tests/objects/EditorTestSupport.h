#pragma once

// The reference books and objects that the editor tests start from.

#include "core/AppState.h"
#include "core/Cp1251.h"
#include "objects/ObjectEditorModel.h"
#include "refdata/Factory.h"

#include <string_view>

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

} // namespace velkor::test
