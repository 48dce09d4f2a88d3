/*
 * These GoogleTest cases fix the exact texts of sectionText and batareyText, and the rules by
 * which buildInitialNetwork creates a network or leaves the present one alone. The text tests
 * format small records against short local lists and compare whole strings, so spacing and
 * punctuation count. The network tests pass in an object and a running section number by
 * reference, then check the return value, the resulting tree and the number. The last test carries
 * one object through several states, so the order of its steps matters.
 */
#include "network/NetworkNodes.h"

#include "NetworkTestSupport.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

using test::addChild;
using test::fiting;
using test::makeSection;

// Fitting types with the factory abbreviations n, a, b, c, d at positions 0 to 4.
std::vector<FitingRecord> fitingList() {
    std::vector<FitingRecord> list;
    for (const char* abbrev : {"n", "a", "b", "c", "d"}) {
        FitingRecord r{};
        setFieldText(r.abbrev, abbrev);
        list.push_back(r);
    }
    return list;
}

// Two zones, so 0 and 1 are the valid zone indexes and 2 is the first one past the end.
std::vector<ZoneRecord> zones() {
    std::vector<ZoneRecord> list(2);
    for (auto& z : list)
        z = ZoneRecord{};
    setFieldText(list[0].name, "Зона 1");
    setFieldText(list[1].name, "Склад");
    return list;
}

TEST(NetworkNodes, SectionTexts) {
    struct Case {
        const char* name;
        double length;
        double diameter;
        std::vector<FitingUse> fittings;
        const char* expected;
    };
    const Case cases[] = {
        {"Участок №3",
         4.5,
         20,
         {fiting(1, 2), fiting(2, 1), fiting(0, 1, 0)},
         "Участок №3  -  длина: 4.5 м,  диаметр: 20 мм,  фитинги: 2abn - Зона 1"},
        {"Участок №4", 0, 0, {}, "Участок №4  -  длина: 0 м,  диаметр: 0 мм"},
        {"Участок №5",
         2.25,
         15.5,
         {fiting(0, 1, 1)},
         "Участок №5  -  длина: 2.25 м,  диаметр: 15.5 мм,  фитинги: n - Склад"},
        // The nozzle comes last whatever its place, and only the last nozzle entry is named.
        {"Коллектор",
         1,
         32,
         {fiting(0, 1, 0), fiting(4, 12), fiting(0, 1, 1), fiting(3, 1)},
         "Коллектор  -  длина: 1 м,  диаметр: 32 мм,  фитинги: 12dcn - Склад"},
        // A count of one or less is not written.
        {"У", 1, 1, {fiting(1, 0), fiting(1, -3)}, "У  -  длина: 1 м,  диаметр: 1 мм,  фитинги: aa"},
    };
    for (const Case& c : cases) {
        // The number is 5 in every case while the names differ, so the expected texts can only
        // come from the name.
        auto section = makeSection(5, c.name, c.length, c.diameter, c.fittings);
        EXPECT_EQ(sectionText(*section, fitingList(), zones()), c.expected);
    }
    // An empty but present fittings list shows no fittings part.
    auto bare = makeSection(6, "Участок №6", 3, 20);
    // makeSection got no fittings here, so the empty list is put in place explicitly.
    bare->fittings.emplace();
    EXPECT_EQ(sectionText(*bare, fitingList(), zones()), "Участок №6  -  длина: 3 м,  диаметр: 20 мм");
}

