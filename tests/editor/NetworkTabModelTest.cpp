#include "editor/NetworkTabModel.h"

#include "EditorTestSupport.h"
#include "editor/ObjectEditorModel.h"
#include "model/NetworkTree.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/File1.h"

#include <cmath>
#include <functional>

namespace velkor {
namespace {

using test::factoryState;
using test::kToday;
using test::typeNewObject;

// Scripts the network dialogs: each function plays the user in one dialog and returns how it closed.
struct ScriptedDialogs final : NetworkDialogRunner {
    // By default each dialog is confirmed just as it opened. For a new fitting that means one
    // nozzle of the first zone.
    std::function<bool(FitingDialogModel&)> fiting = [](FitingDialogModel& d) { return d.save(); };
    std::function<bool(SectionDialogModel&)> section = [](SectionDialogModel& d) { return d.save(); };
    std::function<bool(BatareyDialogModel&)> batarey = [](BatareyDialogModel& d) { return d.save(); };
    // These counts show whether a dialog was opened at all, which a refused command must not do.
    int fitingRuns = 0;
    int sectionRuns = 0;
    // The comma operator counts the run before the script plays, so a cancelled dialog is counted
    // too.
    bool runFitingDialog(FitingDialogModel& d) override { return ++fitingRuns, fiting(d); }
    bool runSectionDialog(SectionDialogModel& d) override { return ++sectionRuns, section(d); }
    bool runBatareyDialog(BatareyDialogModel& d) override { return batarey(d); }
};

// A section dialog filled as a user fills it: name kept, a length and a diameter typed.
std::function<bool(SectionDialogModel&)> typedSection(const char* length, const char* diameter,
                                                      std::function<void(SectionDialogModel&)> more = {}) {
    // Captures by value because the returned function runs long after this call has ended. The
    // extra step comes before save, so fittings added there are stored together with the length
    // and the diameter.
    return [=](SectionDialogModel& d) {
        d.setLengthText(length);
        d.setDiameterText(diameter);
        // The extra step is empty by default, and calling an empty std::function would throw.
        if (more)
            more(d);
        return d.save();
    };
}

// A new object whose mass is calculated and whose network is ready to edit. The editor is built
// from the state and the ui, so both must be declared before it: members are initialised in the
// order of their declaration.
struct Tab {
    AppState state = factoryState();
    RecordingUi ui;
    ObjectEditorModel editor{state, ui};
    ScriptedDialogs dialogs;

