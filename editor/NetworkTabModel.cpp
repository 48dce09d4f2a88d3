/*
 * Holds the logic of the network tab and of its fitting, section and battery dialogs. The network
 * itself is a tree of SectionRecord in the host's object; m_nodes is its flat picture, the battery
 * first and then the sections depth first, so parents and subtrees are found from the depths
 * alone. Adding, deleting and pasting change the records and m_nodes together and then call
 * networkChanged. The dialogs work on their own values and write them back only in save, so a
 * cancelled dialog leaves the network as it was. A section dialog must pass prepare before it is
 * run.
 */
#include "editor/NetworkTabModel.h"

#include "core/BoxText.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/ListIndex.h"
#include "editor/FreeText.h"
#include "editor/OpeningGuard.h"
#include "model/NetworkTree.h"
#include "network/NetworkNodes.h"
#include "network/NetworkValidation.h"
#include "refdata/RefBooks.h"

#include <algorithm>
#include <limits>

namespace velkor {

namespace {

constexpr std::size_t kSectionNameLength = 30; // characters of a section name
constexpr std::size_t kCountTextLength = 50;   // characters of the fitting count box
constexpr int kLengthDecimals = 2;             // section length and height difference, m
constexpr int kDiameterDecimals = 3;           // section diameter, mm

// A decimal box's text through its filter, with the beep and the message at the first removal. When
// something was removed, `caret` gets where the last removed character stood.
std::string filteredDecimal(std::string_view text, int decimals, UserInterface& ui, int& caret) {
    FilterResult r = filterDecimal(text, decimals);
    if (r.warn) {
        ui.beep();
        ui.message(kDecimalMessage);
    }
    // An unchanged text leaves `caret` as it was, so its value belongs to the last edit that moved
    // it and not necessarily to this one.
    if (!r.changed)
        return std::string(text);
    caret = r.caret;
    return r.text;
}

// Adds two fitting counts without leaving the int32 range.
std::int32_t addCounts(std::int32_t a, std::int32_t b) {
    // The sum is made in 64 bits because an int32 sum could overflow before the clamp sees it:
    // 2147483647 + 1 gives 2147483648 here and is stored as 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<std::int32_t>(std::clamp<long long>(sum, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// --- Fitting dialog ----------------------------------------------------------------------------------

FitingDialogModel::FitingDialogModel(std::vector<FitingUse>& fitings, std::optional<std::size_t> editedIndex,
                                     const std::vector<ZoneRecord>& zones, const AppState& state,
                                     UserInterface& ui)
    : m_fitings(fitings), m_edited(editedIndex), m_ui(ui) {
    for (const FitingRecord& f : state.fitingList)
        m_typeItems.push_back(fieldText(f.name));
    for (const ZoneRecord& z : zones)
        m_zoneItems.push_back(fieldText(z.name));
    // An exception from these lookups leaves the constructor and is caught by the runHandler in
    // editFitingClick, so the dialog is never shown and the list stays untouched.
    if (m_edited) {
        const FitingUse& use =
            itemAt(m_fitings, static_cast<std::int64_t>(*m_edited), "список фитингов участка");
        itemAt(state.fitingList, use.fitingIndex,
               kFitingListName); // a type outside the fitting list cannot be shown
        m_type = use.fitingIndex;
        m_count = std::to_string(use.count);
        // A zone outside the zone list shows no zone: the user chooses one again.
        m_zone = use.zoneIndex >= 0 && use.zoneIndex < static_cast<std::int32_t>(zones.size()) ? use.zoneIndex
                                                                                               : -1;
    } else {
        m_type = 0;
        m_count = "1";
        m_zone = zones.empty() ? -1 : 0;
    }
}

// A position of -1, a list without a choice, is ignored: once a type is set, it can be replaced
// but not cleared. The zone differs, see chooseZone.
void FitingDialogModel::chooseType(int position) {
    if (position >= 0 && position < static_cast<int>(m_typeItems.size()))
        m_type = position;
}

void FitingDialogModel::setCountText(std::string_view text) {
    m_count = firstChars(text, kCountTextLength);
}

// Here -1 is accepted and means that no zone is chosen; save passes it to checkFitingDialog
// together with the type.
void FitingDialogModel::chooseZone(int position) {
    if (position >= -1 && position < static_cast<int>(m_zoneItems.size()))
        m_zone = position;
}

// Stores the entry only after checkFitingDialog has accepted the boxes; on a refusal it keeps the
// box to focus and changes nothing. An edited entry is written straight into the caller's list,
// while a new one waits in m_newEntry, because the section dialog decides whether it becomes a row
// of its own or adds to an existing one.
bool FitingDialogModel::save() {
    const DialogCheck check = checkFitingDialog(m_edited, m_fitings, m_type, m_count, m_zone, m_ui);
    m_focus = check.focus;
    if (!check)
        return false;
    // An edited entry starts from the stored one, so the fields this dialog does not show, such as
    // the characteristic, keep their values.
    FitingUse entry = m_edited ? m_fitings[*m_edited] : FitingUse{};
    entry.fitingIndex = m_type;
    entry.count = readInteger(m_count);
    // Only a nozzle serves a zone. An entry changed from a nozzle to another type loses its zone
    // index here, whatever the zone box still holds.
    entry.zoneIndex = m_type == kNozzleFiting ? m_zone : -1;
    if (m_edited)
        m_fitings[*m_edited] = entry;
    else
        m_newEntry = entry;
    return true;
}

// --- Section dialog ----------------------------------------------------------------------------------

SectionDialogModel::SectionDialogModel(SectionRecord* edited, std::int32_t newNumber,
                                       const std::vector<ZoneRecord>& zones, const AppState& state,
                                       UserInterface& ui)
    : m_edited(edited), m_newNumber(newNumber), m_zones(zones), m_state(state), m_ui(ui) {
    // A negative number marks the collector. A new section has no record yet and gets the ordinary
    // caption.
    m_caption = edited && edited->number < 0 ? kCollectorCaption : kSectionCaption;
}

// Fills the boxes and the grid before the dialog is shown. An exception on the way makes it return
// false after the guard message, and the callers then do not run the dialog. The fittings are
// copied into m_fitings, so the grid commands do not touch the record until save.
bool SectionDialogModel::prepare() {
    m_prepared = runHandler(m_ui, [&] {
        for (const DiametrRecord& d : m_state.diametrList)
            m_diameterItems.push_back(decimalBoxText(d.diameter, kDiameterDecimals));
        if (m_edited) {
            if (m_edited->fittings)
                m_fitings = *m_edited->fittings;
            m_length = decimalBoxText(m_edited->length, kLengthDecimals);
            m_height = decimalBoxText(m_edited->heightDiff, kLengthDecimals);
            // A stored diameter of 0 is shown as an empty box, as for a new section, and not as
            // the number 0.
            m_diameter = m_edited->diameter == 0 ? std::string()
                                                 : decimalBoxText(m_edited->diameter, kDiameterDecimals);
            m_name = fieldText(m_edited->name);
        } else {
            m_length.clear();
            m_height = "0";
            m_diameter.clear();
            m_name = "Участок №" + std::to_string(m_newNumber);
        }
        // The grid is part of the preparation because a fitting type outside the fitting list
        // throws here, which keeps such a section from being opened.
        fillGrid();
    });
    if (!m_prepared)
        m_ui.message(openingGuardMessage(m_caption));
    return m_prepared;
}

void SectionDialogModel::setNameText(std::string_view text) {
    // As the editor's free texts: a pasted line break or tab becomes a blank, a character the object
    // file cannot store refuses the edit with the beep.
    const FreeTextEdit edit = freeTextEdit(m_name, firstChars(text, kSectionNameLength));
    if (edit.refused)
        m_ui.beep();
    m_name = edit.text;
    m_caret = edit.caret;
}

void SectionDialogModel::setLengthText(std::string_view text) {
    m_length = filteredDecimal(text, kLengthDecimals, m_ui, m_caret);
}

void SectionDialogModel::setHeightText(std::string_view text) {
    m_height = filteredDecimal(text, kLengthDecimals, m_ui, m_caret);
}

void SectionDialogModel::setDiameterText(std::string_view text) {
    m_diameter = filteredDecimal(text, kDiameterDecimals, m_ui, m_caret);
}

// A picked diameter takes the same way as a typed one, so the filter applies to both. A position
// outside the list changes nothing.
void SectionDialogModel::chooseDiameter(int position) {
    if (position >= 0 && position < static_cast<int>(m_diameterItems.size()))
        setDiameterText(m_diameterItems[static_cast<std::size_t>(position)]);
}

std::string SectionDialogModel::rowFitingName(const FitingUse& use) const {
    return fieldText(itemAt(m_state.fitingList, use.fitingIndex, kFitingListName).name);
}

// Rebuilds the rows from m_fitings, one row for each entry in the same order, so a row number is
// also an index into m_fitings. The rows are made aside: when a name cannot be found, the
// exception leaves the old grid in place.
void SectionDialogModel::fillGrid() {
    std::vector<GridRow> rows;
    for (const FitingUse& use : m_fitings)
        rows.push_back({rowFitingName(use), std::to_string(use.count)});
    // An empty list shows one blank row. Without it the upper bound of the clamp below would be
    // -1, under the lower bound 0, which std::clamp does not allow. The commands therefore test
    // m_fitings.empty() and not the rows.
    if (rows.empty())
        rows.push_back({});
    m_rows = std::move(rows);
    m_selectedRow = std::clamp(m_selectedRow, 0, static_cast<int>(m_rows.size()) - 1);
}

void SectionDialogModel::selectRow(int row) {
    m_selectedRow = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
}

void SectionDialogModel::addFitingClick(NetworkDialogRunner& runner) {
    runHandler(m_ui, [&] {
        FitingDialogModel dialog(m_fitings, std::nullopt, m_zones, m_state, m_ui);
        if (!runner.runFitingDialog(dialog))
            return;
        const FitingUse entry = dialog.newEntry();
        rowFitingName(entry); // the type must be shown before anything changes
        // A type the section already has adds to that entry's count.
        for (std::size_t i = 0; i < m_fitings.size(); ++i) {
            // Types are compared by their index in the fitting list. An entry of 3 pieces and a
            // new one of 2 become one row with 5; the row is then selected to show where the count
            // went.
            if (m_fitings[i].fitingIndex == entry.fitingIndex) {
                m_fitings[i].count = addCounts(m_fitings[i].count, entry.count);
                m_selectedRow = static_cast<int>(i);
                fillGrid();
                m_fitingsChanged = true;
                return;
            }
        }
        m_fitings.push_back(entry);
        m_selectedRow = static_cast<int>(m_fitings.size()) - 1;
        fillGrid();
        // The flag is set last, so an addition that threw does not make close ask about saving.
        m_fitingsChanged = true;
    });
}

void SectionDialogModel::editFitingClick(NetworkDialogRunner& runner) {
    if (m_fitings.empty())
        return;
    runHandler(m_ui, [&] {
        const auto row = static_cast<std::size_t>(m_selectedRow);
        // The fitting dialog writes into m_fitings itself when it saves, so the state to return to
        // must be taken before it runs.
        const std::vector<FitingUse> before = m_fitings;
        FitingDialogModel dialog(m_fitings, row, m_zones, m_state, m_ui);
        if (!runner.runFitingDialog(dialog))
            return;
        try {
            fillGrid();
        } catch (...) {
            m_fitings = before;
            throw;
        }
        m_fitingsChanged = true;
    });
}

void SectionDialogModel::deleteFitingClick() {
    if (m_fitings.empty())
        return;
    if (m_ui.ask(kDeleteQuestion, false) != Answer::Yes)
        return;
    runHandler(m_ui, [&] {
        // Deleting the last of three rows leaves m_selectedRow at 2 with two rows; fillGrid then
        // brings it back to 1.
        m_fitings.erase(m_fitings.begin() + m_selectedRow);
        fillGrid();
        m_fitingsChanged = true;
    });
}

// Checks the boxes, converts them and fills either the edited record or a new one. The result is
// true only when the last assignment was reached: a refused check and an exception caught by
// runHandler both return false, and the dialog can stay open.
bool SectionDialogModel::save() {
    bool saved = false;
    runHandler(m_ui, [&] {
        const DialogCheck check =
            checkSectionDialog(m_edited, {m_name, m_length, m_diameter}, m_fitings, m_ui);
        m_focus = check.focus;
        if (!check)
            return;
        // The values are made aside and taken whole.
        char name[sizeof(SectionRecord::name)];
        // Blanks are trimmed before the cut, so leading blanks do not use up the 30 characters.
        // The local buffer has the size of the record's field and can be copied over it whole.
        setFieldText(name, firstChars(trimBlanks(m_name), kSectionNameLength));
        const double length = readDecimal(m_length);
        const double height = readDecimal(m_height);
        const double diameter = readDecimal(m_diameter);
        SectionRecord* target = m_edited;
        if (!target) {
            // The new section is created after the conversions, so a number that cannot be read
            // leaves no half-filled record. It stays with the dialog until takeNewSection hands it
            // to addClick.
            m_newSection = std::make_unique<SectionRecord>();
            m_newSection->number = m_newNumber;
            target = m_newSection.get();
        }
        std::copy(std::begin(name), std::end(name), target->name);
        target->length = length;
        target->heightDiff = height;
        target->diameter = diameter;
        target->fittings = m_fitings;
        saved = true;
    });
    return saved;
}

// Only changes of the fitting list lead to the question. After Yes a save that fails keeps the
// dialog open, so that the user can correct the box in focus.
DialogClose SectionDialogModel::close() {
    if (!m_fitingsChanged)
        return DialogClose::Cancel;
    switch (m_ui.ask(kSaveChangesQuestion, true)) {
    case Answer::Yes:
        return save() ? DialogClose::Ok : DialogClose::StayOpen;
    case Answer::No:
        return DialogClose::Cancel;
    case Answer::Cancel:
        break;
    }
    return DialogClose::StayOpen;
}

// --- Battery dialog ----------------------------------------------------------------------------------

BatareyDialogModel::BatareyDialogModel(BatareyRecord& battery, std::string moduleTypeText,
                                       std::string moduleCountText, const AppState& state, UserInterface& ui)
    : m_battery(battery), m_ui(ui), m_moduleType(std::move(moduleTypeText)),
      m_moduleCount(std::move(moduleCountText)) {
    for (const RukavRecord& r : state.rukavList)
        m_hoseItems.push_back(fieldText(r.name));
    // A hose outside the hose list shows no choice: the user chooses one again.
    m_hose = battery.rukavIndex >= 0 && battery.rukavIndex < static_cast<std::int32_t>(m_hoseItems.size())
                 ? battery.rukavIndex
                 : -1;
}

void BatareyDialogModel::chooseHose(int position) {
    if (position >= -1 && position < static_cast<int>(m_hoseItems.size()))
        m_hose = position;
}

// The hose is the only field written to the battery; the module type and count are not stored from
// here.
bool BatareyDialogModel::save() {
    if (!checkBatareyDialog(m_hose, m_ui))
        return false;
    m_battery.rukavIndex = m_hose;
    return true;
}

// --- The network tab ---------------------------------------------------------------------------------

NetworkTabModel::NetworkTabModel(NetworkHost& host) : m_host(host) {}

// A node without a section is the battery; this null pointer is how the whole tab tells the two
// kinds apart. The last argument says whether the book that supplies the names is among the unread
// ones.
std::string NetworkTabModel::textOf(const Node& node) const {
    const ObjectEntry& object = m_host.networkObject();
    const AppState& state = m_host.appState();
    if (!node.section)
        return batareyText(*object.network, m_host.moduleTypeText(), m_host.moduleCountText(),
                           state.rukavList, state.unreadBooks.count(kRukavFile) != 0);
    return sectionText(*node.section, state.fitingList, object.zones,
                       state.unreadBooks.count(kFitingFile) != 0);
}

void NetworkTabModel::appendNodes(const std::optional<SectionList>& list, int depth) {
    if (!list)
        return;
    for (const auto& section : *list) {
        // A node goes in before its children, which gives the depth-first order that subtreeEnd
        // and parentOf rely on. The text is made first, so a node without a text is never added.
        Node node{section.get(), depth, {}};
        node.text = textOf(node);
        m_nodes.push_back(std::move(node));
        appendNodes(section->children, depth + 1);
    }
}

void NetworkTabModel::showNetwork() {
    // The old nodes go first because their section pointers may no longer be valid. The selection
    // is an index into them and must go too; callers that want one select again afterwards.
    m_nodes.clear();
    m_selected.reset();
    const ObjectEntry& object = m_host.networkObject();
    if (!object.network)
        return;
    // The tree is built aside: a node whose text cannot be made leaves the tree empty.
    std::vector<Node> nodes;
    Node root{nullptr, 0, {}};
    root.text = textOf(root);
    nodes.push_back(std::move(root));
    nodes.swap(m_nodes);
    try {
        appendNodes(object.network->sections, 1);
    } catch (...) {
        m_nodes.clear();
        throw;
    }
}

// Renews only the battery's text, for when the texts from the host change; the sections and the
// selection stay. It does nothing while no tree is shown.
void NetworkTabModel::refreshBatteryText() {
    if (m_nodes.empty() || m_nodes.front().section != nullptr || !m_host.networkObject().network)
        return;
    m_nodes.front().text = textOf(m_nodes.front());
}

// An index past the end is ignored, while an empty value clears the selection. The host hears of
// both accepted cases.
void NetworkTabModel::select(std::optional<std::size_t> node) {
    if (node && *node >= m_nodes.size())
        return;
    m_selected = node;
    m_host.selectionChanged();
}

// Moves the selection without calling selectionChanged, unlike select; the delete and paste
// commands call networkChanged afterwards. A section that is not in the tree leaves the selection
// alone.
void NetworkTabModel::selectSection(const SectionRecord* section) {
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].section == section) {
            m_selected = i;
            return;
        }
}

// Gives the index just past the node's last descendant. With the depths 0 1 2 3 2 1, node 2 ends
// at 4, as node 4 is no deeper, and node 1 ends at 5.
std::size_t NetworkTabModel::subtreeEnd(std::size_t node) const {
    std::size_t end = node + 1;
    while (end < m_nodes.size() && m_nodes[end].depth > m_nodes[node].depth)
        ++end;
    return end;
}

// The nearest earlier node one level up is the parent. With the depths 0 1 2 3 2, node 4 passes
// nodes 3 and 2 and stops at node 1. For a top-level section that node is the battery, so the
// result is null.
SectionRecord* NetworkTabModel::parentOf(std::size_t node) const {
    for (std::size_t i = node; i-- > 0;)
        if (m_nodes[i].depth == m_nodes[node].depth - 1)
            return m_nodes[i].section;
    return nullptr;
}

// Adds a section below the selected one; the battery cannot be the parent here. A cancelled dialog
// uses up no number, because the counter moves only after the new section has been taken.
void NetworkTabModel::addClick(NetworkDialogRunner& runner) {
    if (!canAddOrDelete() || !m_selected || !m_nodes[*m_selected].section)
        return;
    UserInterface& ui = m_host.ui();
    runHandler(ui, [&] {
        const std::size_t at = *m_selected;
        SectionRecord& parent = *m_nodes[at].section;
        if (!checkAddBelow(parent, m_nodes[at].depth, ui))
            return;
        ObjectEntry& object = m_host.networkObject();
        SectionDialogModel dialog(nullptr, m_host.sectionCounter(), object.zones, m_host.appState(), ui);
        if (!dialog.prepare() || !runner.runSectionDialog(dialog))
            return;
        std::unique_ptr<SectionRecord> section = dialog.takeNewSection();
        if (!section)
            return;
        Node node{nullptr, m_nodes[at].depth + 1, {}};
        // The text is made while the section is still outside the tree, so one that cannot be made
        // leaves the network and the counter unchanged.
        node.text = sectionText(*section, m_host.appState().fitingList, object.zones);
        m_host.sectionCounter() = section->number + 1;
        node.section = &addSection(parent, std::move(section));
        // The row goes behind all descendants of the parent and not directly below it: a parent at
        // 2 whose subtree ends at 4 gets the new row at 4.
        const std::size_t position = subtreeEnd(at);
        m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(position), std::move(node));
        m_selected = position;
        m_host.networkChanged();
    });
}

