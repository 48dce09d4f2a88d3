/*
 * Lays out a page of the piping network as a top-down tree and finds the item under a point. The
 * tree is flattened into one breadth-first vector, each item is measured, Walker's algorithm gives
 * the x positions, the highest content of each level gives the y positions, and the scene is drawn
 * from the result. The steps share that vector and run once in this order, since each reads what
 * the earlier ones stored. hitTest needs only the finished scene.
 */
#include "network/SchematicLayout.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace velkor {

namespace {

// One thing of the tree to place. Items are kept breadth first, so the children of an item are
// consecutive: [firstChild, firstChild + childCount).
struct Item {
    SchematicPart part = SchematicPart::Section;
    const SectionRecord* section = nullptr;
    SectionMarks marks;
    std::vector<std::string> frameLines; // battery, incoming and cut: the lines in the frame
    std::string cutMark;
    // Links between items are indexes into m_items, not pointers, because the vector may
    // reallocate while it is being filled; -1 means none.
    int parent = -1;
    int firstChild = -1;
    int childCount = 0;
    int number = 0; // position among its siblings, from 1
    int depth = 0;
    // A section reaches much further right than left, because its label stands on the right of its
    // line only.
    double left = 0;   // extent left of its line
    double right = 0;  // extent right of its line
    double height = 0; // of its drawn content
    double labelWidth = 0;
    // Walker's placement
    double prelim = 0;
    // Offset for everything below the item, not for the item itself; it lets a whole subtree move
    // without visiting it.
    double mod = 0;
    // shift and change hold moves that are still owed to the siblings on the left; executeShifts
    // pays them out in one pass.
    double shift = 0;
    double change = 0;
    double mid = 0; // midpoint of the children's preliminary positions
    // On an item without children, the next item of the contour one level down, which may belong
    // to a neighbouring subtree.
    int thread = -1;
    // The sibling subtree to which a contour item was last assigned; it is checked by ancestorOf
    // before use, as it can be out of date.
    int ancestor = -1;
    double x = 0;
};

// Does the work of one layoutSchematic call. It keeps references to the arguments, so it must not
// outlive them, and run may be called once only, because build appends to m_items without clearing
// it.
class Layout final {
public:
    Layout(const SchematicInput& input, const MeasureText& measure, const SchematicStyle& style)
        : m_input(input), m_measure(measure), m_style(style) {}

    SchematicScene run() {
        build();
        measureItems();
        place();
        return draw();
    }

private:
    // The continuations of an item; a nozzle on a section that also has continuations (a network read
    // from a damaged file) is drawn as its first child, so that no nozzle goes unseen.
    void addChildren(int parent, const std::optional<SectionList>& children, bool nozzleFirst = false) {
        // The index is set before it is known whether a child follows, and goes back to -1 when
        // none does.
        m_items[parent].firstChild = static_cast<int>(m_items.size());
        int number = 0;
        if (nozzleFirst)
            m_items.push_back(leaf(parent, SchematicPart::Nozzle, {}, ++number));
        // Null children are skipped without using up a number, so siblings stay numbered 1, 2, 3
        // and adjacent in the vector, as leftSibling requires.
        if (children)
            for (const auto& child : *children)
                if (child)
                    addSection(parent, *child, ++number);
        m_items[parent].childCount = number;
        if (!number)
            m_items[parent].firstChild = -1;
    }

    // Completes the item before appending it; the parent is reached by index because push_back may
    // move the items.
    void addSection(int parent, const SectionRecord& section, int number) {
        Item item;
        item.part = SchematicPart::Section;
        item.section = &section;
        item.parent = parent;
        item.number = number;
        item.depth = m_items[parent].depth + 1;
        m_items.push_back(std::move(item));
    }

