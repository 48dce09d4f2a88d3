// Undo and redo of the object editor: whole pictures of the editor's state, one per step.
#include "editor/EditorHistory.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace velkor {

namespace {

// Byte equality: a NaN equals itself, and a record is the same when it would be stored the same.
template <typename T> bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Zero and negative zero count as different here, since their bytes differ.
bool sameDouble(double a, double b) {
    return sameBytes(a, b);
}

// Declared ahead because sections and their child lists compare each other recursively.
bool sameSections(const std::optional<SectionList>& a, const std::optional<SectionList>& b);

bool sameSection(const SectionRecord& a, const SectionRecord& b) {
    if (a.number != b.number || std::memcmp(a.name, b.name, sizeof a.name) != 0 ||
        !sameDouble(a.length, b.length) || !sameDouble(a.diameter, b.diameter) ||
        !sameDouble(a.heightDiff, b.heightDiff) || a.nozzlesBelow != b.nozzlesBelow)
        return false;
    // An absent fittings list and an empty one are different states.
    if (a.fittings.has_value() != b.fittings.has_value())
        return false;
    if (a.fittings) {
        if (a.fittings->size() != b.fittings->size())
            return false;
        // The empty check keeps memcmp from being handed the null pointer that an empty vector's
        // data() may return.
        if (!a.fittings->empty() &&
            std::memcmp(a.fittings->data(), b.fittings->data(), a.fittings->size() * sizeof(FitingUse)) != 0)
            return false;
    }
    return sameSections(a.children, b.children);
}

bool sameSections(const std::optional<SectionList>& a, const std::optional<SectionList>& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->size() != b->size())
        return false;
    for (std::size_t i = 0; i < a->size(); ++i) {
        const SectionRecord* x = (*a)[i].get();
        const SectionRecord* y = (*b)[i].get();
        // Empty slots must stand at the same positions in both lists; two empty slots match.
        if ((x == nullptr) != (y == nullptr))
            return false;
        if (x && !sameSection(*x, *y))
            return false;
    }
    return true;
}

// Counts the whole tree and skips null entries: a section with two childless children gives 3.
std::size_t countSections(const std::optional<SectionList>& list) {
    std::size_t n = 0;
    if (list)
        for (const auto& s : *list)
            if (s)
                n += 1 + countSections(s->children);
    return n;
}

} // namespace

bool sameNetwork(const BatareyRecord* a, const BatareyRecord* b) {
    // Pictures sharing one network copy end here, without walking the tree; two null networks are
    // equal too.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->rukavIndex == b->rukavIndex && sameSections(a->sections, b->sections);
}

std::size_t sectionCount(const BatareyRecord* network) {
    return network ? countSections(network->sections) : 0;
}

bool EditorSnapshot::sameState(const EditorSnapshot& o) const {
    if (!sameBytes(header, o.header) || zones.size() != o.zones.size() ||
        (!zones.empty() && std::memcmp(zones.data(), o.zones.data(), zones.size() * sizeof(ZoneRecord)) != 0))
        return false;
    // The network comes last because its tree is the costliest to compare, and && stops at the
    // first difference.
    return texts == o.texts && day == o.day && month == o.month && year == o.year &&
           modulePosition == o.modulePosition && upDown == o.upDown && automatic == o.automatic &&
           massButtonVisible == o.massButtonVisible && resultsEnabled == o.resultsEnabled &&
           modified == o.modified && dischargeTimeCurrent == o.dischargeTimeCurrent &&
           nextSectionNumber == o.nextSectionNumber && sameNetwork(network.get(), o.network.get());
}

void EditorHistory::reset(EditorSnapshot present) {
    m_present = std::move(present);
    m_present.box = -1;
    m_behind.clear();
    m_ahead.clear();
    m_extendable = false;
}

bool EditorHistory::record(EditorSnapshot now, int box) {
    if (now.sameState(m_present)) {
        // The redo steps survive, as only the place has moved.
        moveTo(now.tab, now.selected);
        return false;
    }
    now.box = box;
    // Typing "12" into box 3 makes one step: the first key pushes the old picture behind, the
    // second only replaces the present, so one undo removes both. Nothing can be ahead here: the
    // step that set m_extendable cleared m_ahead, and undo and redo reset the flag.
    if (box >= 0 && m_extendable && m_present.box == box) {
        m_present = std::move(now);
        trim();
        return false;
    }
    m_behind.push_back(std::move(m_present));
    m_ahead.clear();
    m_present = std::move(now);
    // A command (box -1) closes the step, so the next key starts a new one.
    m_extendable = box >= 0;
    trim();
    return true;
}

void EditorHistory::moveTo(int tab, std::optional<std::size_t> selected) {
    m_present.tab = tab;
    m_present.selected = selected;
}

const EditorSnapshot* EditorHistory::undo(int& focusBox) {
    if (m_behind.empty())
        return nullptr;
    // Must be read before the move: the box belongs to the step being undone, not to the picture
    // restored.
    focusBox = m_present.box;
    m_ahead.push_back(std::move(m_present));
    m_present = std::move(m_behind.back());
    m_behind.pop_back();
    m_extendable = false;
    // Points at the present picture itself, so the next record, undo or redo changes what the
    // caller sees through it.
    return &m_present;
}

const EditorSnapshot* EditorHistory::redo(int& focusBox) {
    if (m_ahead.empty())
        return nullptr;
    m_behind.push_back(std::move(m_present));
    m_present = std::move(m_ahead.back());
    m_ahead.pop_back();
    // Read after the move, because the redone step's box is stored in the picture it led to.
    focusBox = m_present.box;
    m_extendable = false;
    return &m_present;
}

std::size_t EditorHistory::heldSections() const {
    std::unordered_set<const BatareyRecord*> seen;
    std::size_t held = 0;
    auto add = [&](const EditorSnapshot& s) {
        // Networks are told apart by address: three pictures sharing one copy of 10 000 sections
        // add 10 000, not 30 000.
        if (s.network && seen.insert(s.network.get()).second)
            held += s.networkSections;
    };
    add(m_present);
    for (const EditorSnapshot& s : m_behind)
        add(s);
    for (const EditorSnapshot& s : m_ahead)
        add(s);
    return held;
}

void EditorHistory::trim() {
    if (m_behind.size() > kMaxSteps)
        m_behind.erase(m_behind.begin(), m_behind.end() - static_cast<std::ptrdiff_t>(kMaxSteps));
    // Recounted after each removal, since dropping a picture lowers the sum only when no other
    // picture shares its network. One step stays behind even above the limit, so the latest change
    // can still be undone.
    while (m_behind.size() > 1 && heldSections() > kMaxHeldSections)
        m_behind.erase(m_behind.begin());
}

} // namespace velkor
