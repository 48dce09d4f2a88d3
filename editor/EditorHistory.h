// Undo and redo of the object editor: whole pictures of the editor's state, one per step.
#pragma once

#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"
#include "network/DesignChecks.h"
#include "network/VentArea.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// The editor's state at one moment: the working copy and every box, list and mark the user sees.
// The network is kept as a copy that never changes; pictures in a row whose networks are alike share
// one copy, so that a run of box edits on a big network holds the network once.
struct EditorSnapshot {
    ObjectRecord header{};
    std::vector<ZoneRecord> zones;
    std::shared_ptr<const BatareyRecord> network; // none until the first mass calculation
    std::size_t networkSections = 0;              // sections in `network`: what the copy costs
    std::vector<std::string> texts;               // every box, in EditorBox order
    int day = 1, month = 1, year = 2000;          // the contract date
    int modulePosition = -1;
    int upDown = 0;
    bool automatic = true;
    bool massButtonVisible = true;
    bool resultsEnabled = false;
    bool modified = false;
    bool dischargeTimeCurrent = false;
    std::int32_t nextSectionNumber = 1;
    // What the last successful hydraulic calculation left beside the working copy: its design warnings,
    // why the results are stale, its module count and the relief opening's figures.
    std::vector<DesignWarning> warnings;
    std::string staleReason;
    std::int32_t doneModuleCount = 0;
    std::optional<VentFigures> vent;
    // Where the user was, restored with the picture but no change of its own: the tab and the node.
    int tab = 0;
    std::optional<std::size_t> selected;
    // The box whose typing made this picture (-1: a command): the next keys in the same box extend the
    // step instead of making a new one, and undoing the step focuses that box.
    int box = -1;

    // The same working copy and boxes (the tab, the node and `box` aside).
    bool sameState(const EditorSnapshot& other) const;
};

// Deep equality of two networks as stored: hose, sections, their fields, fittings and continuations
// (the run-time lists of served zones aside).
bool sameNetwork(const BatareyRecord* a, const BatareyRecord* b);
// The sections of a network.
std::size_t sectionCount(const BatareyRecord* network);

// The steps behind and ahead of the present picture.
class EditorHistory final {
public:
    // At most this many steps are kept behind; the oldest go first.
    static constexpr std::size_t kMaxSteps = 100;
    // The network copies the steps may hold together, in sections (a section with its lists takes
    // about 225 bytes: some 45 MB, twenty steps of a 10 000-section network); beyond it the oldest steps
    // go, the last one always stays.
    static constexpr std::size_t kMaxHeldSections = 200000;

    // Forgets every step; `present` is the state now.
    void reset(EditorSnapshot present);
    // The state after a command or an edit: a new step when it differs from the present one (the steps
    // ahead are dropped), the present extended when `box` typed again into the box of the last step,
    // or only the present's place (tab, node) when nothing changed. True when there is a new step.
    bool record(EditorSnapshot now, int box);
    // The tab or the node changed: kept with the present picture.
    void moveTo(int tab, std::optional<std::size_t> selected);

    bool canUndo() const { return !m_behind.empty(); }
    bool canRedo() const { return !m_ahead.empty(); }
    // The picture to restore, or nothing; the present becomes the step ahead (behind for redo).
    // `focusBox` receives the box of the step undone or redone (-1 for a command).
    const EditorSnapshot* undo(int& focusBox);
    const EditorSnapshot* redo(int& focusBox);

    const EditorSnapshot& present() const { return m_present; }
    std::size_t stepsBehind() const { return m_behind.size(); }
    std::size_t stepsAhead() const { return m_ahead.size(); }
    // The sections held in network copies by all pictures together.
    std::size_t heldSections() const;

private:
    void trim();

    EditorSnapshot m_present;
    std::vector<EditorSnapshot> m_behind; // oldest first
    std::vector<EditorSnapshot> m_ahead;  // the next redo last
    bool m_extendable = false;            // the last step may take more keys of its box
};

} // namespace velkor
