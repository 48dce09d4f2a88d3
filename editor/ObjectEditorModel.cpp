/*
 * Holds the state and rules of the object editor apart from any window: box texts, a working copy
 * of the object, and marks telling whether its results still belong to its inputs. An edit goes
 * from setText through assign, which filters it, to react, which discards or recomputes what
 * depends on it; recordStep then stores a snapshot for undo. The mass calculation has to succeed
 * before the module count can be set, and a changed input withdraws its results. The hydraulic run
 * works on the same working copy and leaves a stale reason, warnings and vent figures beside it.
 * Texts and records are kept separately, so box texts enter the header at a calculation or in
 * runSave, and takeResult hands the object over only after a successful save.
 */
#include "editor/ObjectEditorModel.h"

#include "core/BoxText.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/ListIndex.h"
#include "editor/FreeText.h"
#include "editor/OpeningGuard.h"
#include "model/NetworkTree.h"
#include "network/Hydraulics.h"
#include "network/NetworkNodes.h"
#include "network/VentArea.h"
#include "refdata/RefBooks.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace velkor {

namespace {

// The index of the agent every object uses: the third record of the agent book.
constexpr std::int32_t kObjectAgentIndex = 2;

// Decimals admitted by the number boxes.
constexpr int kDimensionDecimals = 5;     // pipeline volume, concentration, zone dimensions
constexpr int kTimeDecimals = 3;          // normative discharge time
constexpr int kAreaDecimals = 6;          // area of one nozzle
constexpr int kPressureLimitDecimals = 1; // largest overpressure of the room, Pa
constexpr int kOpenAreaDecimals = 4;      // area of the openings open during the discharge, m2

std::string integerText(long long value) {
    return std::to_string(value);
}

// NaN and either infinity become 0. Saving and the zone dialog pass numbers read from boxes
// through here, so that no non-finite value ends up in the stored records.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// What a box admits and how it reacts.
struct BoxRule {
    // Counted in characters, not bytes: it is compared with charCount and applied with firstChars,
    // which matters for Cyrillic text.
    std::size_t maxLength; // 0 = no limit
    enum class Filter { None, Chars, Decimal } filter;
    const char* allowed; // Chars: the admitted characters
    int decimals;        // Decimal: digits after the point
    const char* message; // shown (with a beep) at the first removal; nullptr = silent
    // Stops setText only. assign still writes such a box, and that is how the calculations show
    // their results in it.
    bool readOnly;
};

// The table is indexed by the numeric value of the box, so its rows must stand in the order of
// EditorBox. A box added without a row would get a zeroed rule at the end of the table: no limit,
// no filter, not read-only.
const BoxRule& ruleOf(EditorBox box) {
    using F = BoxRule::Filter;
    static const BoxRule rules[kEditorBoxCount] = {
        {15, F::None, nullptr, 0, nullptr, false},                            // ContractNo
        {100, F::None, nullptr, 0, nullptr, false},                           // Customer
        {50, F::None, nullptr, 0, nullptr, false},                            // ObjectName
        {100, F::None, nullptr, 0, nullptr, false},                           // ObjectAddress
        {0, F::Chars, kSignedDigits, 0, kIntegerMessage, false},              // Tmin
        {0, F::Chars, kSignedDigits, 0, kIntegerMessage, false},              // T0
        {0, F::Chars, kSignedDigits, 0, kIntegerMessage, false},              // Altitude
        {0, F::Decimal, nullptr, kDimensionDecimals, kDecimalMessage, false}, // PipeVolume
        {6, F::Decimal, nullptr, kDimensionDecimals, kDecimalMessage, false}, // Concentration
        {50, F::None, nullptr, 0, nullptr, false},                            // ZoneName
        {6, F::Decimal, nullptr, kDimensionDecimals, kDecimalMessage, false}, // ZoneLength
        {6, F::Decimal, nullptr, kDimensionDecimals, kDecimalMessage, false}, // ZoneWidth
        {6, F::Decimal, nullptr, kDimensionDecimals, kDecimalMessage, false}, // ZoneHeight
        {0, F::Chars, kDigits, 0, nullptr, false},                            // ZoneNozzleCount
        {0, F::None, nullptr, 0, nullptr, true},                              // TotalMass
        {0, F::None, nullptr, 0, nullptr, true},                              // ModuleCount
        {0, F::None, nullptr, 0, nullptr, true},                              // FillRatio
        {0, F::None, nullptr, 0, nullptr, true},                              // PipeResidue
        {7, F::Decimal, nullptr, kTimeDecimals, kDecimalMessage, false},      // DischargeTime
    };
    return rules[static_cast<int>(box)];
}

// The message for a negative value in a number box the calculations read; a zero keeps its meaning
// (no agent in the pipes, no concentration; a zone size of 0 is refused as not set).
const char* negativeMessage(EditorBox box) {
    switch (box) {
    case EditorBox::PipeVolume:
        return "Объем трубопровода не может быть отрицательным!";
    case EditorBox::Concentration:
        return "Нормативная массовая огнетушащая концентрация не может быть отрицательной!";
    case EditorBox::ZoneLength:
        return "Длина помещения не может быть отрицательной!";
    case EditorBox::ZoneWidth:
        return "Ширина помещения не может быть отрицательной!";
    case EditorBox::ZoneHeight:
        return "Высота помещения не может быть отрицательной!";
    case EditorBox::DischargeTime:
        return "Нормативное время выпуска ГОТВ не может быть отрицательным!";
    // The cases above cover the boxes that checkNotNegative is called with. A further box handed
    // to that check needs its own text here, or the user gets an empty message.
    default:
        return "";
    }
}

// Gregorian rule: 2024 is a leap year, 1900 is not because it divides by 100, and 2000 is because
// it divides by 400.
bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table directly. parseContractDate tests that range
// before it calls this.
int daysInMonth(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// A run of decimal digits at `pos` (at most `maxDigits`), or nothing.
std::optional<int> readNumberPart(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
    // On return pos stands behind the digits taken. The digit limit keeps the value far from
    // overflowing an int, and surplus digits stay unread: "123" with a limit of 2 gives 12 and
    // leaves pos on the 3, where the caller's test for a point then fails.
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return value;
}

} // namespace

std::size_t editorBoxMaxLength(EditorBox box) {
    return ruleOf(box).maxLength;
}

bool editorBoxReadOnly(EditorBox box) {
    return ruleOf(box).readOnly;
}

// Tells whether the box would hold the text exactly as given, using the same rules as assign but
// changing nothing and showing no message. A read-only box answers false whatever the text is.
bool editorBoxKeepsText(EditorBox box, std::string_view text) {
    const BoxRule& rule = ruleOf(box);
    if (rule.readOnly || (rule.maxLength != 0 && charCount(text) > rule.maxLength))
        return false;
    switch (rule.filter) {
    case BoxRule::Filter::Chars:
        return !filterChars(text, rule.allowed).changed;
    case BoxRule::Filter::Decimal:
        return !filterDecimal(text, rule.decimals).changed;
    case BoxRule::Filter::None:
        break;
    }
    // A box without a filter still goes through the free text rules, here as if the text were
    // entered into an empty box. A refusal or a cleaned-up result both mean that the text would
    // not be kept.
    const FreeTextEdit kept = freeTextEdit({}, text);
    return !kept.refused && kept.text == text;
}

// --- Dates -------------------------------------------------------------------------------------------

std::optional<CalendarDate> parseContractDate(std::string_view text) {
    // Reads day, month and year separated by points; day and month may have one or two digits and
    // the year one to four. "5.3.2024" gives 5, 3, 2024. A short year is taken literally, so
    // "05.03.24" means the year 24.
    const std::string trimmed = trimBlanks(text);
    std::string_view t = trimmed;
    std::size_t pos = 0;
    const auto day = readNumberPart(t, pos, 2);
    if (!day || pos >= t.size() || t[pos] != '.')
        return std::nullopt;
    ++pos;
    const auto month = readNumberPart(t, pos, 2);
    if (!month || pos >= t.size() || t[pos] != '.')
        return std::nullopt;
    ++pos;
    const auto year = readNumberPart(t, pos, 4);
    // The whole text must be used up: "01.02.20245" reads 2024 as the year and is refused for the
    // 5 left over.
    if (!year || pos != t.size())
        return std::nullopt;
    // The month is tested before daysInMonth is reached, since the short-circuit is what keeps its
    // table index in range. 29.02.2023 is refused here, 29.02.2024 passes.
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*month, *year))
        return std::nullopt;
    return CalendarDate{*day, *month, *year};
}