void NetworkTabModel::editClick(NetworkDialogRunner& runner) {
    if (!m_selected)
        return;
    UserInterface& ui = m_host.ui();
    runHandler(ui, [&] {
        Node& node = m_nodes[*m_selected];
        ObjectEntry& object = m_host.networkObject();
        if (!node.section) {
            if (!object.network)
                return;
            BatareyDialogModel dialog(*object.network, m_host.moduleTypeText(), m_host.moduleCountText(),
                                      m_host.appState(), ui);
            if (!runner.runBatareyDialog(dialog))
                return;
        } else {
            // The number 0 is never used: the dialog reads its new number only when there is no
            // edited record.
            SectionDialogModel dialog(node.section, 0, object.zones, m_host.appState(), ui);
            if (!dialog.prepare() || !runner.runSectionDialog(dialog))
                return;
        }
        // The dialog has already written the record, so the host is told first; it then learns of
        // the change even when the new text cannot be made.
        m_host.networkChanged();
        node.text = textOf(node);
    });
}

void NetworkTabModel::deleteClick() {
    if (!canAddOrDelete() || !m_selected)
        return;
    const std::size_t at = *m_selected;
    SectionRecord* section = m_nodes[at].section;
    // Neither the battery, nor the collector or section No. 1, nor any top-level section is removed.
    if (!section || section->number < 0 || section->number == 1 || m_nodes[at].depth <= 1)
        return;
    UserInterface& ui = m_host.ui();
    if (ui.ask(kDeleteQuestion, false) != Answer::Yes)
        return;
    runHandler(ui, [&] {
        SectionRecord* parent = parentOf(at);
        if (!parent || !removeSection(*parent, *section))
            return;
        // The section's record must not be read after its removal. The end of the branch is found
        // from the depths in m_nodes alone, and the erase drops the rows of all its descendants
        // with it.
        const std::size_t end = subtreeEnd(at);
        m_nodes.erase(m_nodes.begin() + static_cast<std::ptrdiff_t>(at),
                      m_nodes.begin() + static_cast<std::ptrdiff_t>(end));
        selectSection(parent);
        m_host.networkChanged();
    });
}

