#pragma once

// The schematic of an object's piping network with the figures of the hydraulic results: the texts of
// every block (rounded as the Word report rounds them), the layout, and its pages for a document.

#include "drawing/SchematicDrawing.h"
#include "model/AppState.h"
#include "model/ObjectRecords.h"
#include "network/SchematicLayout.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

class ObjectEditorModel;
class UserInterface;

// What is highlighted: the battery, or one section (with its nozzle).
struct SchematicHighlight {
    bool battery = false;
    const SectionRecord* section = nullptr;
};

// The section or the battery that a check's message names ("Участок №4 должен иметь насадок",
// "Узел №2 ...", "Коллектор ...", the hose and module count messages); nothing when it names none.
SchematicHighlight highlightNamedIn(std::string_view message, const BatareyRecord& network);

// What the schematic shows besides the network.
struct SchematicOptions {
    std::string moduleTypeText;                   // the text of "Тип модуля"
    bool figures = false;                         // the nozzles' figures of the last hydraulic calculation
    SchematicHighlight highlight;                 // drawn in the highlight colour
    std::uint32_t highlightColour = kFaultColour; // 0xRRGGBB: a fault's red unless the caller says
    // Numbers of the sections the design checks name, drawn in the warning colour (kFaultColour).
    std::vector<std::int32_t> warnedSections;
};

// What the object editor's schematic shows now: the module type box's text, the figures when the
// working copy's hydraulic results are done, and the sections of the design checks' warnings.
SchematicOptions schematicOptions(const ObjectEditorModel& editor);

// The texts of one section as the schematic shows them.
SectionMarks schematicSectionMarks(const SectionRecord& section, const std::vector<FitingRecord>& fitingList,
                                   const std::vector<ZoneRecord>& zones);

// The whole network laid out. With `figures`, each nozzle of the first zone shows its agent mass in kg
// and, at access level 2, its pressure in MPa, with the roundings of the Word report; figures that
// cannot be worked out (no zone, a zone without mass) are left out. An object without a network gives
// a scene with the battery block only.
SchematicScene buildSchematic(const ObjectEntry& entry, const AppState& state,
                              const SchematicOptions& options);

// The heading of a page of the schematic, followed by ", лист N" when there are several.
inline constexpr const char* kSchematicHeading = "Схема трубопроводной разводки";

// The sheets of a schematic file: nothing when the network fits one sheet at its own size; otherwise
// the pages of schematicPages on A3 landscape sheets (no text below 6 pt), each sheet with its heading
// and its page scaled down to the sheet where it is larger.
std::vector<SchematicScene> schematicSheets(const ObjectEntry& entry, const AppState& state,
                                            const SchematicOptions& options);

// Draws the network to a file whose extension (.svg, .pdf, .png) names the format. A network that does
// not fit one A3 sheet is a PDF of several pages or one PNG a sheet ("NAME-1.png", "NAME-2.png", ...);
// an SVG is always one picture. Returns the files written. Throws VelkorError for another extension or
// a file that cannot be written.
std::vector<std::string> writeSchematic(const ObjectEntry& entry, const AppState& state,
                                        const SchematicOptions& options, const std::string& fileName);

// The file types of "Сохранить схему…", in the order of DrawingFormat.
inline constexpr const char* kSchematicFilter = "Рисунок SVG|*.svg|Документ PDF|*.pdf|Рисунок PNG|*.png";

// "Сохранить схему…": asks for the file (starting in the current directory); after a cancel nothing
// happens. The chosen file type gives the format, and a name without its extension gets it. A failure
// is shown as a message. Returns the name written, or nothing.
std::optional<std::string> saveSchematic(const ObjectEntry& entry, const AppState& state,
                                         const SchematicOptions& options, UserInterface& ui);

// The network cut into pages of `width` x `height` points on which no text is smaller than
// `minFontSize` points: the first page from the battery, every further page a subtree cut off a page
// before it, each cut marked on both sides: the parts are numbered "ч. 1" (the battery's), "ч. 2", ...; the
// stub names the part the line goes on in ("→ ч. 5") and its sheet when that is another ("→ ч. 5, лист
// 3"), the mark above the subtree its part and the part it continues ("ч. 5 ← ч. 2", ", лист 1" from
// another sheet). Small parts share a page.
std::vector<SchematicScene> schematicPages(const ObjectEntry& entry, const AppState& state,
                                           const SchematicOptions& options, double width, double height,
                                           double minFontSize);

} // namespace velkor