    // side 1 with the 100 l module: one module, so the network starts with section No. 1.
    explicit Tab(int modulePosition = 4) {
        EXPECT_TRUE(editor.open(nullptr, kToday));
        typeNewObject(editor);
        // The module decides how many are needed and so what the network starts with: position 4
        // gives one module and section No. 1, position 0 gives three modules and a collector. It
        // has to be chosen before the mass calculation.
        editor.chooseModule(modulePosition);
        EXPECT_TRUE(editor.calculateMass());
        ui.clear();
    }
    NetworkTabModel& tab() { return editor.networkTab(); }
    BatareyRecord& network() { return *editor.workingCopy().network; }
    // Looked up again on each call, because a mass calculation may replace an unbuilt network. Do
    // not keep the reference across one.
    SectionRecord& top() { return *network().sections->at(0); }
};

TEST(NetworkTab, SingleModuleStartsWithSectionOne) {
    Tab t;
    EXPECT_EQ(t.editor.workingCopy().header.moduleCount, 1);
    EXPECT_EQ(t.top().number, 1);
    // The record stores its name in the Cp1251 encoding, while the node text below is compared
    // with the source literal as it stands.
    EXPECT_STREQ(t.top().name, toCp1251("Участок №1").c_str());
    EXPECT_EQ(t.editor.nextSectionNumber(), 2);
    ASSERT_EQ(t.tab().nodes().size(), 2u);
    EXPECT_EQ(t.tab().nodes()[1].text, "Участок №1  -  длина: 0 м,  диаметр: 0 мм");
}

TEST(NetworkTab, AddBelowTheSelectedSection) {
    Tab t;
    // Nothing selected, or the battery: nothing happens.
    t.tab().addClick(t.dialogs);
    t.tab().select(0);
    t.tab().addClick(t.dialogs);
    EXPECT_EQ(t.dialogs.sectionRuns, 0);
    // Typing the object's data and calculating its mass have not marked the editor modified
    // either, so the flag checked after the add comes from the add.
    EXPECT_FALSE(t.editor.modified());

    // Set by hand, since no run took place, so that the check after the add shows the old results
    // being dropped.
    t.editor.workingCopy().header.hydraulicsDone = 1;
    t.tab().select(1);
    t.dialogs.section = [](SectionDialogModel& d) {
        EXPECT_EQ(d.caption(), "Участок");
        EXPECT_EQ(d.nameText(), "Участок №2");
        EXPECT_EQ(d.heightText(), "0");
        EXPECT_EQ(d.lengthText(), "");
        EXPECT_EQ(d.diameterText(), "");
        EXPECT_EQ(d.gridRows().size(), 1u); // one empty row
        EXPECT_EQ(d.diameterItems().front(), "15");
        d.setLengthText("4.5");
        // Position 1 is the second standard diameter: the list starts with 15, and the stored
        // value below is 20.
        d.chooseDiameter(1);
        return d.save();
    };
    t.tab().addClick(t.dialogs);
    ASSERT_TRUE(t.top().children);
    ASSERT_EQ(t.top().children->size(), 1u);
    const SectionRecord& added = *t.top().children->at(0);
    EXPECT_EQ(added.number, 2);
    EXPECT_EQ(added.length, 4.5);
    EXPECT_EQ(added.diameter, 20.0);
    EXPECT_EQ(t.editor.nextSectionNumber(), 3);
    EXPECT_TRUE(t.editor.modified());
    EXPECT_EQ(t.editor.workingCopy().header.hydraulicsDone, 0);
    ASSERT_EQ(t.tab().nodes().size(), 3u);
    // The new section becomes the selected node. Later tests rely on this: a second add without a
    // select goes below the section just added.
    EXPECT_EQ(t.tab().selected(), 2u);
    EXPECT_EQ(t.tab().nodes()[2].depth, 2);
    EXPECT_EQ(t.tab().nodes()[2].text, "Участок №2  -  длина: 4.5 м,  диаметр: 20 мм");
}

TEST(NetworkTab, NodeRulesGuardTheAdd) {
    Tab t;
    t.tab().select(1);
    t.dialogs.section = typedSection("1", "20");
    t.tab().addClick(t.dialogs);
    // The first add moved the selection to section No. 2, so No. 1 has to be selected again to be
    // given a second child.
    t.tab().select(1);
    t.tab().addClick(t.dialogs); // a second continuation needs a tee
    EXPECT_EQ(t.ui.texts(), std::vector<std::string>{"Узел должен иметь тройник"});
    EXPECT_EQ(t.top().children->size(), 1u);

    // A section that carries a nozzle cannot become a node.
    t.ui.clear();
    t.tab().select(2);
    t.dialogs.section = typedSection("1", "20");
    t.tab().editClick(t.dialogs); // no change of fittings
    // Written straight into the working copy, past the dialog: fitting type 0 (the nozzle), count
    // 1, zone 0.
    t.top().children->at(0)->fittings = std::vector<FitingUse>{FitingUse{0, 1, 0, {}, 0}};
    t.tab().addClick(t.dialogs);
    EXPECT_EQ(t.ui.texts(), std::vector<std::string>{"Участок, который имеет насадку не может быть узлом"});
}

TEST(NetworkTab, DeleteAsksAndSparesTheFirstSection) {
    Tab t;
    t.tab().select(1);
    t.dialogs.section = typedSection("1", "20");
    // One select and two adds make a chain, as each add selects its new section. With the battery
    // and No. 1 that gives four nodes.
    t.tab().addClick(t.dialogs); // No. 2 below No. 1
    t.tab().addClick(t.dialogs); // No. 3 below No. 2
    ASSERT_EQ(t.tab().nodes().size(), 4u);

    t.tab().select(1);
    t.tab().deleteClick(); // section No. 1: nothing, silently
    t.tab().select(0);
    t.tab().deleteClick();
    EXPECT_TRUE(t.ui.texts().empty());

    t.tab().select(2);
    // One answer is queued, for the first question. The second delete finds the queue empty and is
    // answered Yes.
    t.ui.answers = {Answer::No};
    t.tab().deleteClick();
    EXPECT_EQ(t.tab().nodes().size(), 4u);
    // Set after the refused delete, so that its return to 0 belongs to the confirmed one.
    t.editor.workingCopy().header.hydraulicsDone = 1;
    t.tab().deleteClick(); // Yes: No. 2 goes with No. 3 below it
    EXPECT_EQ(t.ui.texts(), std::vector<std::string>(2, "Удалить запись ?"));
    EXPECT_EQ(t.tab().nodes().size(), 2u);
    EXPECT_TRUE(t.top().children->empty());
    EXPECT_EQ(t.editor.workingCopy().header.hydraulicsDone, 0);
    // Numbers of deleted sections are not reused.
    EXPECT_EQ(t.editor.nextSectionNumber(), 4);
}

// With several modules the top node is the collector, which has a number of its own outside the
// count. The first section below it is therefore No. 1 and the next number is 2. Like section No.
// 1 in a single-module network, the collector cannot be deleted, and no question is asked.
TEST(NetworkTab, CollectorIsKeptAndNumbersStartAtOne) {
    Tab t(0); // the 25 l module: three modules
    EXPECT_EQ(t.top().number, kCollectorNumber);
    t.tab().select(1);
    t.tab().deleteClick();
    EXPECT_TRUE(t.ui.texts().empty());
    t.dialogs.section = [](SectionDialogModel& d) {
        EXPECT_EQ(d.nameText(), "Участок №1");
        d.setLengthText("2");
        d.setDiameterText("32");
        return d.save();
    };
    t.tab().addClick(t.dialogs);
    EXPECT_EQ(t.editor.nextSectionNumber(), 2);
    t.dialogs.section = [](SectionDialogModel& d) {
        EXPECT_EQ(d.caption(), "Коллектор");
        return false;
    };
    // The add left the new section selected, so the collector is selected again to see its own
    // caption.
    t.tab().select(1);
    t.tab().editClick(t.dialogs);
    EXPECT_EQ(t.dialogs.sectionRuns, 2);
}

// A network counts as built once something hangs below its top section. Such a network survives a
// new mass calculation; a bare top section is replaced, and values entered in it are lost.
TEST(NetworkTab, RecalculationRebuildsOnlyAnUnbuiltNetwork) {
    Tab built(0);
    built.tab().select(1);
    built.dialogs.section = typedSection("2", "32");
    built.tab().addClick(built.dialogs);
    built.editor.setText(EditorBox::Concentration, "7");
    ASSERT_TRUE(built.editor.calculateMass());
    EXPECT_EQ(built.top().children->size(), 1u);
    EXPECT_EQ(built.tab().nodes().size(), 3u);

    Tab bare(0);
    // A length alone does not make the network built: after the calculation it is back to 0.
    bare.top().length = 5;
    bare.editor.chooseModule(4); // now one module: section No. 1 replaces the bare collector
    ASSERT_TRUE(bare.editor.calculateMass());
    EXPECT_EQ(bare.top().number, 1);
    EXPECT_EQ(bare.top().length, 0.0);
    EXPECT_EQ(bare.editor.nextSectionNumber(), 2);
    EXPECT_EQ(bare.tab().nodes().size(), 2u);
}

// Numbering goes on from the highest number found at any depth. Here sections 1 and 7 give 8,
// where counting the sections would give 3 and could later repeat a number.
TEST(NetworkTab, OpeningContinuesTheSectionNumbers) {
    AppState state = factoryState();
    RecordingUi ui;
    ObjectEditorModel editor(state, ui);
    ObjectEntry source;
    setFieldText(source.header.contractDate, "01.02.2025");
    source.header.agentIndex = 2;
    source.network = std::make_unique<BatareyRecord>();
    // The section list is optional and has to be created before anything is pushed into it; the
    // same holds for the children below.
    source.network->sections.emplace();
    auto one = std::make_unique<SectionRecord>();
    one->number = 1;
    auto seven = std::make_unique<SectionRecord>();
    seven->number = 7;
    one->children.emplace();
    // Ownership moves with the pointer, so seven is empty after this line. The tree is put
    // together from the leaf upwards.
    one->children->push_back(std::move(seven));
    source.network->sections->push_back(std::move(one));
    ASSERT_TRUE(editor.open(&source, kToday));
    EXPECT_EQ(editor.nextSectionNumber(), 8);
    ASSERT_EQ(editor.networkTab().nodes().size(), 3u);
    EXPECT_EQ(editor.networkTab().nodes()[2].depth, 2);
    // The count is blank because the object was opened without a mass calculation.
    EXPECT_EQ(editor.networkTab().nodes()[0].text, "Батарея  -  тип балона: 2ЛТ(150-25-12),  кол-во: ");
}

TEST(SectionDialog, FittingsMergeAndTheRulesHold) {
    Tab t;
    t.tab().select(1);
    t.dialogs.section = [&](SectionDialogModel& d) {
        d.setLengthText("3");
        d.setDiameterText("25");
        // Two elbows added one at a time show as one row with the count 2.
        t.dialogs.fiting = [](FitingDialogModel& f) {
            EXPECT_EQ(f.typePosition(), 0);
            EXPECT_EQ(f.countText(), "1");
            EXPECT_EQ(f.zonePosition(), 0);
            EXPECT_TRUE(f.zoneStripVisible());
            f.chooseType(1);
            EXPECT_FALSE(f.zoneStripVisible());
            return f.save();
        };
        // The two equal elbows merge: 1 + 1 gives one row with the count 2. An elbow belongs to no
        // zone, hence the index -1.
        d.addFitingClick(t.dialogs);
        d.addFitingClick(t.dialogs);
        EXPECT_EQ(d.gridRows().size(), 1u);
        EXPECT_EQ(d.gridRows()[0].fiting, "Угольник 90 град.");
        EXPECT_EQ(d.gridRows()[0].count, "2");
        EXPECT_EQ(d.workingFitings()[0].zoneIndex, -1);
        // A nozzle of the zone, then a second nozzle is refused.
        t.dialogs.fiting = [](FitingDialogModel& f) { return f.save(); };
        d.addFitingClick(t.dialogs);
        EXPECT_EQ(d.gridRows().size(), 2u);
        EXPECT_EQ(d.selectedRow(), 1);
        bool refused = false;
        // Keeps the result of save in a variable and then cancels, because a refused save leaves
        // the fitting dialog open and the script has to end it.
        t.dialogs.fiting = [&](FitingDialogModel& f) {
            refused = !f.save();
            return false;
        };
        d.addFitingClick(t.dialogs);
        EXPECT_TRUE(refused);
        // Changing the zone of the existing nozzle passes.
        t.dialogs.fiting = [](FitingDialogModel& f) {
            EXPECT_EQ(f.typePosition(), 0);
            f.chooseZone(0);
            return f.save();
        };
        // Row 1 is the nozzle. When an existing nozzle is edited it must not be counted against
        // itself, or its zone could never be changed.
        d.selectRow(1);
        d.editFitingClick(t.dialogs);
        EXPECT_TRUE(d.fitingsChanged());
        return d.save();
    };
    t.tab().editClick(t.dialogs);
    EXPECT_EQ(t.ui.texts(), std::vector<std::string>{"Участок может иметь только 1 насадку"});
    ASSERT_TRUE(t.top().fittings);
    ASSERT_EQ(t.top().fittings->size(), 2u);
    EXPECT_EQ(t.top().fittings->at(0).count, 2);
    EXPECT_EQ(t.top().fittings->at(1).fitingIndex, 0);
    EXPECT_EQ(t.tab().nodes()[1].text, "Участок №1  -  длина: 3 м,  диаметр: 25 мм,  фитинги: 2an - Зона 1");
    EXPECT_TRUE(t.editor.modified());
}

TEST(SectionDialog, LengthAndCountBelowTheirMinimumsAreRefused) {
    Tab t;
    t.tab().select(1);
    std::vector<bool> saves;
    t.dialogs.section = [&](SectionDialogModel& d) {
        // The diameter is given first, so that the length is the one thing left to refuse.
        d.setDiameterText("20");
        for (const char* length : {"", "0", "-5"}) {
            d.setLengthText(length);
            saves.push_back(d.save());
            EXPECT_EQ(d.focus(), DialogBox::Length);
        }
        t.dialogs.fiting = [&](FitingDialogModel& f) {
            for (const char* count : {"", "0", "-1"}) {
                f.setCountText(count);
                saves.push_back(f.save());
                EXPECT_EQ(f.focus(), DialogBox::Count);
            }
            return false;
        };
        d.addFitingClick(t.dialogs);
        return false;
    };
    t.tab().editClick(t.dialogs);
    // Three lengths and three counts, all refused: empty, zero and negative. Each refusal leaves
    // the dialog usable for the next try and puts the focus on the box at fault.
    EXPECT_EQ(saves, std::vector<bool>(6, false));
    const std::vector<std::string> expected = {
        "Необходимо указать длину участка",       "Необходимо указать длину участка",
        "Необходимо указать длину участка",       "Необходимо указать количество фитингов",
        "Необходимо указать количество фитингов", "Необходимо указать количество фитингов"};
    EXPECT_EQ(t.ui.texts(), expected);
    EXPECT_EQ(t.top().length, 0.0);
    EXPECT_FALSE(t.editor.modified());
}

// Closing asks whether to save only when a fitting command changed something; a typed length alone
// is dropped without a question. Of the answers, Cancel keeps the dialog open, No closes it
// without storing, and Yes stores as save does.
TEST(SectionDialog, CloseAsksOnlyAfterFittingCommands) {
    Tab t;
    t.tab().select(1);
    DialogClose closed{};
    t.dialogs.section = [&](SectionDialogModel& d) {
        d.setLengthText("7");
        closed = d.close();
        return closed == DialogClose::Ok;
    };
    t.tab().editClick(t.dialogs);
    EXPECT_EQ(closed, DialogClose::Cancel);
    EXPECT_TRUE(t.ui.texts().empty());
    EXPECT_EQ(t.top().length, 0.0);
    EXPECT_FALSE(t.editor.modified());

    t.dialogs.section = [&](SectionDialogModel& d) {
        d.setLengthText("7");
        d.setDiameterText("20");
        t.dialogs.fiting = [](FitingDialogModel& f) { return f.chooseType(4), f.save(); };
        d.addFitingClick(t.dialogs);
        // Used up in order by the two calls of close that follow.
        t.ui.answers = {Answer::Cancel, Answer::No};
        EXPECT_EQ(d.close(), DialogClose::StayOpen);
        closed = d.close();
        return closed == DialogClose::Ok;
    };
    t.tab().editClick(t.dialogs);
    EXPECT_EQ(closed, DialogClose::Cancel);
    EXPECT_EQ(t.ui.texts(), std::vector<std::string>(2, "Сохранить изменения ?"));
    EXPECT_FALSE(t.top().fittings);

    t.ui.clear();
    t.dialogs.section = [&](SectionDialogModel& d) {
        d.setLengthText("7");
        d.setDiameterText("20");
        d.deleteFitingClick(); // empty list: nothing to delete, no question
        // The fitting script from the step before is still in place, so this adds a fitting of
        // type 4 again.
        d.addFitingClick(t.dialogs);
        t.ui.answers = {Answer::Yes};
        closed = d.close();
        return closed == DialogClose::Ok;
    };
    t.tab().editClick(t.dialogs);
    EXPECT_EQ(closed, DialogClose::Ok);
    EXPECT_EQ(t.top().length, 7.0);
    ASSERT_TRUE(t.top().fittings);
    EXPECT_EQ(t.top().fittings->size(), 1u);
}

TEST(SectionDialog, DeleteAFittingAfterTheQuestion) {
    Tab t;
    // The values are fitting type, count and zone: two of type 1 and one of type 4, neither tied
    // to a zone.
    t.top().fittings = std::vector<FitingUse>{FitingUse{1, 2, -1, {}, 0}, FitingUse{4, 1, -1, {}, 0}};
    t.tab().select(1);
    t.dialogs.section = [&](SectionDialogModel& d) {
        EXPECT_EQ(d.gridRows().size(), 2u);
        d.selectRow(0);
        t.ui.answers = {Answer::No, Answer::Yes};
        d.deleteFitingClick();
        EXPECT_EQ(d.workingFitings().size(), 2u);
        // Deleting takes the whole row, although its count is 2, and the next fitting moves up to
        // row 0. The dialog works on a copy, so cancelling leaves both in the section.
        d.deleteFitingClick();
        EXPECT_EQ(d.workingFitings().size(), 1u);
        EXPECT_EQ(d.gridRows()[0].fiting, "Сужение");
        return false; // cancelled: the section keeps both
    };
    t.tab().editClick(t.dialogs);
    EXPECT_EQ(t.top().fittings->size(), 2u);
}

TEST(SectionDialog, StoredValuesShowAsTheirFiltersKeepThem) {
    Tab t;
    t.top().length = 0.00005;
    t.top().diameter = 20.5;
    t.top().heightDiff = -1.25;
    t.tab().select(1);
    t.dialogs.section = [](SectionDialogModel& d) {
        EXPECT_EQ(d.lengthText(), "0"); // two decimals: 0.00005 m shows as 0
        EXPECT_EQ(d.diameterText(), "20.5");
        EXPECT_EQ(d.heightText(), "-1.25");
        return false;
    };
    t.tab().editClick(t.dialogs);
    // Filling the boxes from stored values raises no message, even where a value is shown
    // shortened.
    EXPECT_TRUE(t.ui.texts().empty());
}

// The caret lands where the last character was removed. In "12,5" the comma goes at position 2. In
// "1.255" the third decimal goes at 4. In "2x0.1234" the x goes first, leaving "20.1234", and then
// the fourth decimal goes at 6. Two removals in one text still give a single message.
TEST(SectionDialog, FiltersGiveTheCaretOfTheLastRemoval) {
    struct Case {
        // Pointers to the setter and the getter let one loop test the three boxes, each with its
        // own filter.
        void (SectionDialogModel::*set)(std::string_view);
        const std::string& (SectionDialogModel::*get)() const;
        const char* typed;
        const char* kept;
        int caret;
    };
    const Case cases[] = {
        {&SectionDialogModel::setLengthText, &SectionDialogModel::lengthText, "12,5", "125", 2},
        {&SectionDialogModel::setHeightText, &SectionDialogModel::heightText, "1.255", "1.25", 4},
        {&SectionDialogModel::setDiameterText, &SectionDialogModel::diameterText, "2x0.1234", "20.123", 6},
    };
    AppState state = factoryState();
    std::vector<ZoneRecord> zones(1);
    for (const Case& c : cases) {
        RecordingUi ui;
        SectionDialogModel d(nullptr, 2, zones, state, ui);
        ASSERT_TRUE(d.prepare());
        (d.*c.set)(c.typed);
        EXPECT_EQ((d.*c.get)(), c.kept) << c.typed;
        EXPECT_EQ(d.caret(), c.caret) << c.typed;
        EXPECT_EQ(ui.texts(), std::vector<std::string>{kDecimalMessage}) << c.typed;
        // A text that passes leaves the caret where the last removal put it.
        (d.*c.set)("7");
        EXPECT_EQ(d.caret(), c.caret) << c.typed;
    }
}

// Type 42 is not in the fitting list, so there is no name to show for it. The form reports the
// failure and the dialog runner is never called.
TEST(SectionDialog, FittingOutsideTheListRefusesToOpen) {
    Tab t;
    t.tab().select(1);
    t.top().fittings = std::vector<FitingUse>{FitingUse{42, 1, -1, {}, 0}};
    t.tab().editClick(t.dialogs);
    EXPECT_EQ(t.dialogs.sectionRuns, 0);
    ASSERT_EQ(t.ui.texts().size(), 2u);
    EXPECT_EQ(t.ui.texts()[1], "Ошибка открытия формы \"Участок\" !");
}

TEST(BatareyDialog, ChoosesTheHose) {
    Tab t;
    t.tab().select(0);
    t.dialogs.batarey = [](BatareyDialogModel& d) {
        EXPECT_EQ(d.moduleTypeText(), "2ЛТ(150-100-12)");
        EXPECT_EQ(d.moduleCountText(), "1");
        // -1 means that no hose is chosen yet. Saving is refused until there is one, and the
        // dialog stays open for the choice.
        EXPECT_EQ(d.hosePosition(), -1);
        EXPECT_FALSE(d.save());
        d.chooseHose(2);
        return d.save();
    };
    t.tab().editClick(t.dialogs);
    EXPECT_EQ(t.ui.texts(), std::vector<std::string>{"Необходимо выбрать рукав высокого давления"});
    EXPECT_EQ(t.network().rukavIndex, 2);
    EXPECT_NE(t.tab().nodes()[0].text.find(",  кол-во: 1, рукав: "), std::string::npos);
    EXPECT_TRUE(t.editor.modified());
}

// Section No. 1 of 10 m and 20 mm carrying the zone's nozzle, with the first hose.
void buildSingleNozzleNetwork(Tab& t) {
    t.dialogs.batarey = [](BatareyDialogModel& d) { return d.chooseHose(0), d.save(); };
    t.tab().select(0);
    t.tab().editClick(t.dialogs);
    // The script keeps a reference to t, which is safe because it is stored in t itself. The
    // fitting dialog keeps its default script and adds the nozzle.
    t.dialogs.section = typedSection("10", "20", [&](SectionDialogModel& d) { d.addFitingClick(t.dialogs); });
    t.tab().select(1);
    t.tab().editClick(t.dialogs);
    t.editor.setText(EditorBox::ZoneNozzleCount, "2"); // back to stale: recalculate with one nozzle
    t.editor.setText(EditorBox::ZoneNozzleCount, "1");
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(t.editor.calculateMass());
    t.ui.clear();
}

TEST(Hydraulics, RunFromTheTabFitsTheNormativeTime) {
    Tab t;
    buildSingleNozzleNetwork(t);
    EXPECT_EQ(t.editor.workingCopy().zones[0].nozzleCount, 1);
    EXPECT_EQ(t.editor.calculateHydraulics(), 0);
    EXPECT_TRUE(t.ui.texts().empty());
    const ZoneRecord& z = t.editor.workingCopy().zones[0];
    // In automatic mode the run fits the nozzle area until the discharge time is within 0.1 s of
    // the 30 s asked for.
    EXPECT_LE(std::fabs(z.dischargeTime - 30.0), 0.1);
    EXPECT_EQ(t.editor.workingCopy().header.hydraulicsDone, 1);
    EXPECT_EQ(t.editor.zoneGridRow().dischargeTime, numberText(roundHalf(z.dischargeTime, 1)));
    // The run does not mark the editor modified; a change of the normative time clears the results.
    t.editor.setText(EditorBox::DischargeTime, "60");
    EXPECT_EQ(t.editor.workingCopy().header.hydraulicsDone, 0);
    t.editor.setAutomaticMode(false);
    EXPECT_EQ(t.editor.calculateHydraulics(), 0);
    // Without the automatic mode the area stays at the estimate for the new time of 60 s: 48.1 /
    // 11500 / 0.65 / 60 is about 0.00010725, rounded up to 0.000108.
    EXPECT_NEAR(t.editor.workingCopy().zones[0].nozzleArea, roundUp(roundUp(48.1 / 11500 / 0.65 / 60, 6), 6),
                1e-12);
}

TEST(Hydraulics, StopsAreShownAndTheUpDownCountIsChecked) {
    Tab t;
    buildSingleNozzleNetwork(t);
    t.editor.setText(EditorBox::DischargeTime, "");
    // A number means that the run was started and tells how it ended: 0 is success, 3 a stop such
    // as this one. An empty result, as below, means that it never started.
    EXPECT_EQ(t.editor.calculateHydraulics(), 3);
    EXPECT_EQ(t.ui.texts(), std::vector<std::string>{"Не задано нормативное время выпуска ГОТВ!"});
    t.ui.clear();
    t.editor.setText(EditorBox::DischargeTime, "30");
    // Two modules need a collector, but the network still starts with section No. 1, so the check
    // refuses before the run.
    t.editor.moduleCountUp();
    EXPECT_EQ(t.editor.workingCopy().header.moduleCount, 2);
    EXPECT_EQ(t.editor.calculateHydraulics(), std::nullopt);
    EXPECT_EQ(t.ui.texts(),
              std::vector<std::string>{"Количество баллонов больше одного. Обязательно наличие коллектора."});
    // With the results stale the tab is hidden: nothing runs.
    t.editor.setText(EditorBox::Tmin, "1");
    t.ui.clear();
    EXPECT_EQ(t.editor.calculateHydraulics(), std::nullopt);
    EXPECT_TRUE(t.ui.texts().empty());
}

TEST(NetworkDialogs, IndexesOutsideTheirListsAreChosenAgain) {
    AppState state = factoryState();
    RecordingUi ui;
    std::vector<ZoneRecord> zones(1);
    // The first is a nozzle whose zone index 5 lies outside the single zone; the second has the
    // type 9, which the fitting list does not hold.
    std::vector<FitingUse> fitings = {FitingUse{0, 1, 5, {}, 0}, FitingUse{9, 1, -1, {}, 0}};
    // A nozzle of a zone that is not in the zone list: no zone shown, and saving asks for one.
    FitingDialogModel nozzle(fitings, 0, zones, state, ui);
    EXPECT_EQ(nozzle.zonePosition(), -1);
    EXPECT_FALSE(nozzle.save());
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Необходимо указать зону"});
    nozzle.chooseZone(0);
    EXPECT_TRUE(nozzle.save());
    // The dialog edits the caller's list, so the zone chosen in it shows up here once save has
    // passed.
    EXPECT_EQ(fitings[0].zoneIndex, 0);
    // A fitting type outside the fitting list cannot be shown at all.
    EXPECT_THROW(FitingDialogModel(fitings, 1, zones, state, ui), VelkorError);
    // A hose outside the hose list: none chosen.
    BatareyRecord battery;
    battery.rukavIndex = 6;
    BatareyDialogModel hose(battery, "", "", state, ui);
    EXPECT_EQ(hose.hosePosition(), -1);
    hose.chooseHose(6); // not in the list: nothing changes
    EXPECT_EQ(hose.hosePosition(), -1);
}

// The battery node after a reopen: the tree is built while the count box is empty (the results open
// stale), and the mass calculation keeps the built network; the node must still show the count.
TEST(NetworkTab, BatteryNodeShowsTheCountOnceKnown) {
    Tab t;
    buildSingleNozzleNetwork(t);
    ASSERT_TRUE(t.editor.save());
    // The result is owned here, and the second editor is given a plain pointer to it.
    const std::unique_ptr<ObjectEntry> saved = t.editor.takeResult();
    ObjectEditorModel reopened(t.state, t.ui);
    ASSERT_TRUE(reopened.open(saved.get(), kToday));
    ASSERT_FALSE(reopened.networkTab().nodes().empty());
    const std::string hose = fieldText(t.state.rukavList[0].name);
    EXPECT_EQ(reopened.networkTab().nodes()[0].text,
              "Батарея  -  тип балона: 2ЛТ(150-100-12),  кол-во: , рукав: " + hose);
    ASSERT_TRUE(reopened.calculateMass());
    EXPECT_EQ(reopened.networkTab().nodes().size(), 2u); // the network is kept
    EXPECT_EQ(reopened.networkTab().nodes()[0].text,
              "Батарея  -  тип балона: 2ЛТ(150-100-12),  кол-во: 1, рукав: " + hose);
    // The up-down changes the count the node shows.
    reopened.moduleCountUp();
    // The node text follows the up-down at once, without another mass calculation.
    EXPECT_EQ(reopened.networkTab().nodes()[0].text,
              "Батарея  -  тип балона: 2ЛТ(150-100-12),  кол-во: 2, рукав: " + hose);
}

// The zone row shows a discharge time only next to the area it was computed for.
TEST(Hydraulics, ZoneRowNeverPairsFiguresOfDifferentRuns) {
    Tab t;
    buildSingleNozzleNetwork(t);
    // Before any run: the area estimate of the mass calculation and no time.
    EXPECT_EQ(t.editor.zoneGridRow().dischargeTime, "");
    ASSERT_EQ(t.editor.calculateHydraulics(), 0);
    const ZoneRecord& z = t.editor.workingCopy().zones[0];
    EXPECT_EQ(t.editor.zoneGridRow().dischargeTime, numberText(roundHalf(z.dischargeTime, 1)));
    // A new normative time gives a new area estimate without a run.
    t.editor.setText(EditorBox::DischargeTime, "35");
    // The area is replaced by the new estimate at once, and the time must go with it, as it
    // belonged to the fitted area.
    EXPECT_EQ(t.editor.zoneGridRow().nozzleArea, pointText(roundHalf(z.nozzleArea, 6)));
    EXPECT_EQ(t.editor.zoneGridRow().dischargeTime, "");
    ASSERT_EQ(t.editor.calculateHydraulics(), 0);
    EXPECT_EQ(t.editor.zoneGridRow().dischargeTime, numberText(roundHalf(z.dischargeTime, 1)));
    // A failed run: the run's own estimate replaced the fitted area, the time of the last run is gone.
    t.dialogs.section = typedSection("10", "1");
    t.tab().select(1);
    t.tab().editClick(t.dialogs);
    t.ui.clear();
    EXPECT_EQ(t.editor.calculateHydraulics(), 1); // the nozzles' area exceeds the pipes' area
    EXPECT_EQ(t.editor.zoneGridRow().dischargeTime, "");
    // The zone parameters dialog changes the area: no time either, after a good run.
    t.dialogs.section = typedSection("10", "20");
    // Node 1 is still selected from the edit above.
    t.tab().editClick(t.dialogs);
    ASSERT_EQ(t.editor.calculateHydraulics(), 0);
    ASSERT_NE(t.editor.zoneGridRow().dischargeTime, "");
    t.editor.zoneGridDoubleClick([](ZoneParamsDialogModel& d) { return d.setCountText("2"), d.save(); });
    EXPECT_EQ(t.editor.zoneGridRow().nozzleCount, "2");
    EXPECT_EQ(t.editor.zoneGridRow().dischargeTime, "");
    // After a reopen and the mass calculation the row holds the new estimate and no time of the old run.
    t.editor.zoneGridDoubleClick([](ZoneParamsDialogModel& d) { return d.setCountText("1"), d.save(); });
    // The zone is back to one nozzle, matching the one in the network, so this run succeeds and
    // there is a time to save.
    ASSERT_EQ(t.editor.calculateHydraulics(), 0);
    ASSERT_TRUE(t.editor.save());
    const std::unique_ptr<ObjectEntry> saved = t.editor.takeResult();
    ObjectEditorModel reopened(t.state, t.ui);
    ASSERT_TRUE(reopened.open(saved.get(), kToday));
    // Right after opening, the row shows the saved time, because the saved area is still beside
    // it. The mass calculation then replaces the area, and the time disappears.
    EXPECT_EQ(reopened.zoneGridRow().dischargeTime, numberText(roundHalf(saved->zones[0].dischargeTime, 1)));
    ASSERT_TRUE(reopened.calculateMass());
    EXPECT_EQ(reopened.zoneGridRow().dischargeTime, "");
}

} // namespace
} // namespace velkor