    // Breadth first from the root: each item's children are appended when the item is reached.
    void build() {
        Item root;
        if (m_input.root) {
            root.part = SchematicPart::Incoming;
            root.frameLines = {m_input.incomingMark};
        } else {
            root.part = SchematicPart::Battery;
            root.frameLines = m_input.batteryMarks.lines;
            root.marks.highlighted = m_input.batteryMarks.highlighted;
        }
        root.number = 1;
        m_items.push_back(std::move(root));
        // On a continuation page the given section becomes item 1, the only child of the incoming
        // mark.
        if (m_input.root) {
            m_items[0].firstChild = 1;
            m_items[0].childCount = 1;
            addSection(0, *m_input.root, 1);
        } else if (m_input.battery && m_input.battery->sections) {
            addChildren(0, m_input.battery->sections);
        }
        // The root's children are already in place, so the loop starts at 1. The size is read
        // again on each pass because the body appends the items still to be visited.
        for (std::size_t i = 1; i < m_items.size(); ++i) {
            if (m_items[i].part != SchematicPart::Section)
                continue;
            // This refers to the network's record and not to an element of m_items, so it stays
            // valid while the vector grows.
            const SectionRecord& s = *m_items[i].section;
            m_items[i].marks = m_input.marks ? m_input.marks(s) : SectionMarks{};
            const int index = static_cast<int>(i);
            // The root of a continuation is the cut subtree itself: its continuations are on this page.
            if (m_input.cuts && !(m_input.root && i == 1)) {
                const auto cut = m_input.cuts->find(&s);
                if (cut != m_input.cuts->end()) {
                    addLeaf(index, SchematicPart::Cut, cut->second);
                    // A cut section gets the stub as its only child; its continuations are not
                    // placed on this page.
                    continue;
                }
            }
            addChildren(index, s.children, m_items[i].marks.nozzle);
        }
    }

    // Makes a stub or nozzle that shares its parent's section, so its node leads to the same
    // section, and that takes over the parent's highlighting and warning.
    Item leaf(int parent, SchematicPart part, const std::string& mark, int number) const {
        Item leaf;
        leaf.part = part;
        leaf.section = m_items[parent].section;
        leaf.parent = parent;
        leaf.number = number;
        leaf.depth = m_items[parent].depth + 1;
        leaf.marks.highlighted = m_items[parent].marks.highlighted;
        leaf.marks.warned = m_items[parent].marks.warned;
        if (part == SchematicPart::Cut)
            leaf.frameLines = {mark};
        return leaf;
    }

    void addLeaf(int parent, SchematicPart part, const std::string& mark) {
        m_items[parent].firstChild = static_cast<int>(m_items.size());
        m_items[parent].childCount = 1;
        m_items.push_back(leaf(parent, part, mark, 1));
    }

    TextExtent text(std::string_view t, bool bold = false) const {
        return m_measure(t, m_style.fontSize, bold);
    }

    // Width and height of lines stacked one below the other.
    TextExtent block(const std::vector<std::string>& lines) const {
        TextExtent total;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TextExtent e = text(lines[i]);
            total.width = std::max(total.width, e.width);
            // The spacing goes between lines only: three lines of height 10 with spacing 2 give
            // 34.
            total.height += e.height + (i ? m_style.lineSpacing : 0);
        }
        return total;
    }

    void measureItems() {
        // Half the room a section's line needs: the radius of a tee dot and one unit more.
        const double lineHalf = m_style.dotRadius + 1;
        for (Item& item : m_items) {
            switch (item.part) {
            case SchematicPart::Battery:
            case SchematicPart::Incoming:
            case SchematicPart::Cut: {
                const TextExtent e = block(item.frameLines);
                const double w = e.width + 2 * m_style.padding;
                item.left = item.right = w / 2;
                item.height = e.height + 2 * m_style.padding;
                break;
            }
            case SchematicPart::Section: {
                const SectionMarks& m = item.marks;
                // Measured bold because draw prints the title bold. The heights summed below must
                // match the steps by which draw moves down the label, otherwise the label is no
                // longer centred in its level.
                TextExtent title = text(m.title, true);
                TextExtent rest = block(m.lines);
                double w = std::max(title.width, rest.width);
                double h = title.height + (m.lines.empty() ? 0 : m_style.lineSpacing + rest.height);
                if (!m.fittings.empty()) {
                    const TextExtent f = text(m.fittings);
                    // The fittings stand in a frame, so padding counts on both sides.
                    w = std::max(w, f.width + 2 * m_style.padding);
                    h += m_style.lineSpacing + f.height + 2 * m_style.padding;
                }
                item.labelWidth = w;
                item.left = lineHalf;
                item.right = m_style.labelGap + w;
                item.height = h;
                break;
            }
            case SchematicPart::Nozzle: {
                // A nozzle's lines are kept in the marks of its section, which build has already
                // filled.
                const SectionMarks& m = m_items[static_cast<std::size_t>(item.parent)].marks;
                const TextExtent e = block(m.nozzleLines);
                const double w = std::max(m_style.nozzleSize, e.width);
                item.left = item.right = w / 2;
                item.height =
                    m_style.nozzleSize + (m.nozzleLines.empty() ? 0 : m_style.lineSpacing + e.height);
                break;
            }
            }
        }
    }