// Pads with zeros, so 5, 3, 2024 becomes "05.03.2024", which parseContractDate reads back to the
// same date. The buffer has room for these ten characters and the terminator.
std::string contractDateText(const CalendarDate& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", date.day, date.month, date.year);
    return buffer;
}

CalendarDate todaysDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts months from 0 and years from 1900: tm_mon 2 with tm_year 124 is March
    // 2024.
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// --- Zone grid ---------------------------------------------------------------------------------------

std::string zoneGridNumber(double x) {
    std::string text = numberText(x);
    // numberText's exponent form below 0.0001 is not needed: the grid's areas have 6 decimals at most.
    if (text.find('E') != std::string::npos && std::fabs(x) >= 1)
        return text;
    // Magnitudes below 1 end here whatever form numberText chose, so an area such as 0.000012 is
    // written by pointText. Only larger values keep an exponent.
    return pointText(x);
}

ZoneGridRow zoneGridRow(const ZoneRecord& zone, bool dischargeTimeCurrent) {
    ZoneGridRow row;
    row.zone = fieldText(zone.name);
    row.group = zone.group == 0 ? std::string() : integerText(zone.group);
    // The zone stores the total area of its nozzles while the grid shows the area of one: a total
    // of 0.0012 with 4 nozzles is shown as 0.0003. A count of 0 is caught before the division.
    const double perNozzle = zone.nozzleCount == 0 ? 0.0 : zone.nozzleArea / zone.nozzleCount;
    row.nozzleArea = zoneGridNumber(std::isfinite(perNozzle) ? roundHalf(perNozzle, kAreaDecimals) : 0.0);
    row.nozzleCount = integerText(zone.nozzleCount);
    // Otherwise the cell stays empty, because the stored time was computed for an area or nozzle
    // count the zone no longer has.
    if (dischargeTimeCurrent)
        row.dischargeTime =
            numberText(std::isfinite(zone.dischargeTime) ? roundHalf(zone.dischargeTime, 1) : 0.0);
    return row;
}

// --- Zone parameters dialog --------------------------------------------------------------------------

ZoneParamsDialogModel::ZoneParamsDialogModel(std::vector<ZoneRecord>& zones, std::size_t zoneIndex,
                                             int accessLevel, UserInterface& ui)
    : m_zones(zones), m_zoneIndex(zoneIndex), m_ui(ui) {
    const ZoneRecord& zone = itemAt(zones, static_cast<std::int64_t>(zoneIndex), kZoneListName);
    std::int32_t largest = 0;
    for (const ZoneRecord& z : zones)
        largest = std::max(largest, z.group);
    // The group list offers every group in use and one more; the zone's group is a position in it.
    if (zone.group < 0 || largest > kMaxZoneGroup)
        throw VelkorError(listIndexMessage(
            "список групп", static_cast<std::int64_t>(zone.group < 0 ? zone.group : largest) - 1));
    // The list has no gaps, so that position and group number always differ by one. With groups 1
    // and 3 in use the largest is 3 and the items run from 1 to 4, group 2 included.
    for (std::int32_t g = 1; g <= largest + 1; ++g)
        m_groupItems.push_back("Группа " + integerText(g));
    // A zone without a group has number 0 and gets position -1, nothing chosen. save adds the 1
    // back, which turns -1 into 0 again.
    m_groupPosition = zone.group - 1;
    m_countText = filterChars(integerText(zone.nozzleCount), kDigits).text;
    const double perNozzle = zone.nozzleCount == 0 ? 0.0 : zone.nozzleArea / zone.nozzleCount;
    m_areaText = decimalBoxText(perNozzle, kAreaDecimals);
    m_pressureLimitText = decimalBoxText(zone.pressureLimit, kPressureLimitDecimals);
    m_openAreaText = decimalBoxText(zone.openArea, kOpenAreaDecimals);
    // Remembers the texts as first shown, after rounding and filtering. save compares texts and
    // not numbers, so a box edited and then put back to the same text counts as unchanged.
    m_shownCountText = m_countText;
    m_shownAreaText = m_areaText;
    m_shownPressureLimitText = m_pressureLimitText;
    m_shownOpenAreaText = m_openAreaText;
    // Below the administrator level the area is display only: setAreaText ignores input, and save
    // does not refuse a negative area the user has no means to correct.
    m_areaEnabled = accessLevel == kAccessAdmin;
}

// Position -1 is accepted and means no group. Any other position outside the list is ignored and
// the present choice stays.
void ZoneParamsDialogModel::chooseGroup(int position) {
    if (position >= -1 && position < static_cast<int>(m_groupItems.size()))
        m_groupPosition = position;
}

void ZoneParamsDialogModel::setCountText(std::string_view text) {
    m_countText = filterChars(text, kDigits).text;
}

void ZoneParamsDialogModel::setAreaText(std::string_view text) {
    if (!m_areaEnabled)
        return;
    const FilterResult r = filterDecimal(text, kAreaDecimals);
    if (r.warn) {
        m_ui.beep();
        m_ui.message(kDecimalMessage);
    }
    m_areaText = r.text;
}

namespace {

// The decimal boxes of the zone dialog: the filter with the decimal message and its beep.
std::string filteredDecimal(std::string_view text, int decimals, UserInterface& ui) {
    // The cleaned text is returned whether or not a warning is due, so a correction the filter
    // makes silently reaches the box as well.
    const FilterResult r = filterDecimal(text, decimals);
    if (r.warn) {
        ui.beep();
        ui.message(kDecimalMessage);
    }
    return r.text;
}

} // namespace

void ZoneParamsDialogModel::setPressureLimitText(std::string_view text) {
    m_pressureLimitText = filteredDecimal(text, kPressureLimitDecimals, m_ui);
}

void ZoneParamsDialogModel::setOpenAreaText(std::string_view text) {
    m_openAreaText = filteredDecimal(text, kOpenAreaDecimals, m_ui);
}