// The cases take an index just past the end and a negative one for both lists. Zone -1, the usual
// value for no zone, is an error on a nozzle. In the last case zone 0 exists but the type list is
// empty, so the message must name the fittings.
TEST(NetworkNodes, IndexesOutsideTheirListsFailWithAMessage) {
    struct Case {
        std::vector<FitingUse> fittings;
        std::vector<FitingRecord> types;
        const char* message;
    };
    const Case cases[] = {
        {{fiting(5, 1)}, fitingList(), "Индекс списка вне допустимого диапазона (5): список фитингов"},
        {{fiting(-2, 1)}, fitingList(), "Индекс списка вне допустимого диапазона (-2): список фитингов"},
        {{fiting(0, 1, 2)}, fitingList(), "Индекс списка вне допустимого диапазона (2): список зон"},
        {{fiting(0, 1, -1)}, fitingList(), "Индекс списка вне допустимого диапазона (-1): список зон"},
        {{fiting(0, 1, 0)}, {}, "Индекс списка вне допустимого диапазона (0): список фитингов"},
    };
    for (const Case& c : cases) {
        auto section = makeSection(1, "x", 1, 1, c.fittings);
        // Caught by hand because the message is compared as well as the type. If nothing is
        // thrown, ADD_FAILURE records it and the loop goes on to the next case.
        try {
            sectionText(*section, c.types, zones());
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const VelkorError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(NetworkNodes, BatteryTexts) {
    std::vector<RukavRecord> hoses(2);
    for (auto& h : hoses)
        h = RukavRecord{};
    setFieldText(hoses[1].name, "РВД 12");
    BatareyRecord battery;
    // A battery fresh from its default state has no hose selected, so the text ends after the
    // count.
    EXPECT_EQ(batareyText(battery, "МПА-100", "3", hoses), "Батарея  -  тип балона: МПА-100,  кол-во: 3");
    battery.rukavIndex = 1;
    EXPECT_EQ(batareyText(battery, "МПА-100", "3", hoses),
              "Батарея  -  тип балона: МПА-100,  кол-во: 3, рукав: РВД 12");
    battery.rukavIndex = 2;
    // With two hoses, index 2 is one past the end and must throw instead of dropping the hose
    // part.
    EXPECT_THROW(batareyText(battery, "МПА-100", "3", hoses), VelkorError);
}

// The count arrives as text. "1", "0" and an empty text give section No. 1 and set the next number
// to 2; "2" and "3" give a collector and leave the next number alone.
TEST(NetworkNodes, InitialNetworkFollowsTheModuleCount) {
    struct Case {
        const char* moduleCount;
        std::int32_t number;
        const char* name;
        std::int32_t next;
    };
    for (const Case c :
         {Case{"1", 1, "Участок №1", 2}, Case{"", 1, "Участок №1", 2}, Case{"0", 1, "Участок №1", 2},
          Case{"2", kCollectorNumber, "Коллектор", 5}, Case{"3", kCollectorNumber, "Коллектор", 5}}) {
        ObjectEntry entry;
        // Starting at 5 tells the two outcomes apart: 2 means the number was reset, 5 that it was
        // not touched.
        std::int32_t next = 5;
        EXPECT_TRUE(buildInitialNetwork(entry, c.moduleCount, next));
        // ASSERT instead of EXPECT, because the lines below dereference the network and would
        // crash without one.
        ASSERT_TRUE(entry.network);
        EXPECT_EQ(entry.network->rukavIndex, -1);
        ASSERT_TRUE(entry.network->sections.has_value());
        ASSERT_EQ(entry.network->sections->size(), 1u);
        const SectionRecord& top = *entry.network->sections->front();
        EXPECT_EQ(top.number, c.number);
        EXPECT_EQ(fieldText(top.name), c.name);
        EXPECT_EQ(top.length, 0);
        EXPECT_EQ(top.diameter, 0);
        // Both lists must be absent, not merely empty.
        EXPECT_FALSE(top.fittings.has_value());
        EXPECT_FALSE(top.children.has_value());
        EXPECT_EQ(next, c.next) << c.moduleCount;
    }
}

TEST(NetworkNodes, InitialNetworkReplacesOnlyBareCollectors) {
    // A bare collector (with length, fittings, an empty continuation list) is rebuilt from scratch.
    ObjectEntry entry;
    entry.network = std::make_unique<BatareyRecord>();
    entry.network->rukavIndex = 2;
    entry.network->sections.emplace();
    entry.network->sections->push_back(makeSection(kCollectorNumber, "Коллектор", 3, 25, {fiting(2, 3)}));
    // A present but empty list still counts as having no continuation, so this collector may be
    // replaced.
    entry.network->sections->back()->children.emplace();
    std::int32_t next = 4;
    EXPECT_TRUE(buildInitialNetwork(entry, "1", next));
    // The hose choice is dropped along with the old sections: 2 becomes -1.
    EXPECT_EQ(entry.network->rukavIndex, -1);
    EXPECT_EQ(entry.network->sections->front()->number, 1);
    EXPECT_EQ(entry.network->sections->front()->length, 0);
    EXPECT_EQ(next, 2);

    // Section No. 1 on top is the user's: kept even though the modules are now two.
    const BatareyRecord* kept = entry.network.get();
    EXPECT_FALSE(buildInitialNetwork(entry, "2", next));
    // Comparing addresses shows that the battery record itself was kept, not replaced by an equal
    // one.
    EXPECT_EQ(entry.network.get(), kept);
    EXPECT_EQ(entry.network->sections->front()->number, 1);

    // A collector with a continuation is kept as well.
    entry.network->sections->front()->number = kCollectorNumber;
    // The child is what protects this collector; the one replaced at the start had a length and
    // fittings but no child.
    addChild(*entry.network->sections->front(), makeSection(1, "Участок №1"));
    next = 2;
    EXPECT_FALSE(buildInitialNetwork(entry, "3", next));
    EXPECT_EQ(entry.network->sections->front()->children->size(), 1u);
    // A refused rebuild must leave the running number as it was.
    EXPECT_EQ(next, 2);

    // No list or an empty list on top is rebuilt.
    entry.network->sections.reset();
    // The battery record still exists here and only its section list is gone. The rebuild has to
    // fill the list again, since the next step clears it through the optional.
    EXPECT_TRUE(buildInitialNetwork(entry, "3", next));
    entry.network->sections->clear();
    EXPECT_TRUE(buildInitialNetwork(entry, "3", next));
    EXPECT_EQ(entry.network->sections->front()->number, kCollectorNumber);
}

} // namespace
} // namespace velkor
