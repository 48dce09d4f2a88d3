/*
 * Checks copying, counting, adding, finding and removing sections on small pipe networks built in
 * memory. Most tests start from a fresh sampleNetwork, so one may change or destroy its tree
 * without touching another. The copy tests compare source and copy through expectSameSections,
 * which walks both trees in step, or change one side and look at the other. References to sections
 * stay usable while lists grow, but end with the removal of the section or of a section above it.
 */
#include "model/NetworkTree.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

using test::addChild;
using test::fiting;
using test::makeSection;

// Collector -> 1 -> {2, 7}; 2 has an empty fittings list, 7 a nozzle.
std::unique_ptr<BatareyRecord> sampleNetwork() {
    auto battery = std::make_unique<BatareyRecord>();
    battery->rukavIndex = 3;
    battery->sections.emplace();
    battery->sections->push_back(makeSection(kCollectorNumber, "Коллектор", 1.5, 32, {fiting(2, 4)}));
    SectionRecord& one =
        addChild(*battery->sections->back(), makeSection(1, "Участок №1", 2, 25, {fiting(1, 2)}));
    SectionRecord& two = addChild(one, makeSection(2, "Участок №2", 3, 20));
    // Present but empty, unlike a list that was never made; the copy has to cope with both.
    two.fittings.emplace();
    SectionRecord& seven = addChild(one, makeSection(7, "Участок №7", 4.5, 15, {fiting(0, 1, 0, 0.25)}));
    // Section 7 gets values in the fields the others leave alone, so a field forgotten by the copy
    // shows up as a difference. The zone list is set to prove that it is left behind.
    seven.heightDiff = -1.25;
    seven.nozzlesBelow = 1;
    seven.servedZones = std::vector<std::int32_t>{0};
    return battery;
}

// Compares two lists and everything below them. A failed ASSERT leaves only the current call, so
// the callers go on and may report more differences.
void expectSameSections(const std::optional<SectionList>& a, const std::optional<SectionList>& b) {
    ASSERT_EQ(a.has_value(), b.has_value());
    if (!a)
        return;
    ASSERT_EQ(a->size(), b->size());
    for (std::size_t i = 0; i < a->size(); ++i) {
        const SectionRecord& x = *(*a)[i];
        const SectionRecord& y = *(*b)[i];
        // Equal contents at different addresses are what make the copy a deep one.
        EXPECT_NE(&x, &y);
        EXPECT_EQ(x.number, y.number);
        // The name is a fixed array, and its full size is compared, including the bytes after the
        // end of the text.
        EXPECT_EQ(std::string_view(x.name, sizeof x.name), std::string_view(y.name, sizeof y.name));
        EXPECT_EQ(x.length, y.length);
        EXPECT_EQ(x.diameter, y.diameter);
        EXPECT_EQ(x.heightDiff, y.heightDiff);
        EXPECT_EQ(x.nozzlesBelow, y.nozzlesBelow);
        // An absent fittings list and an empty one count as equal here, while for section lists
        // the difference matters.
        ASSERT_EQ(x.fittings.has_value() && !x.fittings->empty(),
                  y.fittings.has_value() && !y.fittings->empty());
        if (x.fittings && !x.fittings->empty()) {
            ASSERT_EQ(x.fittings->size(), y.fittings->size());
            EXPECT_EQ(
                std::memcmp(x.fittings->data(), y.fittings->data(), x.fittings->size() * sizeof(FitingUse)),
                0);
        }
        expectSameSections(x.children, y.children);
    }
}

TEST(NetworkModel, CopyNetworkIsDeepAndEqual) {
    auto source = sampleNetwork();
    auto copy = copyNetwork(*source);
    EXPECT_EQ(copy->rukavIndex, 3);
    expectSameSections(source->sections, copy->sections);
    // Run-time zone lists are never copied.
    const SectionRecord& seven = *(*(*copy->sections)[0]->children)[0]->children->back();
    EXPECT_FALSE(seven.servedZones.has_value());
}