// All checks come before the first write, so a refused save leaves the zone untouched. The focus
// starts on the count because the first check concerns it, and a later failure moves it to its own
// box.
bool ZoneParamsDialogModel::save() {
    m_focus = ZoneParamsBox::Count;
    const std::int32_t n = readInteger(m_countText);
    if (n <= 0) {
        m_ui.message(kNoNozzlesMessage);
        return false;
    }
    // A negative value would be calculated with as if it were one; 0 keeps its meaning.
    const struct {
        bool refused;
        ZoneParamsBox box;
        const char* message;
    } negatives[] = {
        {m_areaEnabled && readDecimal(m_areaText) < 0, ZoneParamsBox::Area,
         "Площадь насадков не может быть отрицательной!"},
        {readDecimal(m_pressureLimitText) < 0, ZoneParamsBox::PressureLimit,
         "Допустимое избыточное давление не может быть отрицательным!"},
        {readDecimal(m_openAreaText) < 0, ZoneParamsBox::OpenArea,
         "Площадь открытых проемов не может быть отрицательной!"},
    };
    // The conditions were already evaluated when the array was built. The loop only picks the
    // first one refused, so with several negative values the area is reported first, then the
    // pressure, then the openings.
    for (const auto& check : negatives)
        if (check.refused) {
            m_ui.message(check.message);
            m_focus = check.box;
            return false;
        }
    ZoneRecord& zone = m_zones[m_zoneIndex];
    zone.group = m_groupPosition + 1;
    // Confirmed unchanged, a box keeps the zone's exact value (and a file's zeros stay zeros).
    if (m_pressureLimitText != m_shownPressureLimitText)
        zone.pressureLimit = std::max(0.0, finiteOrZero(readDecimal(m_pressureLimitText)));
    if (m_openAreaText != m_shownOpenAreaText)
        zone.openArea = std::max(0.0, finiteOrZero(readDecimal(m_openAreaText)));
    // The dialog shows the area of one nozzle rounded to 6 decimals; confirmed unchanged, the zone keeps
    // its exact total area instead of the rounded one times the count.
    if (m_countText != m_shownCountText || m_areaText != m_shownAreaText) {
        // Back from one nozzle to the total. A total of 0.001 over 3 nozzles is shown as 0.000333,
        // and 3 times that is 0.000999; the comparison above avoids this drift when neither box
        // was changed. If only the count changes, the total follows it.
        const double area = readDecimal(m_areaText) * n;
        zone.nozzleArea = std::isfinite(area) ? area : 0.0;
    }
    zone.nozzleCount = n;
    return true;
}

// --- The editor --------------------------------------------------------------------------------------

ObjectEditorModel::ObjectEditorModel(const AppState& state, UserInterface& ui)
    : m_state(state), m_ui(ui), m_work(std::make_unique<ObjectEntry>()), m_network(*this) {}

ObjectEditorModel::~ObjectEditorModel() = default;

std::vector<std::string> ObjectEditorModel::agentItems() const {
    std::vector<std::string> items;
    for (const GotvRecord& g : m_state.gotvList)
        items.push_back(fieldText(g.name));
    return items;
}

std::string ObjectEditorModel::moduleText() const {
    if (m_modulePosition < 0 || m_modulePosition >= static_cast<int>(m_moduleItems.size()))
        return {};
    return m_moduleItems[static_cast<std::size_t>(m_modulePosition)];
}

// Looks the agent up by the index in the working copy's header, not by the agent box's
// m_agentPosition.
const GotvRecord& ObjectEditorModel::agent() const {
    return itemAt(m_state.gotvList, m_work->header.agentIndex, kAgentListName);
}

const BalonRecord& ObjectEditorModel::selectedModule() const {
    // A kept index means that the agent or module book was not read at opening. The lists cannot
    // be relied on then, so there is no record to return and the caller's calculation is refused.
    if (m_keptModuleIndex)
        throw VelkorError(unreadBookMessage(m_state, {kGotvFile, kBalonFile}, kCalculationRefused));
    if (m_modulePosition < 0)
        throw VelkorError(kNoModuleTypeMessage);
    // The module box was filled for the object's own agent: its positions are those of that agent's list,
    // as the hydraulic calculation also reads them.
    const GotvRecord& g = agent();
    const auto& list = g.gasType == GasType::Liquefied ? m_state.balonList1 : m_state.balonList2;
    return itemAt(list, m_modulePosition, kModuleListName);
}

void ObjectEditorModel::fillModuleBox(int agentIndex) {
    // Emptied before the agent is looked up: if the lookup fails, the box is left empty with
    // nothing chosen instead of offering the modules of the previous agent.
    m_moduleItems.clear();
    m_modulePosition = -1;
    const GotvRecord& g = itemAt(m_state.gotvList, agentIndex, kAgentListName);
    const auto& list = g.gasType == GasType::Liquefied ? m_state.balonList1 : m_state.balonList2;
    // selectedModule uses the box position as an index into this same list. The two agree as long
    // as every record of the list has the agent's gas type, since a skipped record would shift the
    // positions after it.
    for (const BalonRecord& b : list)
        if (b.gasType == g.gasType)
            m_moduleItems.push_back(fieldText(b.name));
    if (!m_moduleItems.empty())
        m_modulePosition = 0;
}

void ObjectEditorModel::setText(EditorBox box, std::string_view text) {
    const BoxRule& rule = ruleOf(box);
    if (rule.readOnly)
        return;
    std::string typed = rule.maxLength ? firstChars(text, rule.maxLength) : std::string(text);
    runHandler(m_ui, [&] { assign(box, std::move(typed)); });
    // Recorded after the edit has run its course, so the snapshot includes the results the edit
    // cleared. The box index lets undo and redo put the focus back on this box.
    recordStep(index(box));
}

void ObjectEditorModel::setContractDate(const CalendarDate& date) {
    // The step is recorded under kEditorBoxCount, one past the real boxes. undo and redo find that
    // number outside their range and therefore set no focus for a date change.
    m_date = date;
    // The date picker's fields count as one box for the steps.
    recordStep(kEditorBoxCount);
}

void ObjectEditorModel::setAutomaticMode(bool on) {
    // Makes no result stale: the mode is only handed to the next hydraulic run.
    m_automatic = on;
    recordStep();
}

// Takes both typed text and values set by the program. It stores the text, lets the box's rule
// correct it, and then calls react with the corrected text in place. Length limits are not applied
// here; setText does that beforehand.
void ObjectEditorModel::assign(EditorBox box, std::string text) {
    std::string& current = m_texts[index(box)];
    // An identical text causes no reaction. Without this, writing a value the box already shows
    // would throw away valid results.
    if (text == current)
        return;
    const BoxRule& rule = ruleOf(box);
    const std::string previous = current;
    current = std::move(text);
    if (rule.filter != BoxRule::Filter::None) {
        const FilterResult r = rule.filter == BoxRule::Filter::Chars ? filterChars(current, rule.allowed)
                                                                     : filterDecimal(current, rule.decimals);
        if (r.warn && rule.message) {
            m_ui.beep();
            m_ui.message(rule.message);
        }
        if (r.changed) {
            current = r.text;
            m_carets[index(box)] = r.caret;
        }
    } else if (!rule.readOnly) {
        // Free text is judged as a change from the previous text, which is why that was copied
        // before the new one replaced it. A refusal beeps, and the text and caret of the edit are
        // then taken over.
        const FreeTextEdit edit = freeTextEdit(previous, current);
        if (edit.refused)
            m_ui.beep();
        if (edit.text != current) {
            m_carets[index(box)] = edit.caret;
            current = edit.text;
        }
        // The edit was refused or cleaned back to what stood there before, so there is nothing to
        // react to.
        if (current == previous)
            return;
    }
    react(box);
}

void ObjectEditorModel::react(EditorBox box) {
    switch (box) {
    case EditorBox::Tmin:
    case EditorBox::T0:
    case EditorBox::Altitude:
    case EditorBox::PipeVolume:
    case EditorBox::Concentration:
    case EditorBox::ZoneLength:
    case EditorBox::ZoneWidth:
    case EditorBox::ZoneHeight:
    case EditorBox::ZoneNozzleCount:
        // With force off this does nothing once the mass is marked as not calculated. Typing a
        // number of several digits therefore clears the results at the first digit only.
        setMassValid(false, false);
        break;
    case EditorBox::DischargeTime:
        recalcNozzleArea();
        break;
    case EditorBox::ModuleCount:
        recalcFillRatio();
        // The battery node shows the count as soon as it is known, also when the network is kept.
        m_network.refreshBatteryText();
        break;
    default:
        break;
    }
}

