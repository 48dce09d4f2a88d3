#pragma once

#include "core/UserInterface.h"
#include "editor/EditorHistory.h"
#include "editor/NetworkTabModel.h"
#include "model/AppState.h"
#include "model/ObjectRecords.h"
#include "network/DesignChecks.h"
#include "network/VentArea.h"
#include "objects/MassCalc.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The text boxes of the object editor ("Объект", TForm3).
enum class EditorBox {
    ContractNo,    // "№ договора:", at most 15 characters
    Customer,      // "Заказчик:", at most 100
    ObjectName,    // "Наименование объекта:", at most 50
    ObjectAddress, // "Адрес объекта:", at most 100
    Tmin,          // "Tmin:", integer
    T0,            // "T0:", integer
    Altitude,      // "Высота над уровнем моря:", integer, m
    PipeVolume,    // "Объем трубопровода:", m3, 5 decimals
    Concentration, // "Нормативная массовая огнетушащая концентрация :", kg/m3, at most 6 characters
    ZoneName,      // panel "Параметры зоны": "Наименование:", at most 50
    ZoneLength,    // "Длина:", m, at most 6 characters
    ZoneWidth,     // "Ширина:"
    ZoneHeight,    // "Высота:"
    ZoneNozzleCount, // "Кол-во насадков:", digits only
    TotalMass,       // result "Общая масса ГОТВ:", read-only
    ModuleCount, // result "Количество модулей:", read-only, changed by its up-down (0..100)
    FillRatio,   // result "Коэффициент заполнения:", read-only
    PipeResidue, // result "Остаток ГОТВ в трубопроводе:", read-only
    DischargeTime, // tab "Участки": "Нормативное время выпуска ГОТВ:", at most 7 characters, 3 decimals
};
inline constexpr int kEditorBoxCount = static_cast<int>(EditorBox::DischargeTime) + 1;

// The most characters a box takes (0 = no limit), and whether the user can type into it.
std::size_t editorBoxMaxLength(EditorBox box);
bool editorBoxReadOnly(EditorBox box);
// Whether typing `text` into the box leaves it as typed: within the box's length and nothing of it
// removed by the box's filter.
bool editorBoxKeepsText(EditorBox box, std::string_view text);

// The tabs of the editor.
enum class EditorTab { Contract, Object, Sections };

// A calendar date as the date picker holds it.
struct CalendarDate {
    int day = 1;
    int month = 1;
    int year = 2000;
    bool operator==(const CalendarDate&) const = default;
};

// Reads a stored "dd.mm.yyyy" (day.month.year, one or two digits for day and month); nothing when the
// text is not a valid date.
std::optional<CalendarDate> parseContractDate(std::string_view text);
// "dd.mm.yyyy".
std::string contractDateText(const CalendarDate& date);
// Today's local date.
CalendarDate todaysDate();

// The texts of the zone grid's one data row.
struct ZoneGridRow {
    std::string zone;          // "Зона"
    std::string group;         // "Группа", empty for 0
    std::string nozzleArea;    // "Площадь 1 насадка", m2
    std::string nozzleCount;   // "Кол-во насадков"
    std::string dischargeTime; // "Время выпуска", s
    bool operator==(const ZoneGridRow&) const = default;
};
// `dischargeTimeCurrent`: the zone's discharge time was computed for the area it now has; otherwise the
// cell "Время выпуска" stays empty, so that the row never pairs figures of different runs.
ZoneGridRow zoneGridRow(const ZoneRecord& zone, bool dischargeTimeCurrent = true);
// A number of the zone grid: plain decimals as far as numberText writes them plainly, its exponent form
// for the magnitudes it writes so (1E15 and more), so that no cell grows to 19 digits.
std::string zoneGridNumber(double x);

// The boxes of the zone parameters dialog that a failed save can ask to focus.
enum class ZoneParamsBox { Count, Area, PressureLimit, OpenArea };

// The zone parameters dialog ("Параметры зоны", TForm10) for one zone of the working copy.
class ZoneParamsDialogModel final {
public:
    // `zoneIndex` is the zone of the selected grid row; `accessLevel` decides whether the area can be
    // changed. Throws VelkorError when the zone's group cannot be shown in the group list.
    ZoneParamsDialogModel(std::vector<ZoneRecord>& zones, std::size_t zoneIndex, int accessLevel,
                          UserInterface& ui);

