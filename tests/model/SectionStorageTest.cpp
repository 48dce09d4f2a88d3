#include "model/NetworkTree.h"

#include "NetworkTestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace velkor {
namespace {

using test::fiting;
using test::makeSection;

// A section of `pool` with the given number and one fitting entry, the way the file reader makes them.
SectionPtr pooledSection(SectionPool& pool, std::int32_t number) {
    SectionPtr s = newPooledSection(pool);
    s->number = number;
    s->length = number * 0.5;
    s->fittings.emplace();
    s->fittings->reserveFrom(pool, 1);
    s->fittings->push_back(fiting(1, number));
    return s;
}

std::vector<std::int32_t> numbers(const SectionList& list) {
    std::vector<std::int32_t> out;
    for (const auto& s : list)
        out.push_back(s->number);
    return out;
}

// Every edit a tree sees, applied to a list and to a std::vector side by side, with the same results
// after each step: growing past a shared piece, inserting and erasing anywhere, copying, moving.
TEST(SectionStorage, ListDoesWhatAVectorDoes) {
    SectionPool pool;
    CompactList<std::int32_t> list;
    list.reserveFrom(pool, 3);
    std::vector<std::int32_t> model;
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int step = 0; step < 3000; ++step) {
        const std::uint32_t op = next() % 10;
        const std::int32_t value = static_cast<std::int32_t>(next());
        const std::size_t at = model.empty() ? 0 : next() % model.size();
        // The same edit on both; an edit that needs an element is skipped on an empty list.
        const auto both = [&](auto edit) {
            edit(list);
            edit(model);
        };
        const bool any = !model.empty();
        switch (op) {
        case 0:
        case 1:
            both([&](auto& l) { l.push_back(value); });
            break;
        case 2:
            both([&](auto& l) { l.insert(l.begin() + at, value); });
            break;
        case 3:
            if (any)
                both([&](auto& l) { l.erase(l.begin() + at); });
            break;
        case 4:
            if (any)
                both([&](auto& l) { l.pop_back(); });
            break;
        case 5: // an element of the list itself, which may move as the list grows
            if (any)
                both([&](auto& l) { l.push_back(l[at]); });
            break;
        case 6: {
            const std::size_t n = next() % 40;
            both([&](auto& l) { l.resize(n); });
            break;
        }
        case 7: {
            CompactList<std::int32_t> copy = list;
            list = std::move(copy);
            break;
        }
        case 8:
            if (model.size() > 3)
                both([&](auto& l) { l.erase(l.begin() + 1, l.begin() + 3); });
            break;
        case 9: {
            const std::int32_t three[] = {value, value + 1, value + 2};
            both([&](auto& l) { l.insert(l.begin() + at, std::begin(three), std::end(three)); });
            break;
        }
        }
        ASSERT_EQ(std::vector<std::int32_t>(list), model) << "step " << step << ", op " << op;
        ASSERT_EQ(list.empty(), model.empty());
        if (!model.empty()) {
            ASSERT_EQ(list.back(), model.back());
        }
    }
    EXPECT_EQ(CompactList<std::int32_t>(model), list);
    EXPECT_THROW(list.at(list.size()), std::out_of_range);
}

// Sections read from a file and sections made in the program live in one tree; each is released the
// way it was made, and whatever order the tree is taken apart in, every block is given back (the
// sanitizer build checks the memory).
TEST(SectionStorage, PooledAndOwnSectionsMixInOneTree) {
    auto battery = std::make_unique<BatareyRecord>();
    {
        SectionPool pool;
        battery->sections.emplace();
        battery->sections->reserveFrom(pool, 1);
        battery->sections->push_back(pooledSection(pool, kCollectorNumber));
        SectionRecord& collector = *battery->sections->back();
        collector.children.emplace();
        collector.children->reserveFrom(pool, 2);
        // Enough sections to fill several shared blocks.
        for (std::int32_t n = 1; n <= 2000; ++n)
            collector.children->push_back(pooledSection(pool, n));
    } // the pool goes; its pieces stay with their owners
    SectionRecord& collector = *battery->sections->back();
    ASSERT_EQ(collector.children->size(), 2000u);
    EXPECT_TRUE(collector.children->front()->storage.pooled());

    // A section made in the program joins the tree, and a pooled one takes continuations and fittings.
    SectionRecord& added =
        addSection(collector, makeSection(2001, "Участок №2001", 1, 20, {fiting(0, 1, 0)}));
    EXPECT_FALSE(added.storage.pooled());
    SectionRecord& five = *(*collector.children)[4];
    addSection(five, makeSection(2002, "Участок №2002"));
    for (int i = 0; i < 5; ++i)
        five.fittings->push_back(fiting(3, i + 1)); // grows out of its shared piece
    EXPECT_EQ(five.fittings->size(), 6u);
    EXPECT_EQ(five.fittings->front().count, 5);
    EXPECT_EQ(five.fittings->back().count, 5);

    // Removing every other section releases pooled sections one by one, across blocks.
    for (std::int32_t n = 2; n <= 2000; n += 2)
        ASSERT_TRUE(removeSection(collector, *(*collector.children)[static_cast<std::size_t>(n / 2)]));
    EXPECT_EQ(collector.children->size(), 1001u);
    EXPECT_EQ((*collector.children)[1]->number, 3);
    EXPECT_EQ(collector.children->back()->number, 2001);

    // A pooled section moved into another network outlives the network it was read with.
    auto other = std::make_unique<BatareyRecord>();
    other->sections.emplace();
    other->sections->push_back(std::move((*collector.children)[2]));
    battery.reset();
    const SectionRecord& moved = *other->sections->front();
    EXPECT_EQ(moved.number, 5);
    EXPECT_EQ(moved.length, 2.5);
    ASSERT_TRUE(moved.children);
    EXPECT_EQ(moved.children->front()->number, 2002);
    EXPECT_EQ(moved.fittings->size(), 6u);
}