void ObjectEditorModel::agentChanged() {
    fillModuleBox(m_agentPosition);
    assign(EditorBox::FillRatio,
           numberText(itemAt(m_state.gotvList, m_agentPosition, kAgentListName).fillCoefficient));
    setMassValid(false, false);
}

void ObjectEditorModel::chooseModule(int position) {
    if (position < -1 || position >= static_cast<int>(m_moduleItems.size()) || position == m_modulePosition)
        return;
    m_modulePosition = position;
    // The mass calculation takes the module record as input, so another module makes its results
    // stale. Choosing the same position again returned above and keeps them.
    runHandler(m_ui, [&] { setMassValid(false, false); });
    recordStep();
}

void ObjectEditorModel::showModuleCount(int position) {
    // The count lives in the up-down, in the header and in the box text, and this method sets all
    // three together. The header has to be written here because the box's own reaction does not
    // write it.
    m_upDown = std::clamp(position, 0, kModuleCountMax);
    // The up-down is the one source of the module count: the hydraulics read it from the header.
    m_work->header.moduleCount = m_upDown;
    assign(EditorBox::ModuleCount, integerText(m_upDown));
}

void ObjectEditorModel::setModuleCountPosition(int position) {
    if (!m_resultsEnabled)
        return;
    // Does not mark the hydraulic results as stale itself. hydraulicsStaleReason finds the
    // difference by comparing the count with the one of the last successful run, so setting the
    // old count back makes that run current again.
    runHandler(m_ui, [&] { showModuleCount(position); });
    recordStep(index(EditorBox::ModuleCount));
}

void ObjectEditorModel::moduleCountUp() {
    if (m_upDown < kModuleCountMax)
        setModuleCountPosition(m_upDown + 1);
}

void ObjectEditorModel::moduleCountDown() {
    if (m_upDown > 0)
        setModuleCountPosition(m_upDown - 1);
}

void ObjectEditorModel::setCurrentTab(EditorTab tab) {
    if (tab == EditorTab::Sections && !sectionsTabVisible())
        return;
    m_tab = tab;
    // Changing the tab is no step to undo. The history is only told where the user is now.
    m_history.moveTo(static_cast<int>(m_tab), m_network.selected());
}

void ObjectEditorModel::redrawZoneRow() {
    m_gridRow = m_work->zones.empty() ? ZoneGridRow{}
                                      : velkor::zoneGridRow(m_work->zones.front(), m_dischargeTimeCurrent);
}

void ObjectEditorModel::areaChangedWithoutRun() {
    // The stored time was computed for the former area. The row has to be rebuilt after the flag
    // is cleared, as the flag decides whether the time is shown.
    m_dischargeTimeCurrent = false;
    redrawZoneRow();
}

bool ObjectEditorModel::checkNotNegative(const std::vector<EditorBox>& boxes) {
    for (const EditorBox box : boxes)
        if (readDecimal(text(box)) < 0) {
            // The discharge time is edited on the sections tab and the other checked boxes on the
            // object tab. fail opens that tab and marks the box, and the loop stops at the first
            // negative value.
            fail(box == EditorBox::DischargeTime ? EditorTab::Sections : EditorTab::Object, box,
                 negativeMessage(box));
            return false;
        }
    return true;
}

void ObjectEditorModel::fail(EditorTab tab, EditorBox box, const char* message) {
    m_ui.message(message);
    m_tab = tab;
    m_focus = box;
}

void ObjectEditorModel::setHydraulicsDone(bool done) {
    // The qualification is needed: the unqualified name would find this method and not the free
    // function that sets the mark in the object.
    velkor::setHydraulicsDone(*m_work, done);
    if (!done)
        m_vent.reset();
}

std::optional<VentFigures> ObjectEditorModel::ventFigures() const {
    // The header's mark decides, not the presence of figures, so vent figures are never handed out
    // for results that are no longer current.
    if (m_work->header.hydraulicsDone == 0)
        return std::nullopt;
    return m_vent;
}

std::string ObjectEditorModel::ventInputsText() const {
    if (m_work->zones.empty())
        return {};
    const ZoneRecord& zone = m_work->zones.front();
    const std::string limit =
        pressureLimitGiven(zone) ? numberText(zone.pressureLimit) : std::string("не задано");
    return "Допустимое избыточное давление, Па: " + limit +
           "    Площадь открытых проемов, кв.м: " + numberText(finiteOrZero(zone.openArea));
}

std::string ObjectEditorModel::ventResultText() const {
    if (m_work->zones.empty())
        return {};
    const std::string caption = std::string(kVentAreaCaption) + ":";
    // Comes before the question of figures, because without a limit a successful run yields none
    // either. With a limit but no figures yet, the caption stands alone.
    if (!pressureLimitGiven(m_work->zones.front()))
        return caption + " " + kVentNoPressureLimit;
    const auto figures = ventFigures();
    if (!figures)
        return caption;
    return caption + " " + (figures->needed ? ventAreaText(*figures) : std::string(kVentNotNeeded));
}

void ObjectEditorModel::networkChanged() {
    resultsChanged("сеть");
    // Set before the step is recorded, since the snapshot carries this mark; otherwise redoing the
    // command would bring back a state that claims to be unmodified.
    m_modified = true;
    recordStep();
}

void ObjectEditorModel::selectionChanged() {
    m_history.moveTo(static_cast<int>(m_tab), m_network.selected());
}

void ObjectEditorModel::resultsChanged(const char* what) {
    // The first change after a run gives the reason, and later ones do not replace it: editing the
    // network and then the normative time still reports the network. The mark must be read here,
    // before it is cleared below.
    if (m_work->header.hydraulicsDone != 0 || m_staleReason.empty()) {
        m_staleReason = std::string("после расчета изменены ") + what;
        m_warnings.clear();
    }
    setHydraulicsDone(false);
}

std::string ObjectEditorModel::hydraulicsStaleReason() const {
    // An empty answer means that the results are current. The mark is examined before the count,
    // because the count of the last run says nothing once the results are withdrawn.
    if (m_work && m_work->header.hydraulicsDone == 0)
        return m_staleReason.empty() ? std::string(kNoHydraulicsRun) : m_staleReason;
    if (m_work && m_work->header.moduleCount != m_doneModuleCount)
        return "после расчета изменено количество модулей (было " + std::to_string(m_doneModuleCount) +
               ", стало " + std::to_string(m_work->header.moduleCount) + ")";
    return {};
}

void ObjectEditorModel::setMassValid(bool valid, bool force) {
    // Opening passes force because a fresh working copy may already be marked as not calculated;
    // without it the buttons, the result boxes and the up-down would not be brought into line.
    if (!force && (m_work->header.massDone != 0) == valid)
        return;
    m_massButtonVisible = !valid;
    m_resultsEnabled = valid;
    // The sections tab is left at once, as it works on the results being withdrawn here.
    if (!valid && m_tab == EditorTab::Sections)
        m_tab = EditorTab::Object;
    m_work->header.massDone = valid ? 1 : 0;
    if (!valid) {
        assign(EditorBox::TotalMass, {});
        assign(EditorBox::ModuleCount, {});
        assign(EditorBox::FillRatio, {});
        assign(EditorBox::PipeResidue, {});
        // Clearing the box text does not go through showModuleCount, so the up-down and the
        // header's count are reset by hand.
        m_upDown = 0;
        m_work->header.moduleCount = 0;
        if (!m_work->zones.empty())
            m_work->zones.front().mass = 0;
        resultsChanged("исходные данные расчета массы");
    }
}