TEST(NetworkModel, CopyAndSourceAreIndependent) {
    auto source = sampleNetwork();
    auto copy = copyNetwork(*source);
    SectionRecord& srcOne = *(*(*source->sections)[0]->children)[0];
    srcOne.length = 99;
    (*srcOne.fittings)[0].count = 9;
    // Destroys section 7 in the source; a copy that shared its children would lose it too.
    srcOne.children->pop_back();
    SectionRecord& copyOne = *(*(*copy->sections)[0]->children)[0];
    EXPECT_EQ(copyOne.length, 2);
    EXPECT_EQ((*copyOne.fittings)[0].count, 2);
    EXPECT_EQ(copyOne.children->size(), 2u);
    source.reset(); // releasing the source leaves the copy whole
    EXPECT_EQ(copyOne.children->back()->number, 7);
    EXPECT_EQ((*copyOne.children->back()->fittings)[0].characteristic, 0.25);
}

TEST(NetworkModel, AbsentListsStayAbsentAndEmptyStayEmpty) {
    EXPECT_FALSE(copySections(std::nullopt).has_value());
    const auto empty = copySections(SectionList{});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    BatareyRecord bare;
    EXPECT_FALSE(copyNetwork(bare)->sections.has_value());
    // A battery nobody filled in has the index -1, and the copy keeps it.
    EXPECT_EQ(copyNetwork(bare)->rukavIndex, -1);
}

TEST(NetworkModel, EditorCopyRaisesNextSectionNumber) {
    // The counter ends at the larger of its start and the highest number plus one: from 1 it rises
    // to 7 + 1 = 8, 8 is already free, and 12 is not lowered.
    struct Case {
        std::int32_t start;
        std::int32_t expected;
    };
    // The sample's highest number is 7 (sections 3 to 6 deleted before); the collector does not count.
    for (const Case c : {Case{1, 8}, Case{8, 8}, Case{12, 12}}) {
        auto source = sampleNetwork();
        std::int32_t next = c.start;
        copySections(source->sections, &next);
        EXPECT_EQ(next, c.expected) << "start " << c.start;
    }
    // The list's own copy has no counter and must not need one.
    auto source = sampleNetwork();
    EXPECT_TRUE(copySections(source->sections).has_value());
}

// One past the highest number would overflow a signed 32-bit integer here, so the counter stays at
// the maximum.
TEST(NetworkModel, CounterStopsAtTheTopOfItsRange) {
    std::optional<SectionList> list{std::in_place};
    list->push_back(makeSection(std::numeric_limits<std::int32_t>::max(), "x"));
    std::int32_t next = 1;
    copySections(list, &next);
    EXPECT_EQ(next, std::numeric_limits<std::int32_t>::max());
}

TEST(NetworkModel, AddAndRemoveSections) {
    auto battery = sampleNetwork();
    SectionRecord& collector = *(*battery->sections)[0];
    SectionRecord& two = *(*collector.children)[0]->children->front();
    EXPECT_FALSE(two.children.has_value());
    SectionRecord& eight = addSection(two, makeSection(8, "Участок №8"));
    ASSERT_TRUE(two.children.has_value());
    ASSERT_EQ(two.children->size(), 1u);
    EXPECT_EQ(&eight, two.children->front().get());
    SectionRecord& nine = addSection(two, makeSection(9, "Участок №9"));
    EXPECT_EQ(two.children->back().get(), &nine); // appended in the order added

    EXPECT_EQ(findParentSection(*battery, nine), &two);
    EXPECT_EQ(findParentSection(*battery, two), (*collector.children)[0].get());
    // A top-level section has no parent, which is reported as null.
    EXPECT_EQ(findParentSection(*battery, collector), nullptr);

    // Removing section 1 takes 2, 7, 8 and 9 with it.
    SectionRecord& one = *(*collector.children)[0];
    EXPECT_FALSE(removeSection(two, one)); // not a continuation of 2: nothing changes
    EXPECT_EQ(collector.children->size(), 1u);
    // The sections below go with it, so one, two, eight and nine must not be used after this line;
    // only collector is still valid.
    EXPECT_TRUE(removeSection(collector, one));
    EXPECT_TRUE(collector.children->empty());
    SectionRecord unrelated;
    // A record without a list of children gives false as well.
    EXPECT_FALSE(removeSection(unrelated, collector));
}

// A chain 1000 sections deep puts the depth of copying and releasing to the test. The source goes
// first, so the copy is then released on its own.
TEST(NetworkModel, DeepChainCopiesAndReleases) {
    auto battery = test::makeChain(1000);
    std::int32_t next = 1;
    auto copy = std::make_unique<BatareyRecord>();
    copy->sections = copySections(battery->sections, &next);
    EXPECT_EQ(next, 1001);
    battery.reset();
    copy.reset();
}

} // namespace
} // namespace velkor
