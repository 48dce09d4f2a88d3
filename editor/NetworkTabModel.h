#pragma once

#include "core/UserInterface.h"
#include "model/AppState.h"
#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"
#include "network/NetworkValidation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// Captions of the network dialogs.
inline constexpr const char* kSectionCaption = "Участок";
inline constexpr const char* kCollectorCaption = "Коллектор";
inline constexpr const char* kFitingCaption = "Фитинг";
inline constexpr const char* kBatareyCaption = "Батарея";
inline constexpr const char* kDeleteQuestion = "Удалить запись ?";

// How a dialog closed when asked to close ("Выход" or its close box).
enum class DialogClose { StayOpen, Ok, Cancel };

// The fitting dialog ("Фитинг", TAddFiting): one entry of the section dialog's working list.
class FitingDialogModel final {
public:
    // `editedIndex`: the entry of `fitings` being changed, or none for a new entry. Throws VelkorError
    // when the edited entry's fitting type is outside the fitting list.
    FitingDialogModel(std::vector<FitingUse>& fitings, std::optional<std::size_t> editedIndex,
                      const std::vector<ZoneRecord>& zones, const AppState& state, UserInterface& ui);

    const std::vector<std::string>& typeItems() const { return m_typeItems; }
    int typePosition() const { return m_type; }
    void chooseType(int position);
    const std::string& countText() const { return m_count; }
    void setCountText(std::string_view text); // "Кол-во:", at most 50 characters
    const std::vector<std::string>& zoneItems() const { return m_zoneItems; }
    int zonePosition() const { return m_zone; }
    void chooseZone(int position);
    // The lower strip "Зона:" is shown only while the nozzle is the chosen type.
    bool zoneStripVisible() const { return m_type == 0; }

    // "Сохранить": the checks, then the entry takes the dialog's values. For a new entry the result is
    // in newEntry(). False when a check failed (the dialog stays open).
    bool save();
    const FitingUse& newEntry() const { return m_newEntry; }
    // The box to focus after a failed save.
    DialogBox focus() const { return m_focus; }

private:
    std::vector<FitingUse>& m_fitings;
    std::optional<std::size_t> m_edited;
    UserInterface& m_ui;
    std::vector<std::string> m_typeItems;
    std::vector<std::string> m_zoneItems;
    int m_type = 0;
    std::string m_count = "1";
    int m_zone = -1;
    FitingUse m_newEntry{};
    DialogBox m_focus = DialogBox::None;
};

// Runs the network dialogs modally: the Qt program shows them, the tests and the command line script
// them. Each returns true when the dialog closed with OK (its save() passed).
class NetworkDialogRunner {
public:
    virtual ~NetworkDialogRunner() = default;
    virtual bool runFitingDialog(FitingDialogModel& dialog) = 0;
    virtual bool runSectionDialog(class SectionDialogModel& dialog) = 0;
    virtual bool runBatareyDialog(class BatareyDialogModel& dialog) = 0;
};

// The section dialog ("Участок" or "Коллектор", TEdLine) with its working copy of the fitting entries.
class SectionDialogModel final {
public:
    // `edited`: the section being changed, or nullptr for a new section numbered `newNumber`.
    SectionDialogModel(SectionRecord* edited, std::int32_t newNumber, const std::vector<ZoneRecord>& zones,
                       const AppState& state, UserInterface& ui);

    // Fills the boxes and the grid. False (the failure and the opening guard's message shown) when the
    // dialog cannot open; its caller then sees a cancel.
    bool prepare();

    const std::string& caption() const { return m_caption; }
    const std::string& nameText() const { return m_name; }
    // At most 30 characters; a pasted line break or tab becomes a blank, and an edit bringing a character
    // Windows-1251 cannot store is refused with the beep (the caret then goes to caret()).
    void setNameText(std::string_view text);
    const std::string& lengthText() const { return m_length; }
    void setLengthText(std::string_view text); // m, 2 decimals
    const std::string& heightText() const { return m_height; }
    void setHeightText(std::string_view text); // "Разница высот", m, 2 decimals
    const std::string& diameterText() const { return m_diameter; }
    void setDiameterText(std::string_view text); // mm, 3 decimals
    const std::vector<std::string>& diameterItems() const { return m_diameterItems; }
    void chooseDiameter(int position); // a pipe size from the list
    // Where the filter of the last box it changed put the caret, in characters: the window puts
    // the caret there when the box's text came back shorter than typed.
    int caret() const { return m_caret; }

    // The fitting grid: one row per working entry ("Фитинг", "Кол-во"), at least one (empty) row.
    struct GridRow {
        std::string fiting;
        std::string count;
    };
    const std::vector<GridRow>& gridRows() const { return m_rows; }
    int selectedRow() const { return m_selectedRow; }
    void selectRow(int row);
    const std::vector<FitingUse>& workingFitings() const { return m_fitings; }
    bool fitingsChanged() const { return m_fitingsChanged; }

    // The fitting commands; the fitting dialog is run by `runner`.
    void addFitingClick(NetworkDialogRunner& runner);
    void editFitingClick(NetworkDialogRunner& runner); // also a double click on the grid
    void deleteFitingClick();

    // "Сохранить": the checks, then the section takes the dialog's values. False when a check failed.
    bool save();
    // "Выход" or the close box.
    DialogClose close();
    // The box to focus after a failed save.
    DialogBox focus() const { return m_focus; }