void ObjectEditorModel::recalcNozzleArea() {
    // Any change of the normative time makes the hydraulic results stale, also while the area is kept.
    resultsChanged("нормативное время выпуска ГОТВ");
    // m_loading is set while an object is opened and while calculateMass puts the time back to 30.
    // In both cases the box changes by program, and the zone's area must not be replaced because
    // of it.
    if (m_loading || m_work->zones.empty())
        return;
    ZoneRecord& zone = m_work->zones.front();
    const double t = readDecimal(text(EditorBox::DischargeTime));
    // If no area can be computed from these values, the zone keeps its present area and the row
    // stays as it is.
    if (const auto area = velkor::recalcNozzleArea(zone.mass, m_work->header.agentReducedFlow, t)) {
        zone.nozzleArea = *area;
        areaChangedWithoutRun();
    }
}

void ObjectEditorModel::recalcFillRatio() {
    const std::int32_t n = readInteger(text(EditorBox::ModuleCount));
    // Must come before selectedModule, which throws when no module is chosen or the books were not
    // read. A cleared count can thus be processed without an error message.
    if (n == 0)
        return;
    std::string failure;
    const auto ratio = fillRatioFor(m_work->header.totalMass, selectedModule().capacity, n, &failure);
    if (ratio)
        assign(EditorBox::FillRatio, numberText(*ratio));
    else if (!failure.empty())
        m_ui.message(failure);
}

// --- Opening -----------------------------------------------------------------------------------------

bool ObjectEditorModel::open(const ObjectEntry* source, const CalendarDate& today) {
    // Stays false through the whole opening, so recordStep ignores anything that happens before
    // the object is fully loaded.
    m_ready = false;
    m_modified = false;
    m_confirmed = false;
    m_loading = true;
    m_tab = EditorTab::Contract;
    m_focus.reset();
    // Every opening starts from empty boxes, as a newly created window does.
    m_texts.fill({});
    m_carets.fill(0);
    m_upDown = 0;
    m_automatic = true;
    m_massButtonVisible = true;
    m_resultsEnabled = false;
    // The tree never keeps nodes of a working copy that is gone, also when the opening fails.
    m_work = std::make_unique<ObjectEntry>();
    m_network.showNetwork();
    // The flag is assigned only when runOpening returns. If it throws, the false set above remains
    // and m_loading stays on.
    runHandler(m_ui, [&] { m_ready = runOpening(source, today); });
    if (m_ready)
        m_loading = false;
    // The history starts anew from this state, so undo cannot lead back into an object edited
    // earlier with the same model.
    runHandler(m_ui, [&] { m_history.reset(capture()); });
    return m_ready;
}

bool ObjectEditorModel::openingGuard() {
    if (!m_ready)
        m_ui.message(openingGuardMessage(kEditorCaption));
    return m_ready;
}

bool ObjectEditorModel::runOpening(const ObjectEntry* source, const CalendarDate& today) {
    // The module box for the source's agent (a new object: the first agent; refilled below). Without the
    // agent or module book the box stays empty, and an object keeps its stored module type.
    m_keptModuleIndex.reset();
    const bool modulesUnread =
        m_state.unreadBooks.count(kGotvFile) != 0 || m_state.unreadBooks.count(kBalonFile) != 0;
    if (modulesUnread && !source)
        throw VelkorError(unreadBookMessage(m_state, {kGotvFile, kBalonFile}, "новый объект создать нельзя"));
    if (!modulesUnread) {
        fillModuleBox(source ? source->header.agentIndex : 0);
    } else {
        m_moduleItems.clear();
        m_modulePosition = -1;
        // source is not null here, because a new object without these books was refused above. The
        // index is kept as stored and written back unchanged by runSave.
        m_keptModuleIndex = source->header.moduleIndex;
    }

    // The working copy.
    m_nextSectionNumber = 1;
    m_work = std::make_unique<ObjectEntry>();
    if (source) {
        m_work->header = source->header;
        m_work->zones = source->zones;
        if (source->network) {
            // The editor gets a network of its own. The source stays as it is while sections are
            // edited, also when the user leaves without saving.
            m_work->network = std::make_unique<BatareyRecord>();
            m_work->network->rukavIndex = source->network->rukavIndex;
            m_work->network->sections = copySections(source->network->sections, &m_nextSectionNumber);
        }
    } else {
        m_work->header.agentIndex = kObjectAgentIndex;
    }
    // The index is 2, so the book needs at least three records; otherwise no agent is shown as
    // chosen.
    const bool agentListed = static_cast<int>(m_state.gotvList.size()) > kObjectAgentIndex;
    m_agentPosition = agentListed ? kObjectAgentIndex : -1;

    // This refers to the working copy itself. Filling boxes such as PipeVolume can run
    // setMassValid, which clears the mass mark, the module count and the hydraulics mark in this
    // header. The fields read below are not among those, and the stored hydraulics mark is taken
    // from source further down.
    const ObjectRecord& h = m_work->header;
    if (source) {
        assign(EditorBox::ContractNo, fieldText(h.contractNo));
        const std::string dateText = fieldText(h.contractDate);
        // An empty or impossible date ends the opening with an error, because the editor holds the
        // date as numbers and has no form for an unknown one.
        const auto date = parseContractDate(dateText);
        if (!date)
            throw VelkorError("'" + dateText + "' - недопустимая дата");
        m_date = *date;
        assign(EditorBox::Customer, fieldText(h.customer));
        assign(EditorBox::ObjectName, fieldText(h.objectName));
        assign(EditorBox::ObjectAddress, fieldText(h.objectAddress));
        // An index outside the present module list becomes -1, nothing chosen, and the user has to
        // choose a module before calculating.
        m_modulePosition = !m_keptModuleIndex && h.moduleIndex >= 0 &&
                                   h.moduleIndex < static_cast<std::int32_t>(m_moduleItems.size())
                               ? h.moduleIndex
                               : -1;
        assign(EditorBox::PipeVolume, decimalBoxText(h.pipeVolume, kDimensionDecimals));
        assign(EditorBox::Altitude, integerText(h.altitude));
        assign(EditorBox::Tmin, integerText(h.tMin));
        assign(EditorBox::T0, integerText(h.t0));
        // A stored time of 0 is shown as 30. m_loading is on, so this does not recompute the
        // nozzle area stored with the zone.
        assign(EditorBox::DischargeTime,
               h.dischargeTimeNorm != 0 ? decimalBoxText(h.dischargeTimeNorm, kTimeDecimals) : "30");
        assign(EditorBox::Concentration, decimalBoxText(h.massConcentrationNorm, kDimensionDecimals));
    } else {
        m_date = today;
        m_modulePosition = m_moduleItems.empty() ? -1 : 0;
        assign(EditorBox::PipeVolume, "0");
        assign(EditorBox::Altitude, "0");
        assign(EditorBox::Tmin, "0");
        assign(EditorBox::T0, "20");
        assign(EditorBox::Concentration, "6");
        // The module box was filled for the first agent above. This fills it again for the agent a
        // new object uses and shows that agent's fill coefficient.
        agentChanged();
    }

    if (!m_work->zones.empty()) {
        const ZoneRecord& z = m_work->zones.front();
        assign(EditorBox::ZoneName, fieldText(z.name));
        assign(EditorBox::ZoneLength, decimalBoxText(z.length, kDimensionDecimals));
        assign(EditorBox::ZoneWidth, decimalBoxText(z.width, kDimensionDecimals));
        assign(EditorBox::ZoneHeight, decimalBoxText(z.height, kDimensionDecimals));
        assign(EditorBox::ZoneNozzleCount, integerText(z.nozzleCount));
    } else {
        assign(EditorBox::ZoneName, "");
        assign(EditorBox::ZoneLength, "0");
        assign(EditorBox::ZoneWidth, "0");
        assign(EditorBox::ZoneHeight, "0");
        assign(EditorBox::ZoneNozzleCount, "1");
    }

    // The stored discharge time belongs to the stored area only when the object was saved right after a
    // successful run.
    m_dischargeTimeCurrent = source != nullptr && source->header.hydraulicsDone != 0;
    redrawZoneRow();
    m_network.showNetwork();
    // Has to precede the reason and the warnings below: it calls resultsChanged, which may store a
    // reason of its own that an object just opened should not show.
    setMassValid(false, true);
    // The editor opens with the results stale: nothing has been calculated in it yet.
    m_staleReason = kNoHydraulicsRun;
    m_warnings.clear();
    if (source)
        tellUnreadBooks(*source);
    return true;
}