    // "Группа 1" ... "Группа k+1", k the largest group among the zones.
    const std::vector<std::string>& groupItems() const { return m_groupItems; }
    int groupPosition() const { return m_groupPosition; } // -1 = nothing selected
    void chooseGroup(int position);

    const std::string& countText() const { return m_countText; }
    void setCountText(std::string_view text); // digits only, silently
    const std::string& areaText() const { return m_areaText; }
    void setAreaText(std::string_view text); // 6 decimals, with the decimal message
    bool areaEnabled() const { return m_areaEnabled; }
    // The inputs of the pressure-relief opening: "Допустимое избыточное давление, Па:" (1 decimal) and
    // "Площадь открытых проемов, кв.м:" (4 decimals), each with the decimal message; "0" = not given.
    const std::string& pressureLimitText() const { return m_pressureLimitText; }
    void setPressureLimitText(std::string_view text);
    const std::string& openAreaText() const { return m_openAreaText; }
    void setOpenAreaText(std::string_view text);

    // "Сохранить": true when the zone took the values and the dialog closes; otherwise the message has
    // been shown and the dialog stays open.
    bool save();
    // After a failed save: the box to focus.
    ZoneParamsBox focusedBox() const { return m_focus; }

private:
    std::vector<ZoneRecord>& m_zones;
    std::size_t m_zoneIndex;
    UserInterface& m_ui;
    std::vector<std::string> m_groupItems;
    int m_groupPosition = -1;
    std::string m_countText;
    std::string m_areaText;
    std::string m_pressureLimitText;
    std::string m_openAreaText;
    std::string m_shownCountText; // the texts as opened: confirming them unchanged keeps the values
    std::string m_shownAreaText;
    std::string m_shownPressureLimitText;
    std::string m_shownOpenAreaText;
    bool m_areaEnabled = false;
    ZoneParamsBox m_focus = ZoneParamsBox::Count;
};

// Largest group number the zone parameters dialog offers; a stored group beyond it is refused.
inline constexpr std::int32_t kMaxZoneGroup = 10000;

// The object editor's model: the working copy of one object and the texts and states of every box the
// calculations read or set. The Qt editor forwards every edit here and shows the model's texts after it;
// velkor-cli drives it the same way. Messages and questions go through the UserInterface.
class ObjectEditorModel final : private NetworkHost {
public:
    ObjectEditorModel(const AppState& state, UserInterface& ui);
    ~ObjectEditorModel() override;

    // Opening on an existing object (copied; the source is never changed) or on a new one (nullptr).
    // Returns the ready mark; a failure has been shown by the error convention.
    bool open(const ObjectEntry* source, const CalendarDate& today = todaysDate());
    // The opening guard: false, with "Ошибка открытия формы "Объект" !", when the editor is not ready.
    bool openingGuard();
    // Opened from a list that is open only for reading: the object is shown and calculated, but
    // "Сохранить" is not offered, gives no result, and closing never asks.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }

    // --- Boxes ---------------------------------------------------------------------------------------
    const std::string& text(EditorBox box) const { return m_texts[index(box)]; }
    // As the user types: cut to the box's length, filtered, then the box's change reaction. Read-only
    // boxes take nothing.
    void setText(EditorBox box, std::string_view text);
    int caret(EditorBox box) const { return m_carets[index(box)]; }

    // A box of the tab "Договор" as "Сохранить" stores it: without surrounding blanks, cut to its field.
    std::string storedText(EditorBox box) const;

    const CalendarDate& contractDate() const { return m_date; }
    void setContractDate(const CalendarDate& date);

    // "ГОТВ:" (disabled; always the third agent) and "Тип модуля:".
    std::vector<std::string> agentItems() const;
    int agentPosition() const { return m_agentPosition; }
    const std::vector<std::string>& moduleItems() const { return m_moduleItems; }
    int modulePosition() const { return m_modulePosition; }
    std::string moduleText() const; // the module box's text, empty when nothing is chosen
    void chooseModule(int position);

