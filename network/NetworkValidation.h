#pragma once

#include "core/UserInterface.h"
#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The construction rules of a piping network. Every rule that fails shows its one message in a plain
// message box (UserInterface::message) and gives "fail"; no check changes the network, except
// collectServedZones, which rebuilds the run-time servedZones lists.

// Whole-network check of the edited object before a hydraulic calculation: a list of sections, the
// collector exactly when the battery has two or more modules, a hose, then checkSections.
// `moduleCountText` is the text of the editor's module count box (read as an integer).
bool checkNetwork(const ObjectEntry& object, std::string_view moduleCountText, UserInterface& ui);

// The per-section rules (lengths, diameters, nozzles, tees, continuations), depth first; the first
// failing rule ends the check. An absent list passes.
bool checkSections(const std::optional<SectionList>& sections, UserInterface& ui);

// Fills servedZones of every section in and below the list: the zone indexes of the nozzles on the
// section and below it, each once, in the order met.
void collectServedZones(std::optional<SectionList>& sections);

// The zone-group rule on the sections directly upstream of nozzles. Returns -1 when a rule failed (its
// message has been shown), 0 or 1 when it passed (1: the list holds a section with a nozzle).
// Needs collectServedZones first. `zones` is the edited object's zone list.
int checkZoneGroups(const std::optional<SectionList>& sections, const std::vector<ZoneRecord>& zones,
                    UserInterface& ui);

// The group test for one section: it serves at least one zone, and all its zones share one group
// (group 0 counts as one group; a zone index outside the zone list counts as group 0).
bool checkServedZones(const SectionRecord& section, const std::vector<ZoneRecord>& zones, UserInterface& ui);

// Before the section dialog opens to add a continuation below `selected`: a section with a nozzle cannot
// become a node, a second continuation needs a tee, a tee node with two continuations takes no third,
// and the new section must not nest deeper than kMaxSectionDepth. `selectedDepth` is the level of
// `selected` in the tree: 1 for a top-level section (the collector or section No. 1), 2 for its
// continuations, ...
bool checkAddBelow(const SectionRecord& selected, int selectedDepth, UserInterface& ui);

// The box of a network dialog that receives the focus after a failed check.
enum class DialogBox {
    None,       // the check passed
    Name,       // section dialog: name
    Length,     // section dialog: length
    Diameter,   // section dialog: diameter
    FitingGrid, // section dialog: the fitting grid
    Count,      // fitting dialog: count
    Zone,       // fitting dialog: zone
    Hose,       // battery dialog: hose
};

// Outcome of a dialog check: passed, or failed with the box to focus (the message has been shown).
struct DialogCheck {
    bool pass = true;
    DialogBox focus = DialogBox::None;
    explicit operator bool() const { return pass; }
};

// The texts of the section dialog's boxes.
struct SectionDialogTexts {
    std::string name;     // "Наименование"
    std::string length;   // length, m
    std::string diameter; // inner diameter, mm
};

// Saving the section dialog. `edited` is the section being changed, or nullptr for a new one;
// `fitings` is the dialog's working fitting list. A length of 0 or below is refused.
DialogCheck checkSectionDialog(const SectionRecord* edited, const SectionDialogTexts& texts,
                               const std::vector<FitingUse>& fitings, UserInterface& ui);

// Saving the fitting dialog. `editedIndex` is the position of the entry being changed in `fitings`
// (the section's working fitting list), or none for a new entry; `fitingPosition` the chosen position in
// the fitting list; `countText` the count box; `zoneChoice` the chosen zone index, -1 for none.
// A count below 1 is refused.
DialogCheck checkFitingDialog(std::optional<std::size_t> editedIndex, const std::vector<FitingUse>& fitings,
                              int fitingPosition, std::string_view countText, int zoneChoice,
                              UserInterface& ui);

// Saving the battery dialog: `hosePosition` is the chosen hose in the hose list, -1 for none.
DialogCheck checkBatareyDialog(int hosePosition, UserInterface& ui);

} // namespace velkor
