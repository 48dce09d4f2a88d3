/*
 * Generates section trees, lays them out with a fixed text measure and checks properties of the
 * resulting scene rather than recorded coordinates. The tree builders note how many sections and
 * end sections they made, and expectTidy compares the scene with those counts and with the parent
 * and child links of the tree. The remaining tests look at single features on small trees:
 * columns, marks, highlighting, clicks and networks divided over pages. Scene nodes point back to
 * the sections, so a tree has to outlive its scene.
 */
#include "network/SchematicLayout.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace velkor {
namespace {

// Every character 0.6 of the size wide, every line 1.2 high: enough to see overlaps.
TextExtent fakeMeasure(std::string_view text, double size, bool bold) {
    // The length is in bytes, so a Cyrillic letter in UTF-8 takes the width of two: "мм" is 4
    // bytes and at size 10 measures 4 * 10 * 0.6 = 24. Fixed factors keep the result independent
    // of installed fonts.
    return {static_cast<double>(text.size()) * size * (bold ? 0.65 : 0.6), size * 1.2};
}

// The marks the layout is given: a title and two lines of varying width, a tee on nodes, a nozzle with
// its zone on end sections.
SectionMarks marksOf(const SectionRecord& s) {
    // The texts follow from the number alone, so labels differ in width yet repeat from run to
    // run. Section 5 gets "№5", "5.5 м", "25 мм" (15 + 2 * 5) and the fittings mark "2a".
    SectionMarks m;
    m.title = "№" + std::to_string(s.number);
    m.lines = {std::to_string(s.number % 7) + ".5 м", std::to_string(15 + s.number % 3 * 5) + " мм"};
    // Absent children and an empty list of children both make an end section, the same test by
    // which grow counts its ends.
    const bool end = !s.children || s.children->size() == 0;
    m.tee = s.children && s.children->size() > 1;
    if (s.number % 5 == 0)
        m.fittings = "2a";
    m.nozzle = end;
    if (end)
        m.nozzleLines = {"Зона " + std::to_string(s.number % 3), std::to_string(s.number) + ".1 кг"};
    return m;
}

// The counts come from the builders and not from the layout, so they can serve as the expected
// values. The collector is included in sections.
struct Tree {
    BatareyRecord battery;
    int sections = 0;
    int ends = 0;
};

// A tree of `count` sections below a collector, each new section hung under a parent chosen by `pick`
// among the sections made so far.
Tree grow(int count, const std::function<int(int made)>& pick) {
    Tree t;
    t.battery.sections.emplace();
    t.battery.sections->push_back(test::makeSection(kCollectorNumber, "Коллектор", 1, 50));
    // These pointers stay good while children are added, because each section is held by its own
    // unique_ptr and does not move when a list of children grows.
    std::vector<SectionRecord*> made{t.battery.sections->back().get()};
    for (int i = 1; i <= count; ++i) {
        // pick gets the number of sections made so far and must return an index from 0 to that
        // number less one. Returning made - 1 gives a chain, returning 0 a fan.
        SectionRecord& parent = *made[static_cast<std::size_t>(pick(static_cast<int>(made.size())))];
        made.push_back(&test::addChild(parent, test::makeSection(i, "x", 2, 20)));
    }
    t.sections = count + 1;
    // Ends are counted after the tree is complete, since a section stops being an end when it gets
    // its first child.
    for (SectionRecord* s : made)
        t.ends += !s->children || s->children->size() == 0;
    return t;
}

// A binary tree with `leaves` end sections, as a real network of tees.
Tree binary(int leaves, unsigned seed) {
    Tree t;
    t.battery.sections.emplace();
    t.battery.sections->push_back(test::makeSection(kCollectorNumber, "Коллектор", 1, 50));
    std::vector<SectionRecord*> open{t.battery.sections->back().get()};
    // The fixed seed repeats the tree from run to run, but uniform_int_distribution is not
    // specified exactly, so another standard library may give another shape. The checks have to
    // hold for either.
    std::mt19937 random(seed);
    int number = 0;
    int ends = 1;
    // Each step turns one end into a node with two ends, a gain of one. Three leaves take two
    // steps and give 1 + 2 * 2 = 5 sections.
    while (ends < leaves) {
        std::uniform_int_distribution<std::size_t> any(0, open.size() - 1);
        const std::size_t k = any(random);
        SectionRecord* s = open[k];
        // A section that has been given its two children leaves the choice, so no node gets more
        // than two.
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
        for (int c = 0; c < 2; ++c)
            open.push_back(&test::addChild(*s, test::makeSection(++number, "x", 2, 20)));
        ends += 1;
    }
    t.sections = number + 1;
    t.ends = ends;
    return t;
}

SchematicScene layOut(const Tree& t) {
    SchematicInput input;
    input.battery = &t.battery;
    input.batteryMarks.lines = {"Батарея: МПА-80 × 3", "Рукав: РВД"};
    input.marks = marksOf;
    return layoutSchematic(input, fakeMeasure);
}

// The checks every layout must pass.
void expectTidy(const Tree& t, const SchematicScene& scene) {
    // Every section and every nozzle exactly once.
    std::map<const SectionRecord*, int> sections, nozzles;
    int batteries = 0;
    for (const SchematicNode& n : scene.nodes) {
        if (n.part == SchematicPart::Section)
            ++sections[n.section];
        else if (n.part == SchematicPart::Nozzle)
            ++nozzles[n.section];
        else if (n.part == SchematicPart::Battery)
            ++batteries;
    }
    EXPECT_EQ(batteries, 1);
    // The map size gives the number of different sections drawn, and the loops below rule out
    // repeats. Both are needed: one section drawn twice and another left out would give the right
    // total of nodes.
    EXPECT_EQ(static_cast<int>(sections.size()), t.sections);
    EXPECT_EQ(static_cast<int>(nozzles.size()), t.ends);
    for (const auto& [s, n] : sections)
        ASSERT_EQ(n, 1) << s->number;
    for (const auto& [s, n] : nozzles)
        ASSERT_EQ(n, 1) << s->number;
    EXPECT_EQ(scene.nozzles.size(), static_cast<std::size_t>(t.ends));

    // No two labels or symbols overlap (a sweep over the boxes sorted by their left edge).
    std::vector<const SchematicNode*> byLeft;
    for (const SchematicNode& n : scene.nodes)
        byLeft.push_back(&n);
    std::sort(byLeft.begin(), byLeft.end(), [](auto* a, auto* b) { return a->box.x < b->box.x; });
    // Once a box starts at or beyond the right edge of box i, so do all later ones, and the inner
    // loop can stop. This matters for the largest tree, where 1000 ends mean 1999 sections plus
    // the nozzles.
    for (std::size_t i = 0; i < byLeft.size(); ++i)
        for (std::size_t j = i + 1;
             j < byLeft.size() && byLeft[j]->box.x < byLeft[i]->box.x + byLeft[i]->box.width; ++j)
            ASSERT_FALSE(byLeft[i]->box.intersects(byLeft[j]->box))
                << "depth " << byLeft[i]->depth << " x " << byLeft[i]->box.x << " and depth "
                << byLeft[j]->depth << " x " << byLeft[j]->box.x;

    // Parents above their children, centred over them; everything inside the picture.
    std::map<const SectionRecord*, const SchematicNode*> nodeOf;
    for (const SchematicNode& n : scene.nodes)
        if (n.part == SchematicPart::Section)
            nodeOf[n.section] = &n;
    for (const auto& [s, node] : nodeOf) {
        EXPECT_GE(node->box.x, 0);
        // The small allowance absorbs rounding in the sums of floating point coordinates.
        EXPECT_LE(node->box.x + node->box.width, scene.width + 1e-9);
        EXPECT_LE(node->box.y + node->box.height, scene.height + 1e-9);
        if (!s->children || s->children->size() == 0)
            continue;
        // Just the outermost children set the parent's place: with centres at 10 and 50 the parent
        // stands at 30 wherever those between them are. A single child is both first and last, so
        // it stands straight below.
        const SchematicNode* first = nodeOf.at((*s->children)[0].get());
        const SchematicNode* last = nodeOf.at(s->children->back().get());
        EXPECT_NEAR(node->x, (first->x + last->x) / 2, 1e-6) << s->number;
        for (const auto& c : *s->children) {
            const SchematicNode* child = nodeOf.at(c.get());
            EXPECT_LT(node->box.y + node->box.height, child->box.y) << s->number;
            EXPECT_EQ(child->depth, node->depth + 1);
        }
        // Siblings left to right in list order.
        for (std::size_t i = 1; i < s->children->size(); ++i)
            EXPECT_LT(nodeOf.at((*s->children)[i - 1].get())->x, nodeOf.at((*s->children)[i].get())->x);
    }
}

struct Shape {
    // Used as the last part of the test name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::function<Tree()> make;
};

void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name;
}

class SchematicLayoutShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(SchematicLayoutShapes, IsTidy) {
    const Tree t = GetParam().make();
    const SchematicScene scene = layOut(t);
    expectTidy(t, scene);
}

// In fanOfChains the first 20 sections hang under the collector and each later one under the
// section 20 places before it, which gives 20 chains of 20. In combs the collector and then each
// section with an even number, except the last, gets two children, one that ends and one that
// carries on: 3 and 4 hang under 2, 5 and 6 under 4.
INSTANTIATE_TEST_SUITE_P(
    Trees, SchematicLayoutShapes,
    ::testing::Values(
        Shape{"chain", [] { return grow(60, [](int made) { return made - 1; }); }},
        Shape{"deepChain", [] { return grow(900, [](int made) { return made - 1; }); }},
        Shape{"wideFan", [] { return grow(300, [](int) { return 0; }); }},
        Shape{"fanOfChains", [] { return grow(400, [](int made) { return made <= 20 ? 0 : made - 20; }); }},
        Shape{"deepNest", [] { return binary(200, 1); }},
        Shape{"combs", [] { return grow(500, [](int made) { return made % 2 ? made - 1 : made - 2; }); }},
        Shape{"random",
              [] {
                  std::mt19937 r(7);
                  // The parent is one of the last 30 sections made, which keeps the tree deep as
                  // well as ragged. The maximum with 0 keeps the index valid at the start: with 10
                  // made the range is 0 to 9.
                  return grow(700, [&r](int made) {
                      return std::uniform_int_distribution<int>(std::max(0, made - 30), made - 1)(r);
                  });
              }},
        Shape{"thousandNozzles", [] { return binary(1000, 3); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SchematicLayout, AChainStandsInOneColumnBelowTheBattery) {
    const Tree t = grow(5, [](int made) { return made - 1; });
    const SchematicScene scene = layOut(t);
    // A negative value means that no column is known yet. The first node sets it, and battery,
    // sections and nozzle are then all held to it.
    double x = -1;
    for (const SchematicNode& n : scene.nodes) {
        if (x < 0)
            x = n.x;
        EXPECT_NEAR(n.x, x, 1e-9) << static_cast<int>(n.part);
    }
    // The battery block on top, framed, with its lines.
    ASSERT_FALSE(scene.nodes.empty());
    EXPECT_EQ(scene.nodes[0].part, SchematicPart::Battery);
    EXPECT_EQ(scene.texts[0].text, "Батарея: МПА-80 × 3");
}

TEST(SchematicLayout, TeesAreDotsAndFittingsAFramedMark) {
    const Tree t = binary(3, 5);
    const SchematicScene scene = layOut(t);
    // Two nodes with two continuations each: the collector and one section.
    EXPECT_EQ(scene.dots.size(), 2u);
    std::size_t marks = 0;
    for (const SchematicText& text : scene.texts)
        marks += text.text == "2a";
    EXPECT_GE(scene.frames.size(), 1 + marks); // the battery block and each mark
}

TEST(SchematicLayout, AHighlightedSectionAndItsNozzleAreDrawnHighlighted) {
    Tree t = grow(3, [](int made) { return made - 1; });
    // Three steps down from the collector lead to section 3, the end of the chain.
    const SectionRecord* end = (*(*(*(*t.battery.sections)[0]->children)[0]->children)[0]->children)[0].get();
    SchematicInput input;
    input.battery = &t.battery;
    input.marks = [end](const SectionRecord& s) {
        SectionMarks m = marksOf(s);
        m.highlighted = &s == end;
        return m;
    };
    const SchematicScene scene = layoutSchematic(input, fakeMeasure);
    ASSERT_EQ(scene.nozzles.size(), 1u);
    EXPECT_TRUE(scene.nozzles[0].highlighted);
    int highlightedTexts = 0;
    for (const SchematicText& text : scene.texts)
        if (text.highlighted) {
            ++highlightedTexts;
        } else {
            EXPECT_NE(text.text, "№3");
        }
    // Section 3 has no fittings mark, so its texts are "№3", "3.5 м", "15 мм", "Зона 0" and "3.1
    // кг". The exact total of five also shows that no other section's text is highlighted.
    EXPECT_EQ(highlightedTexts, 1 + 2 + 2); // title, two lines, zone and mass
}

TEST(SchematicLayout, AClickFindsTheSectionTheNozzleAndTheBattery) {
    const Tree t = binary(4, 2);
    const SchematicScene scene = layOut(t);
    for (const SchematicNode& n : scene.nodes) {
        // The centre of each box has to find that very box, which works because boxes do not
        // overlap. Comparing the part as well tells a nozzle from the section that carries it.
        const SchematicNode* hit = hitTest(scene, n.box.x + n.box.width / 2, n.box.y + n.box.height / 2);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->section, n.section);
        EXPECT_EQ(hit->part, n.part);
    }
    EXPECT_EQ(hitTest(scene, -5, -5), nullptr);
}

TEST(SchematicLayout, ACutSubtreeIsAStubAndAContinuationStartsWithItsMark) {
    Tree t = binary(6, 4);
    const SectionRecord* head = (*(*t.battery.sections)[0]->children)[1].get();
    // The shape depends on the random choice, so this makes sure the chosen section has something
    // below it to cut off.
    ASSERT_TRUE(head->children);
    std::unordered_map<const SectionRecord*, std::string> cuts{{head, "→ лист 2"}};
    SchematicInput input;
    input.battery = &t.battery;
    input.marks = marksOf;
    input.cuts = &cuts;
    const SchematicScene first = layoutSchematic(input, fakeMeasure);
    int stubs = 0;
    for (const SchematicNode& n : first.nodes) {
        stubs += n.part == SchematicPart::Cut;
        // Nothing below the head on this page.
        for (const auto& c : *head->children)
            EXPECT_NE(n.section, c.get());
    }
    EXPECT_EQ(stubs, 1);

    // The second page reuses the input with the cut section as its root. The cuts have to be taken
    // away, since they name the very section this page starts from.
    input.root = head;
    input.incomingMark = "с листа 1";
    input.cuts = nullptr;
    const SchematicScene second = layoutSchematic(input, fakeMeasure);
    ASSERT_GE(second.nodes.size(), 2u);
    EXPECT_EQ(second.nodes[0].part, SchematicPart::Incoming);
    EXPECT_EQ(second.nodes[1].section, head);
    EXPECT_EQ(second.texts[0].text, "с листа 1");
}

} // namespace
} // namespace velkor