    // ---- Walker's algorithm, linear (Buchheim, Jünger, Leipert) ----

    bool hasLeftSibling(int v) const { return m_items[v].number > 1; }
    // Holds only when hasLeftSibling is true; breadth-first order keeps siblings next to each
    // other.
    int leftSibling(int v) const { return v - 1; }
    int leftmostSibling(int v) const { return m_items[m_items[v].parent].firstChild; }
    // Next item down the left contour of a subtree: the first child, or the thread when there are
    // no children; -1 at the end of the contour. nextRight does the same on the right.
    int nextLeft(int v) const { return m_items[v].childCount ? m_items[v].firstChild : m_items[v].thread; }
    int nextRight(int v) const {
        return m_items[v].childCount ? m_items[v].firstChild + m_items[v].childCount - 1 : m_items[v].thread;
    }
    // Least distance between two lines so that their contents stay gapX apart: a right extent of
    // 50, a gap of 10 and a left extent of 4 give 64.
    double distance(int leftItem, int rightItem) const {
        return m_items[leftItem].right + m_style.gapX + m_items[rightItem].left;
    }

    // Moves subtree wp right at once and notes how the siblings between wm and wp are to follow.
    // With numbers 1 and 4 and a shift of 30, each step is 10, so executeShifts later moves
    // siblings 2 and 3 by 10 and 20. wm must stand left of wp, otherwise the divisor is not
    // positive.
    void moveSubtree(int wm, int wp, double shift) {
        const double subtrees = m_items[wp].number - m_items[wm].number;
        m_items[wp].change -= shift / subtrees;
        m_items[wp].shift += shift;
        m_items[wm].change += shift / subtrees;
        m_items[wp].prelim += shift;
        m_items[wp].mod += shift;
    }

    // Finds which sibling of v owns the contour item vim. A recorded ancestor with another parent
    // is left over from a different level, and then the default applies.
    int ancestorOf(int vim, int v, int defaultAncestor) const {
        const int a = m_items[vim].ancestor;
        return m_items[a].parent == m_items[v].parent ? a : defaultAncestor;
    }