namespace velkor {
namespace {

// The section name takes a paste as the editor's free texts do: line breaks and tabs become blanks, a
// character the object file cannot store refuses the edit with the beep and leaves the name as it was.
TEST(NetworkDialogs, TheSectionNameTakesPastesAsTheEditorBoxesDo) {
    const struct {
        const char* pasted;
        const char* kept;
        int beeps;
        int caret;
    } cases[] = {
        {"Участок\tстояк", "Участок стояк", 0, 13},
        {"Участок\r\nстояк\r\n", "Участок стояк ", 0, 14},
        {"Стояк\rА\nБ", "Стояк А Б", 0, 9},
        {"Участок ☃", "Участок №7", 1, 8},           // refused whole: the caret where the edit began
        {"Участок №7 — €", "Участок №7 — €", 0, 14}, // the dash and € are in Windows-1251
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        AppState state = factoryState();
        RecordingUi ui;
        std::vector<ZoneRecord> zones(1);
        SectionDialogModel dialog(nullptr, 7, zones, state, ui);
        ASSERT_TRUE(dialog.prepare());
        ASSERT_EQ(dialog.nameText(), "Участок №7");
        dialog.setNameText(c.pasted);
        EXPECT_EQ(dialog.nameText(), c.kept);
        EXPECT_EQ(ui.beeps(), c.beeps);
        if (c.beeps > 0 || std::string(c.pasted) != c.kept)
            EXPECT_EQ(dialog.caret(), c.caret);
        EXPECT_TRUE(ui.texts().empty());
    }
}

} // namespace
} // namespace velkor