void ObjectEditorModel::tellUnreadBooks(const ObjectEntry& source) {
    // What the object keeps of each book that could not be read, one line per book.
    std::vector<std::string> lines = {
        unreadBookMessage(m_state, {kGotvFile}, "данные ГОТВ объекта сохранены без изменений"),
        unreadBookMessage(m_state, {kBalonFile}, "тип модуля сохранен без изменений")};
    // Hoses, fittings and pipe diameters belong to the network, so an object without one has
    // nothing to report about those books.
    if (source.network) {
        lines.push_back(unreadBookMessage(m_state, {kRukavFile}, "рукав батареи сохранен без изменений"));
        lines.push_back(
            unreadBookMessage(m_state, {kFitingFile}, "фитинги участков сохранены без изменений"));
        lines.push_back(
            unreadBookMessage(m_state, {kDiametrFile}, "диаметры участков сохранены без изменений"));
    }
    std::string text;
    // An empty line means there is nothing to tell about that book. The others are joined with
    // line breaks, so the user sees a single message box.
    for (const std::string& line : lines)
        if (!line.empty())
            text += (text.empty() ? "" : "\n") + line;
    if (!text.empty())
        m_ui.message(text);
}

// --- The mass calculation ----------------------------------------------------------------------------

bool ObjectEditorModel::calculateMass() {
    // While the button is hidden the results are valid and nothing is recalculated. The false then
    // means that no calculation ran, not that results are missing.
    if (!m_massButtonVisible)
        return false;
    m_focus.reset();
    bool valid = false;
    runHandler(m_ui, [&] {
        if (!checkNotNegative({EditorBox::PipeVolume, EditorBox::Concentration, EditorBox::ZoneLength,
                               EditorBox::ZoneWidth, EditorBox::ZoneHeight}))
            return;
        const ZoneInputCheck check =
            checkZoneInputs({text(EditorBox::ZoneLength), text(EditorBox::ZoneWidth),
                             text(EditorBox::ZoneHeight), text(EditorBox::ZoneNozzleCount)});
        if (!check) {
            // Indexed by the numeric value of check.box, so the order must follow that
            // enumeration. Its first two values both lead to the length box.
            static constexpr EditorBox boxes[] = {EditorBox::ZoneLength, EditorBox::ZoneLength,
                                                  EditorBox::ZoneWidth, EditorBox::ZoneHeight,
                                                  EditorBox::ZoneNozzleCount};
            fail(EditorTab::Object, boxes[static_cast<int>(check.box)], check.message);
            return;
        }
        // The reference records first: a missing agent or module type, or a book that could not be read,
        // changes nothing.
        if (const std::string refused =
                unreadBookMessage(m_state, {kGotvFile, kBalonFile}, kCalculationRefused);
            !refused.empty())
            throw VelkorError(refused);
        const GotvRecord& g = agent();
        const BalonRecord& module = selectedModule();

        // A new object has no zone until its first mass calculation. The zone is added before any
        // reference to it is taken, since growing the vector can move its elements.
        if (m_work->zones.empty())
            m_work->zones.push_back(ZoneRecord{});
        // The calculation gives the zone a new area estimate: no discharge time belongs to it yet.
        m_dischargeTimeCurrent = false;
        {
            ZoneRecord& zone = m_work->zones.front();
            // The fields are set on a copy that then replaces the zone in one step, so a failure
            // while they are read does not leave a half-updated zone.
            ZoneRecord updated = zone;
            setFieldText(updated.name, firstChars(trimBlanks(text(EditorBox::ZoneName)), 50));
            updated.length = readDecimal(text(EditorBox::ZoneLength));
            updated.width = readDecimal(text(EditorBox::ZoneWidth));
            updated.height = readDecimal(text(EditorBox::ZoneHeight));
            updated.nozzleCount = readInteger(text(EditorBox::ZoneNozzleCount));
            zone = updated;
        }
        redrawZoneRow();
        ObjectRecord& h = m_work->header;
        h.massConcentrationNorm = readDecimal(text(EditorBox::Concentration));
        h.agentReducedFlow = g.reducedFlow;

        // Every calculation starts from the normative 30 s; the area is computed below, not by the box.
        m_loading = true;
        // m_loading must be switched off on both ways out. Left on after an exception, it would
        // stop later changes of the time from updating the nozzle area.
        try {
            assign(EditorBox::DischargeTime, "30");
        } catch (...) {
            m_loading = false;
            throw;
        }
        m_loading = false;
        h.dischargeTimeNorm = kDefaultDischargeTime;

        ZoneRecord& zone = m_work->zones.front();
        MassInputs in;
        in.length = zone.length;
        in.width = zone.width;
        in.height = zone.height;
        in.concentration = h.massConcentrationNorm;
        in.pipeVolume = readDecimal(text(EditorBox::PipeVolume));
        in.dischargeTime = readDecimal(text(EditorBox::DischargeTime));
        in.agentReducedFlow = h.agentReducedFlow;
        const MassResult r = computeMass(in, g, module);
        zone.mass = r.zoneMass;
        zone.nozzleArea = r.nozzleArea;
        h.totalMass = r.totalMass;
        h.pipeResidue = r.pipeResidue;
        h.moduleCount = r.moduleCount;

        assign(EditorBox::TotalMass, numberText(roundHalf(h.totalMass, 2)));
        // Needs the total mass already in the header: writing the count box triggers
        // recalcFillRatio, which divides that mass over the modules. It also replaces the header's
        // count with the clamped one.
        showModuleCount(std::clamp<std::int32_t>(r.moduleCount, 0, kModuleCountMax));
        assign(EditorBox::PipeResidue, numberText(roundHalf(h.pipeResidue, 2)));
        setMassValid(true, false);
        redrawZoneRow();
        // Set before the network is built, so the caller still learns that the mass results stand
        // if that last step fails.
        valid = true;
        if (buildInitialNetwork(*m_work, text(EditorBox::ModuleCount), m_nextSectionNumber))
            m_network.showNetwork();
    });
    recordStep();
    return valid;
}

// --- The hydraulic calculation -----------------------------------------------------------------------

namespace {

// Shows everything through the program's interface and keeps the first message box's text.
class FirstMessageUi final : public ForwardingUi {
public:
    FirstMessageUi(UserInterface& ui, std::string& first) : ForwardingUi(ui), m_first(first) {}
    void message(const std::string& text) override {
        // Relies on the string being empty at the start, which calculateHydraulics ensures. Later
        // messages are still shown but do not replace the first.
        if (m_first.empty())
            m_first = text;
        m_ui.message(text);
    }

private:
    std::string& m_first;
};

} // namespace