    // Pushes the subtree of v right until it clears the subtrees of its left siblings at each
    // level they share, and returns the default ancestor for the next sibling.
    int apportion(int v, int defaultAncestor) {
        if (!hasLeftSibling(v))
            return defaultAncestor;
        // vip and vop follow the left and right contour of v's subtree, vim and vom the right and
        // left contour of the subtrees beside it. Each s variable sums the mods along its contour,
        // so prelim plus that sum is comparable across subtrees.
        int vip = v;
        int vop = v;
        int vim = leftSibling(v);
        int vom = leftmostSibling(v);
        double sip = m_items[vip].mod;
        double sop = m_items[vop].mod;
        double sim = m_items[vim].mod;
        double som = m_items[vom].mod;
        // Stops at the last level both sides have; deeper items have no opposite to collide with.
        while (nextRight(vim) >= 0 && nextLeft(vip) >= 0) {
            vim = nextRight(vim);
            vip = nextLeft(vip);
            vom = nextLeft(vom);
            vop = nextRight(vop);
            m_items[vop].ancestor = v;
            // With vim at 100, vip at 120 and a required distance of 64, the shift is 44; zero or
            // less means there is already enough room.
            const double shift =
                (m_items[vim].prelim + sim) - (m_items[vip].prelim + sip) + distance(vim, vip);
            if (shift > 0) {
                moveSubtree(ancestorOf(vim, v, defaultAncestor), v, shift);
                // moveSubtree has changed the mod of v after these sums were started, so the shift
                // is added by hand.
                sip += shift;
                sop += shift;
            }
            sim += m_items[vim].mod;
            sip += m_items[vip].mod;
            som += m_items[vom].mod;
            sop += m_items[vop].mod;
        }
        // The left side is deeper: the end of v's right contour is threaded to it so that later
        // siblings still meet those items. The mod corrects the running sum across the thread and
        // moves nothing, because the item has no children.
        if (nextRight(vim) >= 0 && nextRight(vop) < 0) {
            m_items[vop].thread = nextRight(vim);
            m_items[vop].mod += sim - sop;
        }
        // The mirrored case: v is deeper, so the left contour continues into it and v becomes the
        // default ancestor.
        if (nextLeft(vip) >= 0 && nextLeft(vom) < 0) {
            m_items[vom].thread = nextLeft(vip);
            m_items[vom].mod += sip - som;
            defaultAncestor = v;
        }
        return defaultAncestor;
    }

    // Pays out the moves noted by moveSubtree in one pass from right to left. prelim and mod
    // change together, so each child takes its subtree along.
    void executeShifts(int v) {
        double shift = 0;
        double change = 0;
        const Item& item = m_items[v];
        for (int w = item.firstChild + item.childCount - 1; w >= item.firstChild; --w) {
            m_items[w].prelim += shift;
            m_items[w].mod += shift;
            change += m_items[w].change;
            shift += m_items[w].shift + change;
        }
    }

    // The first walk, bottom-up without recursion: the items in reverse breadth-first order, so that an
    // item's children have placed their own subtrees when it places them side by side.
    void place() {
        const int n = static_cast<int>(m_items.size());
        // Each item starts as its own ancestor; apportion reassigns those on the contours.
        for (int i = 0; i < n; ++i)
            m_items[i].ancestor = i;
        for (int v = n - 1; v >= 0; --v) {
            Item& item = m_items[v];
            if (!item.childCount) {
                item.mid = 0;
                continue;
            }
            int defaultAncestor = item.firstChild;
            for (int w = item.firstChild; w < item.firstChild + item.childCount; ++w) {
                Item& child = m_items[w];
                if (hasLeftSibling(w)) {
                    // Set beside the left sibling by their own extents only; apportion then deals
                    // with the levels below. The mod carries the children under the new place:
                    // prelim 100 over a midpoint of 30 gives 70.
                    child.prelim = m_items[w - 1].prelim + distance(w - 1, w);
                    if (child.childCount)
                        child.mod = child.prelim - child.mid;
                } else {
                    // A first child stands right above the midpoint of its own children, so its
                    // mod stays 0 here.
                    child.prelim = child.mid;
                }
                // Must run before the next child is placed, as that one starts from this child's
                // final prelim.
                defaultAncestor = apportion(w, defaultAncestor);
            }
            // The midpoint is taken after the owed shifts, since these can still move children.
            executeShifts(v);
            const Item& first = m_items[item.firstChild];
            const Item& last = m_items[item.firstChild + item.childCount - 1];
            m_items[v].mid = (first.prelim + last.prelim) / 2;
        }
        m_items[0].prelim = m_items[0].mid;
        // The second walk, top-down: x = prelim + the sum of the ancestors' mods.
        std::vector<double> modSum(static_cast<std::size_t>(n), 0.0);
        double minLeft = std::numeric_limits<double>::max();
        double maxRight = std::numeric_limits<double>::lowest();
        // A parent comes before its children in the vector, so modSum[v] is complete when v is
        // reached.
        for (int v = 0; v < n; ++v) {
            Item& item = m_items[v];
            item.x = item.prelim + modSum[v];
            for (int w = item.firstChild; w < item.firstChild + item.childCount; ++w)
                modSum[w] = modSum[v] + item.mod;
            minLeft = std::min(minLeft, item.x - item.left);
            maxRight = std::max(maxRight, item.x + item.right);
        }
        // Brings the leftmost edge to the margin: an edge at -20 with a margin of 10 moves
        // everything by 30.
        const double dx = m_style.margin - minLeft;
        for (Item& item : m_items)
            item.x += dx;
        m_width = maxRight - minLeft + 2 * m_style.margin;
        // The levels: each as high as its highest content with a gap above and below.
        int depths = 0;
        for (const Item& item : m_items)
            depths = std::max(depths, item.depth + 1);
        std::vector<double> bandHeight(static_cast<std::size_t>(depths), 0.0);
        for (const Item& item : m_items)
            bandHeight[item.depth] = std::max(bandHeight[item.depth], item.height + 2 * m_style.gapY);
        // One entry more than there are levels, so the bottom of level d can be read as m_top[d +
        // 1]. With a margin of 10 and a first band of 50, the tops are 10 and 60.
        m_top.assign(static_cast<std::size_t>(depths) + 1, m_style.margin);
        for (int d = 0; d < depths; ++d)
            m_top[d + 1] = m_top[d] + bandHeight[d];
        m_height = m_top[depths] + m_style.margin;
    }