    // The module count up-down (0..100): its value is the working copy's moduleCount.
    int moduleCountPosition() const { return m_upDown; }
    void setModuleCountPosition(int position); // as its arrows would, clamped to 0..100
    void moduleCountUp();
    void moduleCountDown();

    // "Режим автоматического расчета".
    bool automaticMode() const { return m_automatic; }
    void setAutomaticMode(bool on);

    // --- States --------------------------------------------------------------------------------------
    bool massCalcButtonVisible() const { return m_massButtonVisible; } // "Расчет" over the results
    bool resultsEnabled() const { return m_resultsEnabled; }
    bool sectionsTabVisible() const { return m_resultsEnabled; } // tab "Участки"
    // "Спецификация" of the tab "Участки": only while the hydraulic results are current.
    bool partsListEnabled() const { return m_work && m_work->header.hydraulicsDone != 0; }
    EditorTab currentTab() const { return m_tab; }
    void setCurrentTab(EditorTab tab);
    // The box a failed command asks to focus; every command that checks starts without one.
    std::optional<EditorBox> focusedBox() const { return m_focus; }
    bool ready() const { return m_ready; }
    bool modified() const { return m_modified; }
    bool loading() const { return m_loading; }
    int nextSectionNumber() const { return m_nextSectionNumber; }
    const ZoneGridRow& zoneGridRow() const { return m_gridRow; }

    const ObjectEntry& workingCopy() const { return *m_work; }
    ObjectEntry& workingCopy() { return *m_work; }
    NetworkTabModel& networkTab() { return m_network; }
    const NetworkTabModel& networkTab() const { return m_network; }
    // The reference books and the access level the editor works with.
    const AppState& state() const { return m_state; }

    // --- Commands ------------------------------------------------------------------------------------
    // "Расчет" on the tab "Объект": the agent mass calculation. Nothing while the results are valid
    // (the button is hidden). Returns true when the results became valid.
    bool calculateMass();
    // "Расчет" on the tab "Участки": the hydraulic calculation. Returns its HydraulicsResult, or nothing
    // when it stopped before the fit (a check failed) or the tab is hidden.
    std::optional<int> calculateHydraulics();
    // The first message the last hydraulic calculation showed (a failed check names its section there),
    // empty when it showed none.
    const std::string& hydraulicsMessage() const { return m_hydraulicsMessage; }
    // The design checks of the last successful hydraulic calculation (shown after it in one message);
    // empty after a failed run and after any change that makes the results stale.
    const std::vector<DesignWarning>& designWarnings() const { return m_warnings; }
    // Why the hydraulic results the reports would print are not current, as the question before a print
    // names it: no run yet, a failed last run, or what changed since the last successful one (the
    // network, the zone, the normative time, the mass inputs, the module count); empty when current.
    std::string hydraulicsStaleReason() const;
    // Double click on the zone grid: the zone parameters dialog, run by `dialog` (true = confirmed).
    void zoneGridDoubleClick(const std::function<bool(ZoneParamsDialogModel&)>& dialog);
    // "Сохранить": the checks, then the working copy becomes the result. False when a check failed
    // (its message shown, its tab and box focused, the editor stays open).
    bool save();
    // "Выход" or the close box. True when the editor closes (with a result when the question's Yes saved).
    bool close();
    // The result after a successful save; the caller takes it over.
    std::unique_ptr<ObjectEntry> takeResult();
    bool hasResult() const { return m_confirmed; }

    // The validity switches of the results.
    void setMassValid(bool valid, bool force);
    void setHydraulicsDone(bool done);

    // The pressure-relief opening of zone 0, computed after the last hydraulic calculation when it
    // succeeded and the zone's Pпр is given; nothing once the results are stale. Kept for the run only.
    std::optional<VentFigures> ventFigures() const;
    // The lines beside the zone grid: the zone's two inputs, and "Площадь проема сброса давления, кв.м:"
    // with F, "не требуется" or "не задано допустимое давление" (nothing after the colon while no figures
    // are current). Both empty without a zone.
    std::string ventInputsText() const;
    std::string ventResultText() const;
    // --- Undo and redo -------------------------------------------------------------------------------
    // Every change of the working copy is a step: the typing in one box (until another box or command),
    // a choice, a network command, the zone dialog, a calculation. Undo puts the editor back as it was
    // before the step (boxes, working copy, network, results, modified mark), on the tab it was on; the
    // box typed into is asked to be focused (focusedBox). False when there is nothing to undo or redo.
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    bool undo();
    bool redo();
    const EditorHistory& history() const { return m_history; }

private:
    static int index(EditorBox box) { return static_cast<int>(box); }