std::optional<int> ObjectEditorModel::calculateHydraulics() {
    // No value is returned when the tab is hidden, a check refuses the input, an error is raised
    // or the run yields none. Otherwise it is the HydraulicsResult as a number, which can also
    // stand for an unsuccessful run.
    if (!sectionsTabVisible())
        return std::nullopt;
    m_hydraulicsMessage.clear();
    m_warnings.clear();
    m_focus.reset();
    m_vent.reset();
    FirstMessageUi ui(m_ui, m_hydraulicsMessage);
    std::optional<int> result;
    runHandler(ui, [&] {
        if (!checkNotNegative({EditorBox::DischargeTime})) {
            // checkNotNegative reports through m_ui and bypasses the wrapper that keeps the first
            // message, so the text is stored by hand.
            m_hydraulicsMessage = negativeMessage(EditorBox::DischargeTime);
            return;
        }
        // Never a run on the lists of a book that could not be read: its figures would be made up.
        if (const std::string refused =
                unreadBookMessage(m_state, {kGotvFile, kBalonFile, kRukavFile, kFitingFile},
                                  "гидравлический " + std::string(kCalculationRefused));
            !refused.empty())
            throw VelkorError(refused);
        HydraulicsInputs in;
        in.moduleCountText = text(EditorBox::ModuleCount);
        in.moduleTypePosition = m_modulePosition;
        in.dischargeTimeText = text(EditorBox::DischargeTime);
        in.automaticMode = m_automatic;
        in.groupZones = true;
        HydraulicsHooks hooks;
        // Exactly as a change of the normative time box: its filter, then its reaction.
        hooks.recalcNozzleArea = [this] {
            // Works on the text directly and not through assign, which would return early on an
            // unchanged text and leave the area uncomputed.
            std::string& t = m_texts[index(EditorBox::DischargeTime)];
            const FilterResult r = filterDecimal(t, kTimeDecimals);
            if (r.changed)
                t = r.text;
            recalcNozzleArea();
        };
        hooks.refreshZoneRow = [this] {
            // The run has just given a time for the present area, so the row may show it again.
            m_dischargeTimeCurrent = true;
            redrawZoneRow();
        };
        if (const auto r = runHydraulics(*m_work, m_state, in, ui, hooks)) {
            result = static_cast<int>(*r);
            // A fit that ran all its passes left an area and the time computed for it, shown with the
            // next redraw of the row.
            if (*r == HydraulicsResult::NotConverged)
                m_dischargeTimeCurrent = true;
            // The pressure-relief opening follows every successful run of a zone whose Pпр is given.
            if (*r == HydraulicsResult::Success)
                if (const auto vent =
                        ventInputs(*m_work, m_state.gotvList, readInteger(text(EditorBox::Tmin)),
                                   readInteger(text(EditorBox::T0)), readInteger(text(EditorBox::Altitude))))
                    m_vent = computeVentArea(*vent);
        }
    });
    // Judged after the handler has returned, so a refused check or a raised error counts as a
    // failed run too: result is empty in both cases.
    if (result && *result == static_cast<int>(HydraulicsResult::Success)) {
        m_staleReason.clear();
        // The count these figures were computed for. hydraulicsStaleReason compares it with the
        // header's count: after a run with 3 modules, setting 4 is reported as a change from 3 to
        // 4.
        m_doneModuleCount = m_work->header.moduleCount;
        // A success that is physically doubtful is told at once: one message, each doubt on its own line.
        m_warnings = designChecks(*m_work, m_state, m_modulePosition);
        if (!m_warnings.empty())
            m_ui.message(designWarningsMessage(m_warnings));
    } else {
        m_staleReason = "последний гидравлический расчет не удался";
    }
    recordStep();
    return result;
}

// --- Zone parameters ---------------------------------------------------------------------------------

void ObjectEditorModel::zoneGridDoubleClick(const std::function<bool(ZoneParamsDialogModel&)>& dialog) {
    if (m_work->zones.empty())
        return;
    runHandler(m_ui, [&] {
        ZoneParamsDialogModel model(m_work->zones, 0, m_state.accessLevel, m_ui);
        // A copy and not a reference, as the dialog's save writes into the zone itself and the
        // comparison below needs the old values.
        const ZoneRecord before = m_work->zones.front();
        if (!dialog(model))
            return;
        const ZoneRecord& after = m_work->zones.front();
        // The time survives a change of group, pressure limit or open area, because it depends on
        // neither count nor area then. The hydraulic results are declared stale in either case,
        // also when the dialog was confirmed without a change.
        if (after.nozzleArea != before.nozzleArea || after.nozzleCount != before.nozzleCount)
            m_dischargeTimeCurrent = false;
        redrawZoneRow();
        resultsChanged("параметры зоны");
        m_modified = true;
    });
    recordStep();
}

// --- Saving and closing ------------------------------------------------------------------------------

bool ObjectEditorModel::save() {
    m_focus.reset();
    if (m_readOnly)
        return false;
    bool saved = false;
    runHandler(m_ui, [&] { saved = runSave(); });
    return saved;
}

std::string ObjectEditorModel::storedText(EditorBox box) const {
    // The widths match the limits of the same boxes in ruleOf. Blanks are trimmed before the cut,
    // so leading blanks do not use up room in the field.
    std::size_t field = 0;
    switch (box) {
    case EditorBox::ContractNo:
        field = 15;
        break;
    case EditorBox::Customer:
    case EditorBox::ObjectAddress:
        field = 100;
        break;
    case EditorBox::ObjectName:
        field = 50;
        break;
    default:
        return trimBlanks(text(box));
    }
    return firstChars(trimBlanks(text(box)), field);
}

bool ObjectEditorModel::runSave() {
    // The checks run from the contract tab to the object tab, and the first failure decides which
    // tab and box are shown. Nothing is written until all of them have passed.
    if (trimBlanks(text(EditorBox::ContractNo)).empty()) {
        fail(EditorTab::Contract, EditorBox::ContractNo, "Необходимо указать № договора");
        return false;
    }
    if (trimBlanks(text(EditorBox::Customer)).empty()) {
        fail(EditorTab::Contract, EditorBox::Customer, "Необходимо указать заказчика");
        return false;
    }
    if (trimBlanks(text(EditorBox::ObjectName)).empty()) {
        fail(EditorTab::Contract, EditorBox::ObjectName, "Необходимо указать наименование объекта");
        return false;
    }
    // Equal temperatures are accepted: 20 and 20 pass, while T0 of -5 with Tmin of 5 is refused.
    if (readInteger(text(EditorBox::T0)) < readInteger(text(EditorBox::Tmin))) {
        fail(EditorTab::Object, EditorBox::Tmin, "Диапазон температур указан неправильно !");
        return false;
    }
    std::vector<EditorBox> numbers = {EditorBox::PipeVolume, EditorBox::Concentration, EditorBox::ZoneLength,
                                      EditorBox::ZoneWidth, EditorBox::ZoneHeight};
    // The normative time can be put right only while its tab is shown.
    if (sectionsTabVisible())
        numbers.push_back(EditorBox::DischargeTime);
    if (!checkNotNegative(numbers))
        return false;

    // The header is built aside and taken whole, so a failure leaves the working copy as it was.
    ObjectRecord h = m_work->header;
    setFieldText(h.contractNo, storedText(EditorBox::ContractNo));
    setFieldText(h.contractDate, contractDateText(m_date));
    setFieldText(h.customer, storedText(EditorBox::Customer));
    setFieldText(h.objectName, storedText(EditorBox::ObjectName));
    setFieldText(h.objectAddress, storedText(EditorBox::ObjectAddress));
    h.agentIndex = kObjectAgentIndex;
    h.moduleIndex = m_keptModuleIndex ? *m_keptModuleIndex : m_modulePosition;
    h.pipeVolume = finiteOrZero(readDecimal(text(EditorBox::PipeVolume)));
    h.altitude = readInteger(text(EditorBox::Altitude));
    h.tMin = readInteger(text(EditorBox::Tmin));
    h.t0 = readInteger(text(EditorBox::T0));
    // The mass, the residue and the fill ratio are taken from their boxes, so the saved object
    // holds the figures as shown: a computed mass of 123.456 appears as 123.46 and is saved as
    // 123.46.
    h.totalMass = finiteOrZero(readDecimal(text(EditorBox::TotalMass)));
    h.pipeResidue = finiteOrZero(readDecimal(text(EditorBox::PipeResidue)));
    h.fillRatio = finiteOrZero(readDecimal(text(EditorBox::FillRatio)));
    h.moduleCount = readInteger(text(EditorBox::ModuleCount));
    h.massDone = m_resultsEnabled ? 1 : 0;
    h.dischargeTimeNorm = finiteOrZero(readDecimal(text(EditorBox::DischargeTime)));
    h.massConcentrationNorm = finiteOrZero(readDecimal(text(EditorBox::Concentration)));
    // Without the agent book the object keeps the agent's figure it stores.
    if (m_state.unreadBooks.count(kGotvFile) == 0)
        h.agentReducedFlow = itemAt(m_state.gotvList, kObjectAgentIndex, kAgentListName).reducedFlow;
    m_work->header = h;
    // Allows takeResult to hand the object over. Zones and network need no copying here, as they
    // were edited in the working copy directly.
    m_confirmed = true;
    return true;
}

