// Undo and redo of the object editor's model: a scripted session of steps, undone and redone one by one
// with everything the editor shows compared at each step.
#include "editor/EditorHistory.h"

#include "EditorTestSupport.h"
#include "NetworkTestSupport.h"
#include "core/Cp1251.h"
#include "editor/ObjectEditorModel.h"
#include "model/NetworkTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkor {
namespace {

using test::factoryState;
using test::kToday;

// Everything the editor shows: every box, the choices, the states, the zone row, the tree, and the
// working copy's figures.
struct Figures {
    std::vector<std::string> texts;
    int module = -1;
    bool resultsEnabled = false;
    bool sectionsTab = false;
    bool modified = false;
    bool massDone = false;
    bool hydraulicsDone = false;
    double totalMass = 0;
    std::int32_t nozzleCount = 0;
    double nozzleArea = 0;
    ZoneGridRow row;
    std::vector<std::string> tree;
    std::int32_t nextSection = 0;
    bool operator==(const Figures&) const = default;
};

Figures figuresOf(const ObjectEditorModel& e) {
    Figures f;
    for (int i = 0; i < kEditorBoxCount; ++i)
        f.texts.push_back(e.text(static_cast<EditorBox>(i)));
    f.module = e.modulePosition();
    f.resultsEnabled = e.resultsEnabled();
    f.sectionsTab = e.sectionsTabVisible();
    f.modified = e.modified();
    f.massDone = e.workingCopy().header.massDone != 0;
    f.hydraulicsDone = e.workingCopy().header.hydraulicsDone != 0;
    f.totalMass = e.workingCopy().header.totalMass;
    if (!e.workingCopy().zones.empty()) {
        f.nozzleCount = e.workingCopy().zones.front().nozzleCount;
        f.nozzleArea = e.workingCopy().zones.front().nozzleArea;
    }
    f.row = e.zoneGridRow();
    for (const auto& node : e.networkTab().nodes())
        f.tree.push_back(std::string(node.depth, ' ') + node.text);
    f.nextSection = e.nextSectionNumber();
    return f;
}

// Types a text into a box key by key, as the window passes each change on.
void typeKeys(ObjectEditorModel& e, EditorBox box, const std::string& text) {
    std::string typed = e.text(box);
    for (char c : text) {
        typed += c;
        e.setText(box, typed);
    }
}

struct Session {
    AppState state = factoryState();
    RecordingUi ui;
    ObjectEditorModel editor{state, ui};
    test::ScriptedDialogs dialogs;
    std::vector<Figures> figures; // after opening, then after every step

    void step() {
        figures.push_back(figuresOf(editor));
        ASSERT_EQ(editor.history().stepsBehind(), figures.size() - 1) << "step " << figures.size() - 1;
    }