// --- Copying branches --------------------------------------------------------------------------------

namespace {

// The number of levels of a branch: 1 for a section without continuations.
int branchHeight(const SectionRecord& section) {
    // The tallest child decides: a section with one child that has a child of its own gives 3.
    int below = 0;
    if (section.children)
        for (const auto& child : *section.children)
            if (child)
                below = std::max(below, branchHeight(*child));
    return below + 1;
}

// The first nozzle of the branch whose zone the object lacks, with its section; none when all are there.
const SectionRecord* nozzleOutsideZones(const SectionRecord& section, std::size_t zoneCount,
                                        std::int32_t& zone) {
    // The section's own fittings are examined before its children. `zone` is written only when a
    // nozzle is found, and holds the index as stored, counted from 0.
    if (section.fittings)
        for (const FitingUse& use : *section.fittings)
            if (use.fitingIndex == kNozzleFiting &&
                (use.zoneIndex < 0 || static_cast<std::size_t>(use.zoneIndex) >= zoneCount)) {
                zone = use.zoneIndex;
                return &section;
            }
    if (section.children)
        for (const auto& child : *section.children)
            if (child)
                if (const SectionRecord* found = nozzleOutsideZones(*child, zoneCount, zone))
                    return found;
    return nullptr;
}

// Gives the sections of a pasted branch the numbers of new sections, depth first, and forgets the
// results of the calculation they were copied with.
void renumberBranch(SectionRecord& section, std::int32_t& counter) {
    // The old default name must be built before the number changes. A section 5 named "Участок №5"
    // that becomes 12 is renamed to "Участок №12"; a name the user gave stays.
    const std::string oldName = "Участок №" + std::to_string(section.number);
    section.number = counter;
    // With the counter at 7, a branch of three sections gets 7, 8 and 9 and leaves 10. At the
    // int32 maximum the counter stays there, since adding 1 would overflow.
    counter = counter == std::numeric_limits<std::int32_t>::max() ? counter : counter + 1;
    if (fieldText(section.name) == oldName)
        setFieldText(section.name, "Участок №" + std::to_string(section.number));
    section.nozzlesBelow = 0;
    section.servedZones.reset();
    if (section.fittings)
        for (FitingUse& use : *section.fittings)
            use.characteristic = 0;
    if (section.children)
        for (auto& child : *section.children)
            if (child)
                renumberBranch(*child, counter);
}

// The tree texts of every section of a branch; throws as sectionText does for one that cannot be shown.
void branchTexts(const SectionRecord& section, const std::vector<FitingRecord>& fitingList,
                 const std::vector<ZoneRecord>& zones) {
    // The text itself is dropped; the call serves only to let the exception out before the branch
    // joins the tree.
    sectionText(section, fitingList, zones);
    if (section.children)
        for (const auto& child : *section.children)
            if (child)
                branchTexts(*child, fitingList, zones);
}

} // namespace