std::unique_ptr<ObjectEntry> ObjectEditorModel::takeResult() {
    // Each successful save can be collected once; a second call without another save returns null.
    if (!m_confirmed)
        return nullptr;
    m_confirmed = false;
    auto result = std::move(m_work);
    // An empty object takes the place of the one handed over, so m_work is never null. The tree is
    // refilled and the history restarted right after, because the old nodes point into sections
    // that now belong to the caller.
    m_work = std::make_unique<ObjectEntry>();
    m_network.showNetwork();
    m_history.reset(capture());
    return result;
}

bool ObjectEditorModel::close() {
    // True means the editor may close. A read-only object is never asked about, since save would
    // refuse it anyway.
    return !m_modified || m_readOnly || askToSaveChanges(m_ui, [this] { return save(); });
}

// --- Undo and redo -----------------------------------------------------------------------------------

EditorSnapshot ObjectEditorModel::capture() const {
    EditorSnapshot s;
    s.header = m_work->header;
    s.zones = m_work->zones;
    // A network like the present picture's is shared with it: typing on a big network copies nothing.
    const EditorSnapshot& present = m_history.present();
    if (sameNetwork(present.network.get(), m_work->network.get())) {
        s.network = present.network;
        s.networkSections = present.networkSections;
    } else if (m_work->network) {
        // A deep copy, because the working network is changed in place later and a snapshot
        // sharing its sections would change with it.
        s.network = copyNetwork(*m_work->network);
        s.networkSections = sectionCount(s.network.get());
    }
    s.texts.assign(m_texts.begin(), m_texts.end());
    s.day = m_date.day;
    s.month = m_date.month;
    s.year = m_date.year;
    s.modulePosition = m_modulePosition;
    s.upDown = m_upDown;
    s.automatic = m_automatic;
    s.massButtonVisible = m_massButtonVisible;
    s.resultsEnabled = m_resultsEnabled;
    s.modified = m_modified;
    s.dischargeTimeCurrent = m_dischargeTimeCurrent;
    s.nextSectionNumber = m_nextSectionNumber;
    s.warnings = m_warnings;
    s.staleReason = m_staleReason;
    s.doneModuleCount = m_doneModuleCount;
    s.vent = m_vent;
    s.tab = static_cast<int>(m_tab);
    s.selected = m_network.selected();
    return s;
}

void ObjectEditorModel::restore(const EditorSnapshot& s) {
    // The new working copy is made whole before anything changes.
    auto work = std::make_unique<ObjectEntry>();
    work->header = s.header;
    work->zones = s.zones;
    // Copied once more, as the snapshot stays in the history and may be restored again. Edits made
    // after an undo must not reach it.
    if (s.network)
        work->network = copyNetwork(*s.network);
    // Kept apart from the snapshot, which belongs to the history: selectionChanged passes the
    // tree's selection to m_history.moveTo, and the wanted node must outlive that.
    const std::optional<std::size_t> selected = s.selected;
    // The working copy keeps its address: the window's views hold it.
    *m_work = std::move(*work);
    // Written directly and not through assign, whose reactions would declare stale the very
    // results being restored. Caret positions are not part of a snapshot, so each caret goes to
    // the end of its text.
    for (std::size_t i = 0; i < m_texts.size() && i < s.texts.size(); ++i) {
        m_texts[i] = s.texts[i];
        m_carets[i] = static_cast<int>(charCount(m_texts[i]));
    }
    m_date = {s.day, s.month, s.year};
    m_modulePosition = s.modulePosition;
    m_upDown = s.upDown;
    m_automatic = s.automatic;
    m_massButtonVisible = s.massButtonVisible;
    m_resultsEnabled = s.resultsEnabled;
    m_modified = s.modified;
    m_dischargeTimeCurrent = s.dischargeTimeCurrent;
    m_nextSectionNumber = s.nextSectionNumber;
    m_warnings = s.warnings;
    m_staleReason = s.staleReason;
    m_doneModuleCount = s.doneModuleCount;
    m_vent = s.vent;
    m_tab = static_cast<EditorTab>(s.tab);
    // Tested only after the working copy and the flags are back, as the answer has to fit the
    // restored state and not the one being left.
    if (m_tab == EditorTab::Sections && !sectionsTabVisible())
        m_tab = EditorTab::Object;
    // The message of a calculation belongs to the state it ran on.
    m_hydraulicsMessage.clear();
    redrawZoneRow();
    m_network.showNetwork();
    // The position is applied only after the tree has been refilled, and only if it still names a
    // node there.
    if (selected && *selected < m_network.nodes().size())
        m_network.select(selected);
}

void ObjectEditorModel::recordStep(int box) {
    // Changes made before a successful opening are not recorded; open itself stores the first
    // picture that later steps are compared with.
    if (!m_ready)
        return;
    runHandler(m_ui, [&] { m_history.record(capture(), box); });
}

bool ObjectEditorModel::undo() {
    bool undone = false;
    runHandler(m_ui, [&] {
        int box = -1;
        // A null pointer means there is no earlier step; the state then stays as it is and the
        // caller gets false. The focus moves to the box of the undone step, or nowhere if the step
        // belonged to no box.
        if (const EditorSnapshot* s = m_history.undo(box)) {
            restore(*s);
            undone = true;
            m_focus.reset();
            if (box >= 0 && box < kEditorBoxCount)
                m_focus = static_cast<EditorBox>(box);
        }
    });
    return undone;
}

bool ObjectEditorModel::redo() {
    bool redone = false;
    runHandler(m_ui, [&] {
        int box = -1;
        // Mirrors undo: the snapshot is the one after the step, and the box is the one whose
        // change is brought back.
        if (const EditorSnapshot* s = m_history.redo(box)) {
            restore(*s);
            redone = true;
            m_focus.reset();
            if (box >= 0 && box < kEditorBoxCount)
                m_focus = static_cast<EditorBox>(box);
        }
    });
    return redone;
}

} // namespace velkor
