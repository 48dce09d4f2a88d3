// The pressure-relief opening in the object editor: the zone dialog's two inputs, the calculation after
// every successful hydraulic run and the line beside the zone grid.
#include "EditorTestSupport.h"
#include "core/File1.h"
#include "editor/ObjectEditorModel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velkor {
namespace {

using test::factoryState;
using test::kToday;

// The check room in the editor: the bundled sample's 3 x 2 x 2.5 m store with four 100 l modules, a
// collector of 1 m of 25 mm pipe and 12 m of 50 mm pipe to its one nozzle, at 5.915 kg/m3 (248.5 kg of
// CO2) with Tmin −20 °C and T0 20 °C: the hydraulic calculation discharges it in about 30 s.
struct CheckRoom {
    CheckRoom() : editor(state, ui) {
        EXPECT_TRUE(editor.open(nullptr, kToday));
        test::typeNewObject(editor);
        editor.setText(EditorBox::ZoneLength, "3");
        editor.setText(EditorBox::ZoneWidth, "2");
        editor.setText(EditorBox::ZoneHeight, "2.5");
        editor.setText(EditorBox::ZoneNozzleCount, "1");
        editor.setText(EditorBox::Tmin, "-20");
        editor.setText(EditorBox::T0, "20");
        editor.setText(EditorBox::Concentration, "5.915");
        editor.chooseModule(4);
        EXPECT_TRUE(editor.calculateMass());
        EXPECT_EQ(editor.workingCopy().zones[0].mass, 248.5);
        test::ScriptedDialogs dialogs;
        bool collector = true;
        dialogs.section = [&](SectionDialogModel& d) {
            d.setLengthText(collector ? "1" : "12");
            d.setDiameterText(collector ? "25" : "50");
            if (!collector)
                d.addFitingClick(dialogs);
            collector = false;
            return d.save();
        };
        editor.networkTab().select(0);
        editor.networkTab().editClick(dialogs);
        editor.networkTab().select(1);
        editor.networkTab().editClick(dialogs);
        editor.networkTab().select(1);
        editor.networkTab().addClick(dialogs);
        EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
    }
    // The zone dialog from the zone grid with the two boxes typed; true when it was confirmed.
    bool typeIntoDialog(const std::string& pressure, const std::string& openArea) {
        bool saved = false;
        editor.zoneGridDoubleClick([&](ZoneParamsDialogModel& d) {
            d.setPressureLimitText(pressure);
            d.setOpenAreaText(openArea);
            return saved = d.save();
        });
        return saved;
    }