    // NetworkHost
    ObjectEntry& networkObject() override { return *m_work; }
    const AppState& appState() const override { return m_state; }
    UserInterface& ui() override { return m_ui; }
    int& sectionCounter() override { return m_nextSectionNumber; }
    std::string moduleTypeText() const override { return moduleText(); }
    std::string moduleCountText() const override { return text(EditorBox::ModuleCount); }
    void networkChanged() override;
    void selectionChanged() override;
    bool networkReadOnly() const override { return m_readOnly; }

    // Sets a box's text as a change event would: filter, then the reaction; nothing when it is unchanged.
    void assign(EditorBox box, std::string text);
    void react(EditorBox box);
    void agentChanged();
    void fillModuleBox(int agentIndex);
    void recalcNozzleArea();
    void recalcFillRatio();
    void showModuleCount(int position);
    void redrawZoneRow();
    void fail(EditorTab tab, EditorBox box, const char* message);
    const BalonRecord& selectedModule() const;
    const GotvRecord& agent() const;
    bool runOpening(const ObjectEntry* source, const CalendarDate& today);
    // Tells, when an object opens, what it keeps of each book this copy could not read.
    void tellUnreadBooks(const ObjectEntry& source);
    bool runSave();
    // The number boxes that must not hold a negative value, in their order on the tab: false, with the
    // message naming the box, its tab switched to and the box focused, for the first that does.
    bool checkNotNegative(const std::vector<EditorBox>& boxes);
    // The zone's area changed without a run: the discharge time shown no longer belongs to it.
    void areaChangedWithoutRun();
    // An input of the hydraulic calculation changed: the results become stale, `what` says what changed.
    void resultsChanged(const char* what);
    static constexpr const char* kNoHydraulicsRun = "гидравлический расчет не выполнен";
    // The editor's state as a picture for the history (its network shared with the present picture when
    // alike), and back.
    EditorSnapshot capture() const;
    void restore(const EditorSnapshot& snapshot);
    // After a command or an edit (`box` >= 0 for typing into that box): a step when something changed.
    void recordStep(int box = -1);

    const AppState& m_state;
    UserInterface& m_ui;
    std::unique_ptr<ObjectEntry> m_work;
    bool m_readOnly = false;
    bool m_confirmed = false; // "Сохранить" passed: the working copy is the editor's result
    std::array<std::string, kEditorBoxCount> m_texts;
    std::array<int, kEditorBoxCount> m_carets{};
    CalendarDate m_date;
    int m_agentPosition = -1;
    std::vector<std::string> m_moduleItems;
    int m_modulePosition = -1;
    // The object's stored module type while the module (or agent) book could not be read: the box then
    // offers nothing, and a save writes the stored index back unchanged.
    std::optional<std::int32_t> m_keptModuleIndex;
    int m_upDown = 0;
    bool m_automatic = true;
    bool m_massButtonVisible = true;
    bool m_resultsEnabled = false;
    EditorTab m_tab = EditorTab::Contract;
    std::optional<EditorBox> m_focus;
    bool m_ready = false;
    bool m_modified = false;
    bool m_loading = false;
    int m_nextSectionNumber = 1;
    ZoneGridRow m_gridRow;
    bool m_dischargeTimeCurrent = false; // zone 0's discharge time belongs to its present area
    std::string m_hydraulicsMessage;
    std::optional<VentFigures> m_vent; // of the last successful hydraulic calculation
    std::vector<DesignWarning> m_warnings;
    std::string m_staleReason = kNoHydraulicsRun; // see hydraulicsStaleReason; empty after a success
    std::int32_t m_doneModuleCount = 0;           // the module count of the last successful run
    NetworkTabModel m_network;
    EditorHistory m_history;
};

// The editor's caption, as the opening guard names it.
inline constexpr const char* kEditorCaption = "Объект";
// What the caption of a window open only for reading ends in.
inline constexpr const char* kReadOnlyCaption = " — только чтение";

} // namespace velkor