    // Opening, then ten steps touching every kind of change.
    void run() {
        ASSERT_TRUE(editor.open(nullptr, kToday));
        step();
        typeKeys(editor, EditorBox::ContractNo, "17/24"); // five keys, one step
        step();
        editor.setText(EditorBox::ZoneLength, "2"); // a paste over the box's "0"
        step();
        editor.setText(EditorBox::ZoneWidth, "2");
        step();
        typeKeys(editor, EditorBox::ZoneHeight, "3"); // after its "0": "03"
        step();
        editor.chooseModule(4);
        step();
        ASSERT_TRUE(editor.calculateMass());
        step();
        editor.networkTab().select(0); // the battery: its hose
        editor.networkTab().editClick(dialogs);
        step();
        dialogs.section = [](SectionDialogModel& d) {
            d.setLengthText("5");
            d.setDiameterText("20");
            return d.save();
        };
        editor.networkTab().select(1);
        editor.networkTab().addClick(dialogs); // section No. 2 below No. 1
        step();
        editor.networkTab().select(2);
        editor.networkTab().copyClick();
        editor.networkTab().pasteClick(); // its copy below it
        step();
        editor.zoneGridDoubleClick([](ZoneParamsDialogModel& d) {
            d.setCountText("3");
            return d.save();
        });
        step();
        ASSERT_TRUE(ui.texts().empty()) << ui.texts().front();
    }
};

TEST(EditorHistory, TenStepsAreUndoneAndRedoneOneByOneWithTheFiguresOfEachStep) {
    Session s;
    s.run();
    const std::size_t steps = s.figures.size() - 1;
    ASSERT_EQ(steps, 10u);
    // Every step changed what the editor shows.
    for (std::size_t i = 1; i <= steps; ++i)
        EXPECT_NE(s.figures[i], s.figures[i - 1]) << "step " << i;

    const ObjectEntry* working = &s.editor.workingCopy();
    for (std::size_t i = steps; i-- > 0;) {
        ASSERT_TRUE(s.editor.canUndo());
        ASSERT_TRUE(s.editor.undo());
        EXPECT_EQ(&s.editor.workingCopy(), working); // the views that show it stay valid
        EXPECT_EQ(figuresOf(s.editor), s.figures[i]) << "undone to step " << i;
    }
    EXPECT_FALSE(s.editor.canUndo());
    EXPECT_FALSE(s.editor.undo());
    for (std::size_t i = 1; i <= steps; ++i) {
        ASSERT_TRUE(s.editor.redo());
        EXPECT_EQ(figuresOf(s.editor), s.figures[i]) << "redone to step " << i;
    }
    EXPECT_FALSE(s.editor.canRedo());
    EXPECT_TRUE(s.ui.texts().empty());
}

TEST(EditorHistory, UndoAndRedoFocusTheBoxTypedInto) {
    Session s;
    s.run();
    // Back over the zone dialog, the network commands, the calculation and the module to the typing of
    // the zone's height.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(s.editor.undo());
    ASSERT_TRUE(s.editor.focusedBox().has_value());
    EXPECT_EQ(*s.editor.focusedBox(), EditorBox::ZoneHeight);
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(*s.editor.focusedBox(), EditorBox::ZoneWidth);
    // A command focuses no box.
    ASSERT_TRUE(s.editor.redo());
    ASSERT_TRUE(s.editor.redo());
    ASSERT_TRUE(s.editor.redo());
    EXPECT_FALSE(s.editor.focusedBox().has_value());
}

TEST(EditorHistory, ANewStepAfterUndoDropsTheStepsAhead) {
    Session s;
    s.run();
    ASSERT_TRUE(s.editor.undo());
    ASSERT_TRUE(s.editor.undo());
    EXPECT_TRUE(s.editor.canRedo());
    s.editor.setText(EditorBox::Tmin, "-5");
    EXPECT_FALSE(s.editor.canRedo());
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(figuresOf(s.editor), s.figures[8]);
}

TEST(EditorHistory, UndoingTheNetworkStepsClearsTheModifiedMarkSoExitAsksNothing) {
    Session s;
    s.run();
    EXPECT_TRUE(s.editor.modified());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(s.editor.undo()); // the zone dialog, the paste, the add, the hose
    EXPECT_FALSE(s.editor.modified());
    s.ui.clear();
    EXPECT_TRUE(s.editor.close());
    EXPECT_TRUE(s.ui.texts().empty());
    EXPECT_FALSE(s.editor.hasResult());
    // Redone, the change is there again and "Выход" asks.
    ASSERT_TRUE(s.editor.redo());
    EXPECT_TRUE(s.editor.modified());
    s.ui.answers.push_back(Answer::No);
    EXPECT_TRUE(s.editor.close());
    ASSERT_EQ(s.ui.texts().size(), 1u);
    EXPECT_FALSE(s.editor.hasResult());
}

TEST(EditorHistory, ADeletedSectionComesBackSelected) {
    Session s;
    s.run();
    const Figures withBranch = figuresOf(s.editor);
    const std::size_t nodes = s.editor.networkTab().nodes().size();
    // The pasted section (No. 2, below No. 1 under the collector).
    const std::size_t pasted = nodes - 1;
    ASSERT_EQ(s.editor.networkTab().nodes()[pasted].section->number, 2);
    s.editor.networkTab().select(pasted);
    s.ui.answers.push_back(Answer::Yes);
    s.editor.networkTab().deleteClick();
    ASSERT_EQ(s.editor.networkTab().nodes().size(), nodes - 1);
    const Figures without = figuresOf(s.editor);
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(figuresOf(s.editor), withBranch);
    ASSERT_TRUE(s.editor.networkTab().selected().has_value());
    EXPECT_EQ(*s.editor.networkTab().selected(), pasted); // the node chosen when it was deleted
    ASSERT_TRUE(s.editor.redo());
    EXPECT_EQ(figuresOf(s.editor), without);
}

TEST(EditorHistory, ARefusedOrUnchangedEditIsNoStep) {
    Session s;
    ASSERT_TRUE(s.editor.open(nullptr, kToday));
    s.editor.setText(EditorBox::Tmin, "0");  // as it is
    s.editor.setText(EditorBox::Tmin, "0x"); // the letter refused by the filter
    s.editor.setCurrentTab(EditorTab::Object);
    EXPECT_FALSE(s.editor.canUndo());
}

TEST(EditorHistory, TypingOnABigNetworkSharesTheNetworkCopy) {
    Session s;
    s.run();
    const std::size_t held = s.editor.history().heldSections();
    typeKeys(s.editor, EditorBox::ObjectAddress, "ул. Лесная, 5");
    typeKeys(s.editor, EditorBox::ZoneName, "Зона 1");
    EXPECT_EQ(s.editor.history().heldSections(), held);
}

TEST(EditorHistory, TheOldestStepsGoBeyondTheLimit) {
    Session s;
    ASSERT_TRUE(s.editor.open(nullptr, kToday));
    for (std::size_t i = 0; i < EditorHistory::kMaxSteps + 20; ++i)
        s.editor.setText(i % 2 ? EditorBox::Tmin : EditorBox::T0, std::to_string(i));
    EXPECT_EQ(s.editor.history().stepsBehind(), EditorHistory::kMaxSteps);
}

TEST(EditorHistory, SameNetworkComparesEveryStoredField) {
    auto a = std::make_unique<BatareyRecord>();
    a->sections.emplace();
    a->sections->push_back(test::makeSection(1, "Участок №1", 10, 20));
    auto b = copyNetwork(*a);
    EXPECT_TRUE(sameNetwork(a.get(), b.get()));
    (*b->sections)[0]->length = 10.5;
    EXPECT_FALSE(sameNetwork(a.get(), b.get()));
    b = copyNetwork(*a);
    (*b->sections)[0]->fittings.emplace();
    EXPECT_FALSE(sameNetwork(a.get(), b.get()));
    b = copyNetwork(*a);
    b->rukavIndex = 3;
    EXPECT_FALSE(sameNetwork(a.get(), b.get()));
    EXPECT_FALSE(sameNetwork(a.get(), nullptr));
    EXPECT_TRUE(sameNetwork(nullptr, nullptr));
}

} // namespace
} // namespace velkor