// Copying or moving a record's contents never carries where the record lives: a heap record stays a
// heap record and a pooled one stays pooled, so each is released the way it was made.
TEST(SectionStorage, ContentsMoveWithoutTheirStorage) {
    SectionPool pool;
    SectionPtr pooled = pooledSection(pool, 4);
    addSection(*pooled, makeSection(8, "Участок №8"));
    auto own = std::make_unique<SectionRecord>(std::move(*pooled));
    EXPECT_FALSE(own->storage.pooled());
    EXPECT_EQ(own->number, 4);
    EXPECT_EQ(own->children->front()->number, 8);
    SectionPtr second = newPooledSection(pool);
    *second = std::move(*own);
    EXPECT_TRUE(second->storage.pooled());
    EXPECT_EQ(second->children->front()->number, 8);

    // The deep copy of a pooled tree is made of sections of their own, equal to it.
    auto battery = std::make_unique<BatareyRecord>();
    battery->sections.emplace();
    battery->sections->push_back(std::move(second));
    const auto copy = copyNetwork(*battery);
    battery.reset();
    const SectionRecord& top = *copy->sections->front();
    EXPECT_FALSE(top.storage.pooled());
    EXPECT_EQ(numbers(*top.children), std::vector<std::int32_t>{8});
    EXPECT_EQ(top.fittings->front().count, 4);
}

// A thread that read networks gives back the blocks it kept when it ends, whether its pool was for a
// small file or a large one (blocks made ready ahead), and whether the read used all of the blocks made
// ready, some or none (a read that failed early), and whatever order its sections are released in.
TEST(SectionStorage, EndingThreadGivesBackItsBlocks) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    struct Case {
        std::size_t fileBytes;
        std::int32_t sections;
    };
    for (const Case c : {Case{0, 3}, Case{64 * kMiB, 0}, Case{64 * kMiB, 5}, Case{8 * kMiB, 300000},
                         Case{64 * kMiB, 300000}}) {
        SCOPED_TRACE(std::to_string(c.fileBytes) + " bytes, " + std::to_string(c.sections) + " sections");
        const std::size_t before = SectionPool::blocksHeld();
        bool intact = true;
        std::size_t heldWhileRead = 0;
        std::thread reader([&] {
            std::vector<SectionPtr> sections;
            {
                SectionPool pool(c.fileBytes);
                for (std::int32_t n = 1; n <= c.sections; ++n)
                    sections.push_back(pooledSection(pool, n));
            }
            heldWhileRead = SectionPool::blocksHeld() - before;
            for (std::int32_t n = 1; n <= c.sections; ++n) {
                const SectionRecord& s = *sections[static_cast<std::size_t>(n - 1)];
                intact = intact && s.number == n && s.length == n * 0.5 && s.fittings->front().count == n;
            }
            // Every other one first, then the rest from the end.
            for (std::size_t i = 0; i < sections.size(); i += 2)
                sections[i].reset();
            while (!sections.empty())
                sections.pop_back();
        });
        reader.join();
        EXPECT_TRUE(intact);
        // The pool's unused blocks went back when it ended: what is held is what the sections fill.
        const std::size_t filled = (static_cast<std::size_t>(c.sections) * 240) / SectionPool::kBlockSize + 2;
        EXPECT_LE(heldWhileRead, filled);
        EXPECT_EQ(SectionPool::blocksHeld(), before);
    }
}

} // namespace
} // namespace velkor