    AppState state = factoryState();
    RecordingUi ui;
    ObjectEditorModel editor;
};

constexpr const char* kCaption = "Площадь проема сброса давления, кв.м:";

TEST(VentEditor, TheCheckRoomNeedsItsOpeningAfterTheRun) {
    CheckRoom r;
    EXPECT_EQ(r.editor.ventResultText(), std::string(kCaption) + " не задано допустимое давление");
    ASSERT_TRUE(r.typeIntoDialog("500", "0"));
    const ZoneRecord& zone = r.editor.workingCopy().zones[0];
    EXPECT_EQ(zone.pressureLimit, 500);
    EXPECT_EQ(zone.openArea, 0);
    EXPECT_EQ(r.editor.ventInputsText(),
              "Допустимое избыточное давление, Па: 500    Площадь открытых проемов, кв.м: 0");
    // No run yet: nothing after the caption.
    EXPECT_FALSE(r.editor.ventFigures());
    EXPECT_EQ(r.editor.ventResultText(), kCaption);

    ASSERT_EQ(r.editor.calculateHydraulics(), 0) << r.editor.hydraulicsMessage();
    EXPECT_NEAR(zone.dischargeTime, 30, 0.1);
    const auto f = r.editor.ventFigures();
    ASSERT_TRUE(f);
    // Tmin as its box holds it (the new object's header still holds 0 until the editor saves).
    EXPECT_NEAR(f->rho1, 2.176, 0.0005);
    EXPECT_NEAR(f->area, 0.216, 0.002);
    EXPECT_EQ(f->inputs.mass, 248.5);
    EXPECT_EQ(f->inputs.dischargeTime, zone.dischargeTime);
    EXPECT_EQ(r.editor.ventResultText(), std::string(kCaption) + " " + ventAreaText(*f));
    EXPECT_EQ(ventAreaText(*f).substr(0, 4), "0.21");

    // Openings that give all of it: no opening needed.
    ASSERT_TRUE(r.typeIntoDialog("500", "0.5"));
    ASSERT_EQ(r.editor.calculateHydraulics(), 0);
    EXPECT_EQ(r.editor.ventResultText(), std::string(kCaption) + " не требуется");
    EXPECT_FALSE(r.editor.ventFigures()->needed);
}

TEST(VentEditor, StaleOrFailedResultsGiveNoFigures) {
    CheckRoom r;
    ASSERT_TRUE(r.typeIntoDialog("500", "0"));
    ASSERT_EQ(r.editor.calculateHydraulics(), 0);
    ASSERT_TRUE(r.editor.ventFigures());
    // Any change that makes the hydraulic results stale takes the figures with them.
    r.editor.setText(EditorBox::DischargeTime, "45");
    EXPECT_FALSE(r.editor.ventFigures());
    EXPECT_EQ(r.editor.ventResultText(), kCaption);
    // A failed run gives nothing: no normative time is result 3.
    r.editor.setText(EditorBox::DischargeTime, "");
    EXPECT_EQ(r.editor.calculateHydraulics(), 3);
    EXPECT_FALSE(r.editor.ventFigures());
    EXPECT_EQ(r.editor.ventResultText(), kCaption);
    // A successful run after it calculates again; then a confirmed zone dialog makes it stale.
    r.editor.setText(EditorBox::DischargeTime, "30");
    ASSERT_EQ(r.editor.calculateHydraulics(), 0);
    ASSERT_TRUE(r.editor.ventFigures());
    ASSERT_TRUE(r.typeIntoDialog("800", "0"));
    EXPECT_FALSE(r.editor.ventFigures());
}

// A room the method cannot take (a Tmin below absolute zero typed into its box): the hydraulic result
// stands, the message says why there is no area, and no figures are kept.
TEST(VentEditor, InputsWithoutAFigureAreToldAfterTheRun) {
    CheckRoom r;
    ASSERT_TRUE(r.typeIntoDialog("500", "0"));
    r.editor.setText(EditorBox::Tmin, "-300");
    ASSERT_TRUE(r.editor.calculateMass());
    r.ui.clear();
    EXPECT_EQ(r.editor.calculateHydraulics(), 0);
    EXPECT_EQ(r.ui.texts(),
              std::vector<std::string>{"Площадь проема сброса давления не может быть рассчитана: "
                                       "температура ниже абсолютного нуля."});
    EXPECT_FALSE(r.editor.ventFigures());
    EXPECT_EQ(r.editor.ventResultText(), kCaption);
}

TEST(VentEditor, AZoneWithoutThePressureLimitIsNotCalculated) {
    CheckRoom r;
    ASSERT_EQ(r.editor.calculateHydraulics(), 0);
    EXPECT_FALSE(r.editor.ventFigures());
    EXPECT_EQ(r.editor.ventResultText(), std::string(kCaption) + " не задано допустимое давление");
    EXPECT_EQ(r.editor.ventInputsText(),
              "Допустимое избыточное давление, Па: не задано    Площадь открытых проемов, кв.м: 0");
}

TEST(VentEditor, NoZoneNoLines) {
    RecordingUi ui;
    AppState state = factoryState();
    ObjectEditorModel editor(state, ui);
    ASSERT_TRUE(editor.open(nullptr, kToday));
    EXPECT_EQ(editor.ventInputsText(), "");
    EXPECT_EQ(editor.ventResultText(), "");
}

// The dialog's two boxes: the decimal filter with its message, a negative value refused with the box
// focused, and a dialog confirmed without touching them keeps the zone's bytes as they were.
TEST(VentEditor, TheZoneDialogsBoxes) {
    std::vector<ZoneRecord> zones(1);
    zones[0].nozzleCount = 2;
    zones[0].nozzleArea = 0.0002;
    RecordingUi ui;
    {
        ZoneParamsDialogModel d(zones, 0, kAccessUser, ui);
        EXPECT_EQ(d.pressureLimitText(), "0");
        EXPECT_EQ(d.openAreaText(), "0");
        d.setPressureLimitText("5a00");
        EXPECT_EQ(d.pressureLimitText(), "500");
        EXPECT_EQ(ui.texts(), std::vector<std::string>{kDecimalMessage});
        EXPECT_EQ(ui.beeps(), 1);
        d.setPressureLimitText("500.25"); // one decimal
        EXPECT_EQ(d.pressureLimitText(), "500.2");
        d.setOpenAreaText("0.123456"); // four decimals
        EXPECT_EQ(d.openAreaText(), "0.1234");
        ui.clear();

        const struct {
            const char* pressure;
            const char* openArea;
            ZoneParamsBox box;
            const char* message;
        } negatives[] = {
            {"-500", "0", ZoneParamsBox::PressureLimit,
             "Допустимое избыточное давление не может быть отрицательным!"},
            {"500", "-0.1", ZoneParamsBox::OpenArea, "Площадь открытых проемов не может быть отрицательной!"},
        };
        for (const auto& n : negatives) {
            ui.clear();
            d.setPressureLimitText(n.pressure);
            d.setOpenAreaText(n.openArea);
            EXPECT_FALSE(d.save()) << n.pressure << " " << n.openArea;
            EXPECT_EQ(ui.texts(), std::vector<std::string>{n.message});
            EXPECT_EQ(d.focusedBox(), n.box);
            EXPECT_EQ(zones[0].pressureLimit, 0);
            EXPECT_EQ(zones[0].openArea, 0);
        }
        d.setPressureLimitText("500.2");
        d.setOpenAreaText("0.05");
        EXPECT_TRUE(d.save());
        EXPECT_EQ(zones[0].pressureLimit, 500.2);
        EXPECT_EQ(zones[0].openArea, 0.05);
    }
    // Confirmed unchanged, the exact stored values stay, and a zone without them keeps its zeros.
    zones[0].pressureLimit = 123.456;
    std::vector<ZoneRecord> fresh(1);
    fresh[0].nozzleCount = 1;
    ZoneRecord before;
    std::memcpy(&before, &fresh[0], sizeof before);
    {
        ZoneParamsDialogModel d(zones, 0, kAccessUser, ui);
        EXPECT_EQ(d.pressureLimitText(), "123.5");
        EXPECT_TRUE(d.save());
        EXPECT_EQ(zones[0].pressureLimit, 123.456);
        ZoneParamsDialogModel untouched(fresh, 0, kAccessUser, ui);
        EXPECT_TRUE(untouched.save());
        EXPECT_EQ(std::memcmp(&before, &fresh[0], sizeof before), 0);
    }
}

} // namespace
} // namespace velkor