    // ---- the scene ----

    void addText(SchematicScene& scene, const std::string& t, double x, double y, bool bold, bool hl) {
        scene.texts.push_back({t, x, y, m_style.fontSize, bold, hl});
    }

    // Lines stacked from (x, y), each centred on cx when `centred`; returns the y below them.
    double addLines(SchematicScene& scene, const std::vector<std::string>& lines, double x, double y,
                    bool centred, bool hl) {
        // The returned y includes the spacing after the last line, which the fittings frame of a
        // section uses as its gap.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TextExtent e = text(lines[i]);
            addText(scene, lines[i], centred ? x - e.width / 2 : x, y, false, hl);
            y += e.height + m_style.lineSpacing;
        }
        return y;
    }

    // What one item has drawn (from `first` on) is named by a design check.
    template <class T> static void markWarned(std::vector<T>& drawn, std::size_t first) {
        for (std::size_t i = first; i < drawn.size(); ++i)
            drawn[i].warned = true;
    }

    SchematicScene draw() {
        SchematicScene scene;
        scene.width = m_width;
        scene.height = m_height;
        scene.nodes.reserve(m_items.size());
        for (const Item& item : m_items) {
            const double top = m_top[item.depth];
            const double bottom = m_top[item.depth + 1];
            const bool hl = item.marks.highlighted;
            // Sizes before the item is drawn; what lies beyond them at the end belongs to this
            // item and can be marked as warned.
            const std::size_t firstDrawn[] = {scene.lines.size(), scene.dots.size(), scene.nozzles.size(),
                                              scene.frames.size(), scene.texts.size()};
            SchematicNode node;
            node.part = item.part;
            node.section = item.section;
            node.x = item.x;
            node.depth = item.depth;
            switch (item.part) {
            case SchematicPart::Battery:
            case SchematicPart::Incoming:
            case SchematicPart::Cut: {
                // The battery and the incoming mark stand a gap below the top of their level; a stub
                // hangs directly from the end of its section.
                const double y = item.part == SchematicPart::Cut ? top : top + m_style.gapY;
                node.box = {item.x - item.left, y, item.left + item.right, item.height};
                scene.frames.push_back({node.box, hl});
                addLines(scene, item.frameLines, item.x, y + m_style.padding, true, hl);
                // The stem runs to the bottom of the level, which is the top of the next one,
                // where the lines of the children begin.
                if (item.part != SchematicPart::Cut && item.childCount)
                    scene.lines.push_back({item.x, y + item.height, item.x, bottom, hl});
                break;
            }
            case SchematicPart::Section: {
                const SectionMarks& m = item.marks;
                // The line spans the whole level, so the lines of consecutive levels join without
                // a gap.
                scene.lines.push_back({item.x, top, item.x, bottom, hl});
                const double labelX = item.x + m_style.labelGap;
                // Centres the label in its level: from 10 to 60 with a height of 30 it starts at
                // 20.
                double y = top + (bottom - top - item.height) / 2;
                node.box = {item.x - item.left, y, item.left + item.right, item.height};
                addText(scene, m.title, labelX, y, true, hl);
                y += text(m.title, true).height + m_style.lineSpacing;
                y = addLines(scene, m.lines, labelX, y, false, hl);
                if (!m.fittings.empty()) {
                    const TextExtent f = text(m.fittings);
                    scene.frames.push_back(
                        {{labelX, y, f.width + 2 * m_style.padding, f.height + 2 * m_style.padding}, hl});
                    addText(scene, m.fittings, labelX + m_style.padding, y + m_style.padding, false, hl);
                }
                if (m.tee)
                    scene.dots.push_back({item.x, bottom, m_style.dotRadius, hl});
                // The bar joins the outermost children. A single child stands directly below its
                // parent and needs none.
                if (item.childCount > 1) {
                    const Item& first = m_items[item.firstChild];
                    const Item& last = m_items[item.firstChild + item.childCount - 1];
                    scene.lines.push_back({first.x, bottom, last.x, bottom, hl});
                }
                // The click area covers the full height of the level, more than the label box, so
                // the line can be hit anywhere along it.
                node.clickArea = {item.x - item.left, top, item.left + item.right, bottom - top};
                break;
            }
            case SchematicPart::Nozzle: {
                const SectionMarks& m = m_items[item.parent].marks;
                node.box = {item.x - item.left, top, item.left + item.right, item.height};
                scene.nozzles.push_back({item.x, top, m_style.nozzleSize, hl});
                addLines(scene, m.nozzleLines, item.x, top + m_style.nozzleSize + m_style.lineSpacing, true,
                         hl);
                break;
            }
            }
            // The battery's sections hang from a bar in the same way as the continuations of a
            // section.
            if (item.part == SchematicPart::Battery && item.childCount > 1) {
                const Item& first = m_items[item.firstChild];
                const Item& last = m_items[item.firstChild + item.childCount - 1];
                scene.lines.push_back({first.x, bottom, last.x, bottom, hl});
            }
            if (item.marks.warned) {
                markWarned(scene.lines, firstDrawn[0]);
                markWarned(scene.dots, firstDrawn[1]);
                markWarned(scene.nozzles, firstDrawn[2]);
                markWarned(scene.frames, firstDrawn[3]);
                markWarned(scene.texts, firstDrawn[4]);
            }
            if (item.part != SchematicPart::Section)
                node.clickArea = node.box;
            scene.nodes.push_back(node);
        }
        return scene;
    }

    const SchematicInput& m_input;
    const MeasureText& m_measure;
    const SchematicStyle& m_style;
    std::vector<Item> m_items;
    std::vector<double> m_top;
    double m_width = 0;
    double m_height = 0;
};

} // namespace

// The nodes of the scene point to the caller's section records, so the network must outlive the
// scene.
SchematicScene layoutSchematic(const SchematicInput& input, const MeasureText& measure,
                               const SchematicStyle& style) {
    return Layout(input, measure, style).run();
}

// The result points into scene.nodes and is valid while the scene is unchanged; null means nothing
// was hit. Where areas of the same rank overlap, the first in breadth-first order is taken.
const SchematicNode* hitTest(const SchematicScene& scene, double x, double y) {
    // Symbols and labels first: a section's column reaches over the whole height of its level.
    for (const SchematicNode& node : scene.nodes)
        if (node.part != SchematicPart::Section && node.clickArea.contains(x, y))
            return &node;
    for (const SchematicNode& node : scene.nodes)
        if (node.part == SchematicPart::Section && node.clickArea.contains(x, y))
            return &node;
    return nullptr;
}

} // namespace velkor
