/*
 * Runs the network checks against small section trees built in memory and compares both the
 * returned verdict and the texts a RecordingUi has caught. Most tests are tables in which a row
 * holds its input, or a builder for it, and the one message expected, a null message standing for
 * a pass. The first tests cover whole networks, the middle ones the zones that sections serve, and
 * the last ones the dialogs, which also name the box to focus. Checks of zone groups need the
 * served-zone lists in the sections, so their table runs collectServedZones beforehand.
 */
#include "network/NetworkValidation.h"
#include "NetworkFixtures.h"
#include "core/UserInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velkor {
namespace {

using test::addChild;
using test::elbow;
using test::fiting;
using test::listOf;
using test::nozzle;
using test::section;
using test::tee;

// One failing (or passing) network for checkSections: how it is built, what the user reads.
struct SectionCase {
    const char* what;
    // A builder rather than a ready list: sections are held by unique_ptr and cannot be shared
    // between copies of a row, while ValuesIn copies the rows.
    std::function<std::optional<SectionList>()> build;
    const char* message; // nullptr = passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SectionCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const SectionCase& c, std::ostream* os) {
    *os << c.what;
}

class CheckSectionsTable : public ::testing::TestWithParam<SectionCase> {};

TEST_P(CheckSectionsTable, ShowsTheFirstFailingRuleOnly) {
    RecordingUi ui;
    // The optional goes on unopened, so the row with an absent list reaches checkSections as an
    // empty optional and not as an empty list.
    const std::optional<SectionList> list = GetParam().build();
    const bool pass = checkSections(list, ui);
    if (GetParam().message == nullptr) {
        EXPECT_TRUE(pass);
        // A pass has to be silent as well: a check that returns true but still shows a text fails
        // here.
        EXPECT_TRUE(ui.texts().empty());
    } else {
        EXPECT_FALSE(pass);
        // The whole vector is compared, so a second message after the right first one fails the
        // row. This is what proves that checking stops at the first broken rule.
        EXPECT_EQ(ui.texts(), std::vector<std::string>{GetParam().message});
    }
}

// A section without continuations and, by default, with one nozzle. Length 2 and diameter 20
// satisfy the size rules, so the fittings passed in decide the outcome.
std::unique_ptr<SectionRecord> end(int number, std::vector<FitingUse> f = {nozzle()}) {
    return section(number, 2, 20, std::move(f));
}

// The collector gets a valid length and diameter, and its continuations are valid end sections
// numbered from 1. A failure therefore comes from the collector's own fittings or from the number
// of continuations, and a passing row shows that the sections below were accepted too.
std::optional<SectionList> collectorWith(std::vector<FitingUse> f, int continuations) {
    auto c = section(kCollectorNumber, 1, 50, std::move(f));
    for (int i = 0; i < continuations; ++i)
        addChild(*c, end(i + 1));
    return listOf(std::move(c));
}

// Read together, the rows fix which rule speaks first. Length comes before diameter, and diameter
// before the fittings. For the collector the nozzle rule comes before the number of continuations,
// and that number before the tee. For an end section the nozzle count comes before the tee, and
// for a node with one continuation the tee count comes before the nozzle. A row that breaks one
// rule pins its text; a row that breaks several pins this order, so reordering the checks breaks
// the latter.
const SectionCase kSectionCases[] = {
    {"absent list", [] { return std::optional<SectionList>{}; }, nullptr},
    {"collector alone", [] { return listOf(section(kCollectorNumber, 1, 50)); },
     "Коллектор должен иметь участки"},
    {"collector without length", [] { return listOf(section(kCollectorNumber, 0, 50)); },
     "Коллектор должна быть указана длина участка"},
    {"collector without diameter", [] { return listOf(section(kCollectorNumber, 1, 0)); },
     "Коллектор должен быть указан диаметр трубопровода"},
    {"collector with nozzle", [] { return collectorWith({nozzle()}, 1); },
     "Коллектор не может иметь насадок"},
    {"collector with three", [] { return collectorWith({tee()}, 3); },
     "Коллектор может иметь только 2 участка"},
    {"collector with two, no tee", [] { return collectorWith({elbow()}, 2); },
     "Коллектор должен иметь тройник"},
    {"collector with two and a tee", [] { return collectorWith({tee()}, 2); }, nullptr},
    {"collector with one, no tee", [] { return collectorWith({}, 1); }, nullptr},
    {"end section without nozzle", [] { return listOf(end(4, {elbow()})); },
     "Участок №4 должен иметь насадок"},
    {"end section with two nozzles", [] { return listOf(end(4, {nozzle(0, 2)})); },
     "Участок №4 может иметь только 1 насадок"},
    {"end section with two nozzle entries",
     [] {
         // Two entries of one nozzle each must fail like the single entry with a count of two in
         // the row above. The limit is on the total, 1 + 1 = 2, and not on the count of one entry.
         return listOf(end(4, {nozzle(), nozzle()}));
     },
     "Участок №4 может иметь только 1 насадок"},
    {"end section with a tee",
     [] {
         // The nozzle satisfies the rule that is checked earlier, which lets the tee rule be
         // reached.
         return listOf(end(4, {nozzle(), tee()}));
     },
     "Участок №4 не может иметь тройников"},
    {"end section without length", [] { return listOf(section(4, 0, 20, {nozzle()})); },
     "Участок №4 должна быть указана длина участка"},
    {"negative length and diameter pass", [] { return listOf(section(4, -5, -20, {nozzle()})); }, nullptr},
    {"half a millimetre passes", [] { return listOf(section(4, 1, 0.5, {nozzle()})); }, nullptr},
    {"chain node with two tees",
     [] {
         // One entry with a count of two breaks the limit, and the single continuation makes this
         // a node, so the text speaks of a node and not of a section.
         auto s = section(2, 1, 20, {tee(2)});
         addChild(*s, end(3));
         return listOf(std::move(s));
     },
     "Узел №2 может иметь только 1 тройник"},
    {"chain node with a nozzle",
     [] {
         // The continuation turns the nozzle from required into forbidden: the same fitting on a
         // section with nothing below it passes.
         auto s = section(2, 1, 20, {nozzle()});
         addChild(*s, end(3));
         return listOf(std::move(s));
     },
     "Узел №2 не может иметь насадок"},
    {"node with three",
     [] {
         // The tee is in place, so three continuations are the only thing wrong with this node.
         auto s = section(2, 1, 20, {tee()});
         for (int i = 0; i < 3; ++i)
             addChild(*s, end(3 + i));
         return listOf(std::move(s));
     },
     "Узел №2 может иметь только 2 участка"},
    {"two-way node with nozzle and no tee (from a file)",
     [] {
         // With two continuations a plain node passes although it has a nozzle and no tee. The
         // collector differs: with two continuations and no tee it is refused in a row above.
         auto s = section(4, 1, 20, {nozzle()});
         addChild(*s, end(5));
         addChild(*s, end(6));
         return listOf(std::move(s));
     },
     nullptr},
    {"the first failure below wins, depth first",
     [] {
         // Section 1 leads to 2 and 3, and 2 leads to 5. Both 5 and 3 lack a nozzle, and the
         // expected text names 5 because the branch through 2 is finished before 3 is looked at. A
         // level-by-level walk would name 3.
         auto s = section(1, 1, 20, {tee()});
         auto& left = addChild(*s, section(2, 1, 20));
         addChild(left, end(5, {elbow()}));
         addChild(*s, end(3, {elbow()}));
         return listOf(std::move(s));
     },
     "Участок №5 должен иметь насадок"},
    // Where several rules fail, the first in the order of the rules is the one reported.
    {"no length and no diameter", [] { return listOf(section(4, 0, 0)); },
     "Участок №4 должна быть указана длина участка"},
    {"collector without diameter, with a nozzle",
     [] { return listOf(section(kCollectorNumber, 1, 0, {nozzle()})); },
     "Коллектор должен быть указан диаметр трубопровода"},
    {"collector alone with a nozzle", [] { return listOf(section(kCollectorNumber, 1, 50, {nozzle()})); },
     "Коллектор не может иметь насадок"},
    {"collector with three and no tee", [] { return collectorWith({elbow()}, 3); },
     "Коллектор может иметь только 2 участка"},
    {"end section with a tee and no nozzle", [] { return listOf(end(4, {tee()})); },
     "Участок №4 должен иметь насадок"},
    {"end section with two nozzles and a tee",
     [] {
         return listOf(end(4, {nozzle(0, 2), tee()}));
     },
     "Участок №4 может иметь только 1 насадок"},
    {"chain node with two tees and a nozzle",
     [] {
         // The branch tee counts towards the same limit as the tee beside it, 1 + 1 = 2, and the
         // nozzle, also forbidden on a node, goes unreported.
         auto s = section(2, 1, 20, {nozzle(), tee(), fiting(kBranchTeeFiting)});
         addChild(*s, end(3));
         return listOf(std::move(s));
     },
     "Узел №2 может иметь только 1 тройник"},
    {"a failing node stops before the sections after it",
     [] {
         // Both top-level sections break a rule, the collector by having no continuations and
         // section 7 by having no nozzle. The one that stands first in the list is reported.
         SectionList list;
         list.push_back(section(kCollectorNumber, 1, 50));
         list.push_back(end(7, {elbow()}));
         return std::optional<SectionList>(std::move(list));
     },
     "Коллектор должен иметь участки"},
    {"ordinary fittings of any position are ignored",
     [] {
         // The nozzle makes the end section valid, so the row passes just if position 77 counts
         // neither as a second nozzle nor as a tee.
         return listOf(end(4, {nozzle(), fiting(77)}));
     },
     nullptr},
};

// With no name generator the tests are numbered from 0 in table order, so the description of a row
// is seen through PrintTo, and inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Rules, CheckSectionsTable, ::testing::ValuesIn(kSectionCases));

// An object with one zone and a network whose hose index is 0 unless a row passes -1. Passing
// nullopt gives a network without a list, which is a different input from an object without a
// network and from an empty list; the table expects the same text for all three.
ObjectEntry networkObject(std::optional<SectionList> sections, int rukav = 0) {
    ObjectEntry object;
    object.zones.push_back(test::zone(10, 1));
    object.network = std::make_unique<BatareyRecord>();
    object.network->rukavIndex = rukav;
    object.network->sections = std::move(sections);
    return object;
}

TEST(CheckNetwork, RulesInOrder) {
    struct Case {
        std::function<ObjectEntry()> build;
        // The number of modules is handed over as text, in the form a user types it.
        const char* modules;
        const char* message;
    };
    const char* noList = "Необходимо задать список участков";
    const char* needCollector = "Количество баллонов больше одного. Обязательно наличие коллектора.";
    const char* noCollector = "Количество баллонов - один. Коллектор должен отсутствовать.";
    const char* noHose = "Для батареи должен быть указан рукав высокого давления.";
    // The collector rule depends on the module count: "1" refuses a collector, "3" demands one,
    // and "0" accepts a network with or without it. Hose index 0 passes, so just the row with -1
    // lacks a hose.
    const std::vector<Case> cases = {
        {[] { return ObjectEntry{}; }, "1", noList},
        {[] { return networkObject(std::nullopt); }, "1", noList},
        {[] { return networkObject(SectionList{}); }, "1", noList},
        // The module count is checked before any section is looked at.
        {[] { return networkObject(listOf(section(1, 0, 0))); }, "3", needCollector},
        {[] { return networkObject(collectorWith({}, 1)); }, "1", noCollector},
        {[] { return networkObject(listOf(end(1)), -1); }, "1", noHose},
        {[] { return networkObject(listOf(section(1, 0, 20, {nozzle()}))); }, "1",
         "Участок №1 должна быть указана длина участка"},
        {[] { return networkObject(listOf(end(1))); }, "0", nullptr},
        {[] { return networkObject(collectorWith({}, 1)); }, "0", nullptr},
        {[] { return networkObject(collectorWith({}, 1)); }, "2", nullptr},
        {[] { return networkObject(listOf(end(1))); }, "1", nullptr},
    };
    for (const Case& c : cases) {
        RecordingUi ui;
        const ObjectEntry object = c.build();
        const bool pass = checkNetwork(object, c.modules, ui);
        EXPECT_EQ(pass, c.message == nullptr) << c.modules;
        // Both arms spell out the vector type because a conditional expression needs a common type
        // and a bare {} cannot be an operand.
        EXPECT_EQ(ui.texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// The collector leads to 1 and 4; 1 leads to 2 (zone 1) and 3 (zone 0); 4 leads to 5 (zone 1) and
// 6, which has no nozzle. Walking depth first meets zones 1, 0, 1, so the collector ends with {1,
// 0}: the order of meeting, not sorted, with the repeat from section 5 dropped.
TEST(CollectServedZones, EachZoneOnceInTheOrderMetAndAbsentWithoutNozzles) {
    auto top = section(kCollectorNumber, 1, 50, {tee()});
    auto& left = addChild(*top, section(1, 1, 20, {tee()}));
    addChild(left, end(2, {nozzle(1)}));
    addChild(left, end(3, {nozzle(0)}));
    auto& right = addChild(*top, section(4, 1, 20));
    addChild(right, end(5, {nozzle(1)}));
    auto& dry = addChild(right, section(6, 1, 20, {elbow()}));
    // No nozzle here serves zone 9, so a run that kept or passed up old entries would show a 9 in
    // the lists checked below.
    dry.servedZones = std::vector<std::int32_t>{9, 9}; // left over from an earlier run
    std::optional<SectionList> list = listOf(std::move(top));

    collectServedZones(list);
    // This reference is read again after the second run, so the test relies on the lists being
    // filled in place, in the same sections.
    const SectionRecord& c = *list->front();
    EXPECT_EQ(*c.servedZones, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(*c.children->at(0)->servedZones, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(*c.children->at(1)->servedZones, (std::vector<std::int32_t>{1}));
    const SectionRecord& dryAfter = *c.children->at(1)->children->at(1);
    // A section with no nozzle below it gets a list that is present and empty, not an absent one.
    // The assertion has to stop the test first, since reading through an empty optional is
    // undefined.
    ASSERT_TRUE(dryAfter.servedZones.has_value());
    EXPECT_TRUE(dryAfter.servedZones->empty());

    collectServedZones(list); // a second run gives the same lists
    EXPECT_EQ(*c.servedZones, (std::vector<std::int32_t>{1, 0}));
}

// A node with two end sections carrying nozzles of zones 0 and 1, below a collector.
std::optional<SectionList> twoZoneNetwork(bool splitAtCollector) {
    auto top = section(kCollectorNumber, 1, 50, {tee()});
    // Split: sections 1 and 2 each lead to one nozzle, so each serves one zone and the two zones
    // meet at the collector.
    if (splitAtCollector) {
        auto& a = addChild(*top, section(1, 1, 20));
        addChild(a, end(3, {nozzle(0)}));
        auto& b = addChild(*top, section(2, 1, 20));
        addChild(b, end(4, {nozzle(1)}));
    } else {
        // Not split: section 1 leads to both end sections, so zones 0 and 1 meet right above the
        // nozzles.
        auto& node = addChild(*top, section(1, 1, 20, {tee()}));
        addChild(node, end(2, {nozzle(0)}));
        addChild(node, end(3, {nozzle(1)}));
    }
    return listOf(std::move(top));
}

// A result of -1 goes with a reported section, 0 with nothing to report. Groups 1 and 2 fail when
// section 1 serves both zones but pass when split, because mixing groups further up is allowed.
// Group 0 is compared like any other number: 0 with 0 passes, 0 with 2 fails.
TEST(CheckZoneGroups, SectionsJustUpstreamOfNozzlesServeOneGroup) {
    struct Case {
        int group0;
        int group1;
        bool split;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {1, 2, false, -1, "Участок №1 обслуживает зоны не объединенные в группы"},
        {1, 1, false, 0, nullptr},
        {0, 0, false, 0, nullptr}, // group 0 counts as one group
        {0, 2, false, -1, "Участок №1 обслуживает зоны не объединенные в группы"},
        {1, 2, true, 0, nullptr}, // zones of different groups meet only further up
    };
    for (const Case& c : cases) {
        // A nozzle names its zone by position in this vector, so group0 belongs to nozzle(0) and
        // group1 to nozzle(1).
        std::vector<ZoneRecord> zones{test::zone(10, 1, c.group0), test::zone(10, 1, c.group1)};
        std::optional<SectionList> list = twoZoneNetwork(c.split);
        // Freshly built sections serve no zones yet, so the lists have to be filled before the
        // groups are compared.
        collectServedZones(list);
        RecordingUi ui;
        EXPECT_EQ(checkZoneGroups(list, zones, ui), c.result);
        EXPECT_EQ(ui.texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// The third result is 1, given for a list that itself holds a section with a nozzle. The served
// zones have not been collected here, so this answer must not depend on them. An absent list gives
// 0, the same as a list without objections.
TEST(CheckZoneGroups, AListWithANozzleGivesOneAtOnce) {
    std::vector<ZoneRecord> zones{test::zone(10, 1)};
    std::optional<SectionList> list = listOf(end(1));
    RecordingUi ui;
    EXPECT_EQ(checkZoneGroups(list, zones, ui), 1);
    EXPECT_EQ(checkZoneGroups(std::nullopt, zones, ui), 0);
    EXPECT_TRUE(ui.texts().empty());
}

TEST(CheckServedZones, MissingListAndZonesOutsideTheList) {
    std::vector<ZoneRecord> zones{test::zone(10, 1, 2)};
    auto s = section(7, 1, 20);
    RecordingUi ui;
    EXPECT_FALSE(checkServedZones(*s, zones, ui));
    // This makes the list present but empty, which has to be refused in the same way as the absent
    // list before it.
    s->servedZones.emplace();
    EXPECT_FALSE(checkServedZones(*s, zones, ui));
    // One text for the absent list and one for the empty list, both in the same words.
    EXPECT_EQ(ui.texts(), std::vector<std::string>(
                              2, "Участок №7: отсутствует список зон, которые обслуживает данный участок"));
    ui.clear();
    // Zone indexes beyond the list count as group 0.
    s->servedZones = std::vector<std::int32_t>{5, -3, 40};
    EXPECT_TRUE(checkServedZones(*s, zones, ui));
    // The only zone is in group 2. Index 5 lies outside the list and counts as group 0, index 0
    // gives group 2, and two different groups fail. The three indexes tried before all lie
    // outside, giving 0, 0, 0 and so a single group.
    s->servedZones = std::vector<std::int32_t>{5, 0};
    EXPECT_FALSE(checkServedZones(*s, zones, ui));
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Участок №7 обслуживает зоны не объединенные в группы"});
}

TEST(CheckAddBelow, Rules) {
    struct Case {
        std::vector<FitingUse> fitings;
        // Continuations the section already has before another is added: with a tee, one may
        // become two, but two may not become three.
        int continuations;
        // Depth of the section that is to receive the new one. The new section would lie one level
        // deeper, so kMaxSectionDepth - 1 is the last value that passes.
        int depth;
        const char* message;
    };
    // The table keeps a pointer into this string, so it has to outlive the table and stay
    // unchanged.
    const std::string tooDeep = "Участок не может быть добавлен: вложенность участков не может превышать " +
                                std::to_string(kMaxSectionDepth) + " уровней";
    const std::vector<Case> cases = {
        {{}, 0, 1, nullptr}, // a first continuation needs no tee
        {{elbow(), nozzle()}, 0, 1, "Участок, который имеет насадку не может быть узлом"},
        {{}, 1, 1, "Узел должен иметь тройник"},
        {{tee()}, 1, 1, nullptr},
        {{tee()}, 2, 1, "Узел может иметь только 2 участка"},
        // Nodes read from a damaged file: the tee rule looks at a node of exactly one continuation and
        // the count rule at one of exactly two; the whole-network check reports such a node later.
        {{tee()}, 3, 1, nullptr},
        {{}, 2, 1, nullptr},
        {{}, 3, 1, nullptr},
        {{elbow(), tee()}, 1, 1, nullptr},
        {{tee(), nozzle()}, 1, 1, "Участок, который имеет насадку не может быть узлом"},
        {{}, 0, kMaxSectionDepth - 1, nullptr},
        {{}, 0, kMaxSectionDepth, tooDeep.c_str()},
    };
    for (const Case& c : cases) {
        auto s = section(3, 1, 20, c.fitings);
        for (int i = 0; i < c.continuations; ++i)
            addChild(*s, end(10 + i));
        RecordingUi ui;
        EXPECT_EQ(checkAddBelow(*s, c.depth, ui), c.message == nullptr);
        EXPECT_EQ(ui.texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST(CheckSectionDialog, RulesAndFocus) {
    // Two edited nodes, one with a single continuation and one with two, because the dialog
    // demands a tee just for the second. The table holds plain pointers to them, so they must
    // outlive it.
    auto node1 = section(2, 1, 20, {tee()});
    addChild(*node1, end(3));
    auto node2 = section(2, 1, 20, {tee()});
    addChild(*node2, end(3));
    addChild(*node2, end(4));
    struct Case {
        // Null stands for a section being added, which has no continuations yet.
        const SectionRecord* edited;
        SectionDialogTexts texts;
        // The fittings as they stand in the dialog, and these are what is judged: node2 itself
        // holds a tee, yet a row with just an elbow here is refused for lacking one.
        std::vector<FitingUse> fitings;
        DialogBox focus;
        const char* message;
    };
    // Blank text, zero, a negative number and letters are all treated as no length. The limits
    // differ: length 0.001 is accepted, whereas diameter 0.5 is refused here even though
    // checkSections lets it pass. A new section without fittings is accepted, so the nozzle can
    // still be added later.
    const std::vector<Case> cases = {
        {nullptr, {"Участок №5", "2.5", "20"}, {nozzle()}, DialogBox::None, nullptr},
        {nullptr, {"  ", "2.5", "20"}, {}, DialogBox::Name, "Необходимо указать наименование участка"},
        {nullptr, {"Участок", "", "20"}, {}, DialogBox::Length, "Необходимо указать длину участка"},
        {nullptr, {"Участок", " 0 ", "20"}, {}, DialogBox::Length, "Необходимо указать длину участка"},
        {nullptr, {"Участок", "-5", "20"}, {}, DialogBox::Length, "Необходимо указать длину участка"},
        {nullptr, {"Участок", "abc", "20"}, {}, DialogBox::Length, "Необходимо указать длину участка"},
        {nullptr, {"Участок", "0.001", "20"}, {}, DialogBox::None, nullptr},
        {nullptr,
         {"Участок", "1", "0.5"},
         {},
         DialogBox::Diameter,
         "Необходимо указать диаметр трубопровода"},
        {nullptr, {"Участок", "1", ""}, {}, DialogBox::Diameter, "Необходимо указать диаметр трубопровода"},
        {node1.get(),
         {"Узел", "1", "20"},
         {tee(), nozzle()},
         DialogBox::FitingGrid,
         "Узел не может иметь насадки"},
        {node1.get(), {"Узел", "1", "20"}, {elbow()}, DialogBox::None, nullptr},
        {node2.get(), {"Узел", "1", "20"}, {elbow()}, DialogBox::FitingGrid, "Узел должен иметь тройник"},
        {node2.get(), {"Узел", "1", "20"}, {elbow(), fiting(3)}, DialogBox::None, nullptr},
    };
    for (const Case& c : cases) {
        RecordingUi ui;
        const DialogCheck check = checkSectionDialog(c.edited, c.texts, c.fitings, ui);
        EXPECT_EQ(check.pass, c.message == nullptr) << c.texts.name << "|" << c.texts.length;
        EXPECT_EQ(check.focus, c.focus) << c.texts.length;
        EXPECT_EQ(ui.texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST(CheckFitingDialog, RulesAndFocus) {
    const std::vector<FitingUse> withNozzle{elbow(), nozzle(0)};
    const std::vector<FitingUse> withTee{fiting(3)};
    struct Case {
        // Index of the entry being changed, or nullopt for a new one. The changed entry is left
        // out when nozzles and tees are counted, otherwise a lone nozzle could never be edited.
        std::optional<std::size_t> edited;
        // Points to one of the vectors declared in this test, which therefore have to outlive the
        // table.
        const std::vector<FitingUse>* list;
        // Position 0 is held to the nozzle rules, and 2 and 3 share one tee limit: a list with a 3
        // refuses a new 2. Position 1 is free of both limits, so counts of 3 and 4 pass.
        int position;
        const char* count;
        // -1 means no zone chosen. It is refused for a nozzle and accepted for other fittings.
        int zone;
        DialogBox focus;
        const char* message;
    };
    const std::vector<FitingUse> none;
    const char* countMessage = "Необходимо указать количество фитингов";
    const char* oneNozzle = "Участок может иметь только 1 насадку";
    const char* oneTee = "Участок может иметь только 1 тройник";
    const std::vector<Case> cases = {
        {std::nullopt, &none, 1, "3", -1, DialogBox::None, nullptr},
        {std::nullopt, &none, 1, " ", -1, DialogBox::Count, countMessage},
        {std::nullopt, &none, 1, "0", -1, DialogBox::Count, countMessage},
        {std::nullopt, &none, 1, "-2", -1, DialogBox::Count, countMessage},
        {std::nullopt, &none, 0, "2", 0, DialogBox::Count, oneNozzle},
        {std::nullopt, &withNozzle, 0, "1", 0, DialogBox::Count, oneNozzle}, // a second nozzle
        {std::size_t{1}, &withNozzle, 0, "1", 0, DialogBox::None, nullptr},  // the same nozzle, another zone
        {std::size_t{0}, &withNozzle, 0, "1", 0, DialogBox::Count, oneNozzle}, // the elbow made a nozzle
        {std::nullopt, &withTee, 2, "1", -1, DialogBox::Count, oneTee},
        {std::nullopt, &none, 3, "2", -1, DialogBox::Count, oneTee},
        {std::size_t{0}, &withTee, 2, "1", -1, DialogBox::None, nullptr},
        {std::nullopt, &none, 0, "1", -1, DialogBox::Zone, "Необходимо указать зону"},
        {std::nullopt, &withTee, 1, "4", -1, DialogBox::None, nullptr},
    };
    for (const Case& c : cases) {
        RecordingUi ui;
        const DialogCheck check = checkFitingDialog(c.edited, *c.list, c.position, c.count, c.zone, ui);
        EXPECT_EQ(check.pass, c.message == nullptr) << c.position << " " << c.count;
        EXPECT_EQ(check.focus, c.focus) << c.position << " " << c.count;
        EXPECT_EQ(ui.texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST(CheckBatareyDialog, NeedsAHose) {
    RecordingUi ui;
    const DialogCheck none = checkBatareyDialog(-1, ui);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.focus, DialogBox::Hose);
    // Index 0 is a valid choice, the first in the list, so a check that treated zero as nothing
    // chosen would fail here.
    EXPECT_TRUE(checkBatareyDialog(0, ui));
    // Both calls share one RecordingUi, so the single text also shows that the passing call added
    // none.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Необходимо выбрать рукав высокого давления"});
}

} // namespace
} // namespace velkor