bool NetworkTabModel::canCopy() const {
    // The battery has no section, and the collector has a negative number; neither can be copied.
    return m_selected && m_nodes[*m_selected].section && m_nodes[*m_selected].section->number >= 0;
}

void NetworkTabModel::copyClick() {
    if (!canCopy())
        return;
    runHandler(m_host.ui(), [&] {
        // The copy is complete before the clipboard is replaced, so a failure keeps the branch
        // copied earlier.
        std::unique_ptr<SectionRecord> branch = copySection(*m_nodes[*m_selected].section);
        m_host.appState().networkClipboard = std::move(branch);
    });
}

bool NetworkTabModel::canPaste() const {
    return canAddOrDelete() && m_host.appState().networkClipboard && m_selected &&
           m_nodes[*m_selected].section;
}

void NetworkTabModel::pasteClick() {
    if (!canPaste())
        return;
    UserInterface& ui = m_host.ui();
    runHandler(ui, [&] {
        const std::size_t at = *m_selected;
        SectionRecord& parent = *m_nodes[at].section;
        const int depth = m_nodes[at].depth;
        if (!checkAddBelow(parent, depth, ui))
            return;
        const SectionRecord& branch = *m_host.appState().networkClipboard;
        // The branch starts one level below the parent, so its deepest section lies at depth +
        // height: under a parent at 3, a branch of 2 levels reaches 5.
        if (depth + branchHeight(branch) > kMaxSectionDepth) {
            ui.message("Ветвь не может быть вставлена: вложенность участков не может превышать " +
                       std::to_string(kMaxSectionDepth) + " уровней");
            return;
        }
        ObjectEntry& object = m_host.networkObject();
        std::int32_t zone = -1;
        if (const SectionRecord* s = nozzleOutsideZones(branch, object.zones.size(), zone)) {
            // The stored index counts from 0 and the message from 1, so index 2 is shown as zone
            // 3.
            ui.message("Ветвь не может быть вставлена: насадок участка \"" + fieldText(s->name) +
                       "\" подает ГОТВ в зону №" + std::to_string(zone + 1) + ", которой нет в объекте");
            return;
        }
        // A second copy is renumbered, which leaves the clipboard ready for another paste. The
        // counter is a local one as well, so a failure before the section is added uses up no
        // numbers.
        std::unique_ptr<SectionRecord> copy = copySection(branch);
        std::int32_t counter = m_host.sectionCounter();
        renumberBranch(*copy, counter);
        // The texts are made before the tree changes: a text that cannot be made leaves it as it was.
        branchTexts(*copy, m_host.appState().fitingList, object.zones);
        const SectionRecord& pasted = addSection(parent, std::move(copy));
        m_host.sectionCounter() = counter;
        // A whole branch came in, so the tree is rebuilt instead of getting single rows. That
        // clears the selection, and the pasted section is found again by its address.
        showNetwork();
        selectSection(&pasted);
        m_host.networkChanged();
    });
}

// True means that the key belongs to the tree, not that something changed: Delete on the battery
// does nothing and still returns true.
bool NetworkTabModel::treeKey(TreeKey key, NetworkDialogRunner& runner) {
    switch (key) {
    case TreeKey::Insert:
        addClick(runner);
        return true;
    case TreeKey::Enter:
        editClick(runner);
        return true;
    case TreeKey::Delete:
        deleteClick();
        return true;
    case TreeKey::Copy:
        copyClick();
        return true;
    case TreeKey::Paste:
        pasteClick();
        return true;
    }
    return false;
}

} // namespace velkor
