#pragma once

// The network tree as an orthogonal schematic: plain geometry, in points, with no drawing library. The
// battery block stands on top, every section is a vertical line from its parent's junction down to its
// own, labelled on its right; continuations hang from a horizontal bus, nozzles are symbols below the end
// sections. The tree is placed tidily (Walker's algorithm in Buchheim's linear form): parents centred
// over their children, no two labels or symbols overlapping, siblings in list order.

#include "model/NetworkRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velkor {

// The size of a text as it will be drawn, points.
struct TextExtent {
    double width = 0;
    double height = 0;
};
// Measures a text (UTF-8) at a font size in points, bold or regular.
using MeasureText = std::function<TextExtent(std::string_view text, double size, bool bold)>;

// What one section shows. Texts are UTF-8.
struct SectionMarks {
    std::string title;                    // "№3", or "Коллектор"
    std::vector<std::string> lines;       // length and diameter
    std::string fittings;                 // compact mark of the fittings other than tees and nozzles
    bool tee = false;                     // a junction dot at the section's lower end
    bool nozzle = false;                  // a nozzle symbol below the section
    std::vector<std::string> nozzleLines; // the nozzle's zone and figures
    bool highlighted = false;             // the section (and its nozzle) named by a check's message
    bool warned = false;                  // named by a design check: drawn in kFaultColour always
};

// The battery block: module type and count, hose.
struct BatteryMarks {
    std::vector<std::string> lines;
    bool highlighted = false;
};

// What to lay out: the whole network (from the battery), or one subtree continued from another page.
struct SchematicInput {
    const BatareyRecord* battery = nullptr; // the whole network; ignored when `root` is set
    BatteryMarks batteryMarks;
    const SectionRecord* root = nullptr; // a continuation page: this section and everything below it
    std::string incomingMark;            // a continuation page: the mark above its root ("ч. 3 ← ч. 1")
    // Sections whose continuations are drawn on another page: a stub with the mark instead (never for
    // `root` itself).
    const std::unordered_map<const SectionRecord*, std::string>* cuts = nullptr;
    std::function<SectionMarks(const SectionRecord&)> marks; // called once per section laid out
};

// Sizes of the schematic, points.
struct SchematicStyle {
    double fontSize = 8;    // every text
    double gapX = 10;       // between neighbouring labels and symbols
    double gapY = 6;        // above and below the labels of a level
    double labelGap = 4;    // between a section's line and its label
    double padding = 3;     // inside the battery block and the marks
    double nozzleSize = 9;  // width and height of a nozzle symbol
    double dotRadius = 2.5; // a tee's junction dot
    double margin = 12;     // around the whole picture
    double lineSpacing = 1; // between the lines of a label
};

struct SchematicRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool intersects(const SchematicRect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    bool contains(double px, double py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
};

// A text; (x, y) is the top left corner of its extent.
struct SchematicText {
    std::string text;
    double x = 0;
    double y = 0;
    double size = 0;
    bool bold = false;
    bool highlighted = false;
    bool warned = false; // a design check names it: kFaultColour whatever the scene's colour
};
struct SchematicLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool highlighted = false;
    bool warned = false; // a design check names it: kFaultColour whatever the scene's colour
};
struct SchematicDot {
    double x = 0, y = 0, radius = 0;
    bool highlighted = false;
    bool warned = false; // a design check names it: kFaultColour whatever the scene's colour
};
// A nozzle: a triangle pointing down, its top edge centred at (x, y).
struct SchematicNozzle {
    double x = 0, y = 0, size = 0;
    bool highlighted = false;
    bool warned = false; // a design check names it: kFaultColour whatever the scene's colour
};
// The frame of the battery block and of a mark.
struct SchematicFrame {
    SchematicRect rect;
    bool highlighted = false;
    bool warned = false; // a design check names it: kFaultColour whatever the scene's colour
};

enum class SchematicPart {
    Battery,  // the battery block
    Incoming, // the mark above a continuation page's root
    Section,  // a section's label
    Nozzle,   // a nozzle symbol and its figures
    Cut,      // the stub of a subtree drawn on another page
};

// One thing of the tree as placed: its drawn extent (label or symbol with texts) and the column it
// owns for a click (its line and label over the height of its level).
struct SchematicNode {
    SchematicPart part = SchematicPart::Section;
    const SectionRecord* section = nullptr; // nullptr for the battery and the incoming mark
    SchematicRect box;
    SchematicRect clickArea;
    double x = 0;  // the x of its line
    int depth = 0; // 0 the battery (or the incoming mark), 1 the top-level sections, ...
};

// The colour of a section at fault (0xRRGGBB): what a highlighted part is drawn in unless the scene says
// otherwise (the editor's window draws the section chosen by the user in its theme's selection colour).
// A part marked `warned` (a design check names it) is drawn in it whatever the scene says, over the
// highlight when it is both.
inline constexpr std::uint32_t kFaultColour = 0xD90D0D;

struct SchematicScene {
    double width = 0;
    double height = 0;
    std::uint32_t highlightColour = kFaultColour; // the highlighted parts, 0xRRGGBB
    std::vector<SchematicNode> nodes; // breadth first: a parent before its children, siblings in order
    std::vector<SchematicLine> lines;
    std::vector<SchematicDot> dots;
    std::vector<SchematicNozzle> nozzles;
    std::vector<SchematicFrame> frames;
    std::vector<SchematicText> texts;
};

// Lays out the network. Cost linear in the number of sections.
SchematicScene layoutSchematic(const SchematicInput& input, const MeasureText& measure,
                               const SchematicStyle& style = {});

// The node under a point of the scene (points): the battery, a section or its nozzle (both give the
// section), a cut stub (its section); nullptr when the point hits nothing.
const SchematicNode* hitTest(const SchematicScene& scene, double x, double y);

} // namespace velkor