    // After a successful save of a new section: the section, to be attached by the caller.
    std::unique_ptr<SectionRecord> takeNewSection() { return std::move(m_newSection); }
    bool prepared() const { return m_prepared; }

private:
    void fillGrid();
    std::string rowFitingName(const FitingUse& use) const;

    SectionRecord* m_edited;
    std::int32_t m_newNumber;
    const std::vector<ZoneRecord>& m_zones;
    const AppState& m_state;
    UserInterface& m_ui;
    std::string m_caption;
    std::string m_name;
    std::string m_length;
    std::string m_height;
    std::string m_diameter;
    std::vector<std::string> m_diameterItems;
    int m_caret = 0;
    std::vector<FitingUse> m_fitings;
    std::vector<GridRow> m_rows;
    int m_selectedRow = 0;
    bool m_fitingsChanged = false;
    bool m_prepared = false;
    DialogBox m_focus = DialogBox::None;
    std::unique_ptr<SectionRecord> m_newSection;
};

// The battery dialog ("Батарея", TEdBatarey).
class BatareyDialogModel final {
public:
    BatareyDialogModel(BatareyRecord& battery, std::string moduleTypeText, std::string moduleCountText,
                       const AppState& state, UserInterface& ui);

    const std::string& moduleTypeText() const { return m_moduleType; }   // read-only "Тип балона:"
    const std::string& moduleCountText() const { return m_moduleCount; } // read-only "Кол-во:"
    const std::vector<std::string>& hoseItems() const { return m_hoseItems; }
    int hosePosition() const { return m_hose; } // -1 = none chosen
    void chooseHose(int position);
    bool save();

private:
    BatareyRecord& m_battery;
    UserInterface& m_ui;
    std::string m_moduleType;
    std::string m_moduleCount;
    std::vector<std::string> m_hoseItems;
    int m_hose = -1;
};

// The keys of the network tree that run a command of the tab.
enum class TreeKey {
    Insert, // "Добавить"
    Enter,  // "Изменить"
    Delete, // "Удалить"
    Copy,   // Ctrl+C, "Копировать ветвь"
    Paste,  // Ctrl+V, "Вставить ветвь"
};

// The context menu of the network tree.
inline constexpr const char* kCopyBranchCaption = "Копировать ветвь";
inline constexpr const char* kPasteBranchCaption = "Вставить ветвь";

// What the network tab needs from the object editor that holds it.
class NetworkHost {
public:
    virtual ~NetworkHost() = default;
    virtual ObjectEntry& networkObject() = 0; // the editor's working copy
    virtual const AppState& appState() const = 0;
    virtual UserInterface& ui() = 0;
    virtual std::int32_t& sectionCounter() = 0;      // nextSectionNumber
    virtual std::string moduleTypeText() const = 0;  // the module type box's text
    virtual std::string moduleCountText() const = 0; // the module count box's text
    // After every successful network command: hydraulic results not done, the modified mark set.
    virtual void networkChanged() = 0;
    // The user chose another node (select()).
    virtual void selectionChanged() {}
    // The object is only looked at (its list is open only for reading): no section is added, deleted
    // or pasted, as nothing of it can be saved.
    virtual bool networkReadOnly() const { return false; }
};

// The network part of the tab "Участки": the tree of the working copy's network and its three buttons.
class NetworkTabModel final {
public:
    explicit NetworkTabModel(NetworkHost& host);

    // One node of the tree, depth first: the battery (section == nullptr, depth 0), then its sections.
    struct Node {
        SectionRecord* section = nullptr;
        int depth = 0;
        std::string text;
    };
    const std::vector<Node>& nodes() const { return m_nodes; }

    // Refills the tree from the working copy's network (nothing without a network).
    void showNetwork();
    // The battery node's text anew: the module type and count boxes it shows have changed.
    void refreshBatteryText();

    // Selection: a node position in nodes(), or none.
    std::optional<std::size_t> selected() const { return m_selected; }
    void select(std::optional<std::size_t> node);
    void selectSection(const SectionRecord* section);

    // "Добавить", "Изменить", "Удалить". Adding and deleting are refused (nothing happens) when the
    // object is only looked at; "Изменить" opens the dialogs to show a section's fittings all the same.
    bool canAddOrDelete() const { return !m_host.networkReadOnly(); }
    void addClick(NetworkDialogRunner& runner);
    void editClick(NetworkDialogRunner& runner);
    void deleteClick();

    // "Копировать ветвь": the selected section with everything below it goes to the network clipboard of
    // the shared state (a deep copy: later edits of either side never reach the other). The battery and
    // the collector are no branch: nothing happens for them.
    bool canCopy() const;
    void copyClick();
    // "Вставить ветвь": a copy of the clipboard's branch becomes a continuation of the selected section,
    // under the rules of "Добавить" (checkAddBelow, and the nesting limit over the whole branch); every
    // nozzle of the branch must discharge into a zone of this object. The sections get new numbers, depth
    // first, as if added one by one; a section still named by its old number ("Участок №7") is renamed
    // by its new one. The pasted branch is selected.
    bool canPaste() const;
    void pasteClick();
    // A key pressed in the tree: runs its command and returns true, false for a key that is none.
    bool treeKey(TreeKey key, NetworkDialogRunner& runner);

private:
    void appendNodes(const std::optional<SectionList>& list, int depth);
    std::string textOf(const Node& node) const;
    std::size_t subtreeEnd(std::size_t node) const;
    SectionRecord* parentOf(std::size_t node) const;

    NetworkHost& m_host;
    std::vector<Node> m_nodes;
    std::optional<std::size_t> m_selected;
};

} // namespace velkor
