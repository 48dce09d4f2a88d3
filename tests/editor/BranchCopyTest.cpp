// Copying and pasting branches of the network tree, and the tree's keys.
#include "editor/NetworkTabModel.h"

#include "EditorTestSupport.h"
#include "NetworkTestSupport.h"
#include "core/Cp1251.h"
#include "editor/ObjectEditorModel.h"
#include "model/NetworkTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velkor {
namespace {

using test::factoryState;
using test::kToday;

// The section dialog types a length and a diameter and optionally adds fittings of the given
// fitting-book positions (the fitting dialog keeps the first zone for a nozzle).
struct Dialogs final : NetworkDialogRunner {
    std::string length = "2";
    std::string diameter = "20";
    std::string name;         // typed over the offered name when not empty
    std::vector<int> fitings; // fitting-book positions added, in order
    int sectionRuns = 0;
    bool runFitingDialog(FitingDialogModel& d) override {
        d.chooseType(m_next);
        return d.save();
    }
    bool runSectionDialog(SectionDialogModel& d) override {
        ++sectionRuns;
        d.setLengthText(length);
        d.setDiameterText(diameter);
        if (!name.empty())
            d.setNameText(name);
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

// An object editor on a new one-module object: section No. 1 at the top.
struct Editor {
    explicit Editor(AppState& shared, int modulePosition = 4) : state(shared) {
        EXPECT_TRUE(editor.open(nullptr, kToday));
        test::typeNewObject(editor);
        editor.chooseModule(modulePosition);
        EXPECT_TRUE(editor.calculateMass());
        ui.clear();
    }
    NetworkTabModel& tab() { return editor.networkTab(); }
    SectionRecord& top() { return *editor.workingCopy().network->sections->at(0); }
    // Selects the node of the section numbered `number`.
    void selectNumber(std::int32_t number) {
        for (std::size_t i = 0; i < tab().nodes().size(); ++i)
            if (tab().nodes()[i].section && tab().nodes()[i].section->number == number) {
                tab().select(i);
                return;
            }
        ADD_FAILURE() << "no section " << number;
    }
    // Adds a section below the section numbered `below` with the given fittings; returns its number.
    std::int32_t add(std::int32_t below, std::vector<int> fitings, std::string name = {}) {
        selectNumber(below);
        dialogs.fitings = std::move(fitings);
        dialogs.name = std::move(name);
        tab().addClick(dialogs);
        return editor.nextSectionNumber() - 1;
    }
    const SectionRecord& section(std::int32_t number) {
        for (const auto& node : tab().nodes())
            if (node.section && node.section->number == number)
                return *node.section;
        ADD_FAILURE() << "no section " << number;
        return top();
    }

    AppState& state;
    RecordingUi ui;
    ObjectEditorModel editor{state, ui};
    Dialogs dialogs;
};

// The numbers and names of the tree below the battery, depth first, with their depths.
std::vector<std::string> outline(NetworkTabModel& tab) {
    std::vector<std::string> out;
    for (const auto& node : tab.nodes())
        if (node.section)
            out.push_back(std::to_string(node.depth) + ":" + std::to_string(node.section->number) + " " +
                          fieldText(node.section->name));
    return out;
}

// A branch: section 2 with a tee, continued by section 3 (a nozzle) and section 4 "Стояк" (an elbow and a
// nozzle); section No. 1 above it has a tee.
void buildBranch(Editor& e) {
    e.selectNumber(1);
    e.dialogs.fitings = {kThroughTeeFiting};
    e.tab().editClick(e.dialogs);
    ASSERT_EQ(e.add(1, {kThroughTeeFiting}), 2);
    ASSERT_EQ(e.add(2, {kNozzleFiting}), 3);
    ASSERT_EQ(e.add(2, {1, kNozzleFiting}, "Стояк"), 4);
    ASSERT_TRUE(e.ui.texts().empty()) << e.ui.texts().front();
}

TEST(BranchCopy, PastedSectionsAreNumberedAsIfAddedOneByOne) {
    AppState state = factoryState();
    Editor e(state);
    buildBranch(e);
    e.selectNumber(2);
    ASSERT_TRUE(e.tab().canCopy());
    e.tab().copyClick();
    ASSERT_TRUE(state.networkClipboard);
    e.editor.setHydraulicsDone(true);
    e.selectNumber(1);
    ASSERT_TRUE(e.tab().canPaste());
    e.tab().pasteClick();
    EXPECT_TRUE(e.ui.texts().empty()) << e.ui.texts().front();
    EXPECT_EQ(outline(e.tab()),
              (std::vector<std::string>{"1:1 Участок №1", "2:2 Участок №2", "3:3 Участок №3", "3:4 Стояк",
                                        "2:5 Участок №5", "3:6 Участок №6", "3:7 Стояк"}));
    EXPECT_EQ(e.editor.nextSectionNumber(), 8);
    // The pasted branch is selected.
    ASSERT_TRUE(e.tab().selected());
    EXPECT_EQ(e.tab().nodes()[*e.tab().selected()].section->number, 5);
    // A paste is a change of the network.
    EXPECT_EQ(e.editor.workingCopy().header.hydraulicsDone, 0);
    EXPECT_TRUE(e.editor.modified());
    // The copy carries the lengths, diameters and fittings, and its tree texts say so.
    const SectionRecord& riser = e.section(7);
    EXPECT_EQ(riser.length, 2);
    EXPECT_EQ(riser.diameter, 20);
    ASSERT_TRUE(riser.fittings);
    ASSERT_EQ(riser.fittings->size(), 2u);
    EXPECT_EQ((*riser.fittings)[0].fitingIndex, 1);
    EXPECT_EQ((*riser.fittings)[1].fitingIndex, kNozzleFiting);
    EXPECT_EQ((*riser.fittings)[1].zoneIndex, 0);
}

TEST(BranchCopy, EditingTheCopyNeverChangesTheOriginalNorTheClipboard) {
    AppState state = factoryState();
    Editor e(state);
    buildBranch(e);
    e.selectNumber(2);
    e.tab().copyClick();
    e.selectNumber(1);
    e.tab().pasteClick();
    // The pasted riser gets another length and loses its elbow.
    e.selectNumber(7);
    e.dialogs.length = "9";
    e.dialogs.fitings = {};
    e.tab().editClick(e.dialogs);
    EXPECT_EQ(e.section(7).length, 9);
    EXPECT_EQ(e.section(4).length, 2);
    EXPECT_EQ(e.section(4).fittings->size(), 2u);
    // The original changed after the copy: the clipboard keeps what was copied.
    e.selectNumber(4);
    e.dialogs.length = "5";
    e.tab().editClick(e.dialogs);
    const SectionRecord& copied = *state.networkClipboard;
    ASSERT_TRUE(copied.children);
    EXPECT_EQ(copied.children->at(1)->length, 2);
    EXPECT_EQ(copied.number, 2);
    EXPECT_NE(&copied, &e.section(2));
    EXPECT_NE(copied.children->at(0).get(), &e.section(3));
}

// Each refusal with the message of "Добавить"; nothing changes after a refusal.
TEST(BranchCopy, ThePasteKeepsTheRulesOfAdd) {
    AppState state = factoryState();
    Editor e(state);
    buildBranch(e);
    e.selectNumber(3);
    e.tab().copyClick();
    const auto before = outline(e.tab());
    const int counter = e.editor.nextSectionNumber();
    struct Case {
        std::int32_t target;
        const char* message;
    };
    for (const Case c : {Case{3, "Участок, который имеет насадку не может быть узлом"},
                         Case{2, "Узел может иметь только 2 участка"}}) {
        e.ui.clear();
        e.selectNumber(c.target);
        e.tab().pasteClick();
        EXPECT_EQ(e.ui.texts(), std::vector<std::string>{c.message}) << c.target;
        EXPECT_EQ(outline(e.tab()), before);
        EXPECT_EQ(e.editor.nextSectionNumber(), counter);
    }
    // A node with one continuation and no tee takes no second one.
    Editor other(state);
    other.add(1, {});
    other.ui.clear();
    other.selectNumber(1);
    other.tab().pasteClick();
    EXPECT_EQ(other.ui.texts(), std::vector<std::string>{"Узел должен иметь тройник"});
    // The first continuation needs no tee: below section 2 of the other object the paste passes.
    other.ui.clear();
    other.selectNumber(2);
    other.tab().pasteClick();
    EXPECT_TRUE(other.ui.texts().empty()) << other.ui.texts().front();
    EXPECT_EQ(outline(other.tab()),
              (std::vector<std::string>{"1:1 Участок №1", "2:2 Участок №2", "3:3 Участок №3"}));
}

TEST(BranchCopy, ABranchGoesIntoAnotherObjectOfTheRun) {
    AppState state = factoryState();
    {
        Editor source(state);
        buildBranch(source);
        source.selectNumber(2);
        source.tab().copyClick();
    } // the first editor has closed; the clipboard stays with the run
    ASSERT_TRUE(state.networkClipboard);
    Editor target(state);
    target.selectNumber(1);
    target.tab().pasteClick();
    EXPECT_TRUE(target.ui.texts().empty()) << target.ui.texts().front();
    EXPECT_EQ(outline(target.tab()),
              (std::vector<std::string>{"1:1 Участок №1", "2:2 Участок №2", "3:3 Участок №3", "3:4 Стояк"}));
    EXPECT_EQ(target.editor.nextSectionNumber(), 5);
}

TEST(BranchCopy, ANozzleOfAZoneTheObjectLacksOrTooDeepABranchIsRefused) {
    AppState state = factoryState();
    Editor e(state);
    // A branch from another object whose nozzle discharges into its second zone.
    state.networkClipboard = test::makeSection(3, "Участок №3", 2, 20, {test::fiting(0, 1, 1)});
    e.selectNumber(1);
    e.tab().pasteClick();
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{"Ветвь не может быть вставлена: насадок участка "
                                                     "\"Участок №3\" подает ГОТВ в зону №2, которой нет в "
                                                     "объекте"});
    EXPECT_EQ(e.tab().nodes().size(), 2u);
    // A chain as deep as the nesting limit does not fit below section No. 1.
    e.ui.clear();
    auto chain = test::makeChain(kMaxSectionDepth);
    state.networkClipboard = copySection(*chain->sections->front());
    e.tab().pasteClick();
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{"Ветвь не может быть вставлена: вложенность участков не "
                                                     "может превышать 1000 уровней"});
    EXPECT_EQ(e.tab().nodes().size(), 2u);
    EXPECT_EQ(e.editor.nextSectionNumber(), 2);
}

TEST(BranchCopy, TheBatteryAndTheCollectorAreNoBranch) {
    AppState state = factoryState();
    Editor e(state, 0); // the smallest module: several modules, a collector at the top
    ASSERT_EQ(e.top().number, kCollectorNumber);
    for (const std::size_t node : {0u, 1u}) {
        e.tab().select(node);
        EXPECT_FALSE(e.tab().canCopy());
        e.tab().copyClick();
        EXPECT_FALSE(state.networkClipboard);
    }
    e.tab().select(std::nullopt);
    EXPECT_FALSE(e.tab().canCopy());
    // Nothing to paste, or the battery selected: the paste is not offered and does nothing.
    e.tab().select(1);
    EXPECT_FALSE(e.tab().canPaste());
    state.networkClipboard = test::makeSection(1, "Участок №1", 2, 20, {test::fiting(0, 1, 0)});
    EXPECT_TRUE(e.tab().canPaste());
    e.tab().select(0);
    EXPECT_FALSE(e.tab().canPaste());
    e.tab().pasteClick();
    EXPECT_TRUE(e.ui.texts().empty());
    EXPECT_EQ(e.tab().nodes().size(), 2u);
}

// Insert adds, Enter edits, Delete deletes, Ctrl+C and Ctrl+V copy and paste, as their buttons do.
TEST(BranchCopy, TheTreeKeysRunTheCommands) {
    AppState state = factoryState();
    Editor e(state);
    e.selectNumber(1);
    EXPECT_TRUE(e.tab().treeKey(TreeKey::Insert, e.dialogs));
    EXPECT_EQ(e.dialogs.sectionRuns, 1);
    EXPECT_EQ(e.editor.nextSectionNumber(), 3);
    e.dialogs.length = "7";
    EXPECT_TRUE(e.tab().treeKey(TreeKey::Enter, e.dialogs));
    EXPECT_EQ(e.section(2).length, 7);
    EXPECT_TRUE(e.tab().treeKey(TreeKey::Copy, e.dialogs));
    ASSERT_TRUE(state.networkClipboard);
    EXPECT_EQ(state.networkClipboard->length, 7);
    e.ui.answers.push_back(Answer::Yes);
    EXPECT_TRUE(e.tab().treeKey(TreeKey::Delete, e.dialogs));
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{kDeleteQuestion});
    EXPECT_EQ(e.tab().nodes().size(), 2u);
    e.selectNumber(1);
    EXPECT_TRUE(e.tab().treeKey(TreeKey::Paste, e.dialogs));
    EXPECT_EQ(outline(e.tab()), (std::vector<std::string>{"1:1 Участок №1", "2:3 Участок №3"}));
}

} // namespace
} // namespace velkor
