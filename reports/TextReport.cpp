/*
 * Builds the report of the hydraulic results as one Windows-1251 string and then writes it to disk
 * in one go. writeTextReport runs buildTextReport behind an interface that holds messages back,
 * catches whatever is thrown, writes the text with CR LF line ends, and after that passes on the
 * held messages and the failure. buildTextReport appends to the string as it goes, so the order of
 * its steps decides how much text is left when a calculation throws.
 */
#include "reports/TextReport.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/ListIndex.h"
#include "core/SafeFile.h"
#include "core/Today.h"
#include "core/UserInterface.h"
#include "reports/ResultFigures.h"

#include <exception>
#include <functional>

namespace velkor {

namespace {

// Callers test hasZone first, so this is reached with a list that has at least one zone.
const ZoneRecord& firstZone(const ObjectEntry& entry) {
    return itemAt(entry.zones, 0, kZoneListName);
}

// Holds back the messages of the flow laws until the report's file exists, so that a file that cannot be
// written is the only thing the user hears about, as when the file is opened first.
class HeldMessages final : public ForwardingUi {
public:
    explicit HeldMessages(UserInterface& ui) : ForwardingUi(ui) {}
    void message(const std::string& text) override { m_held.push_back(text); }
    // Passes the texts on in the order they came and empties the list, so that a second call
    // repeats nothing.
    void release() {
        for (const auto& text : m_held)
            m_ui.message(text);
        m_held.clear();
    }

private:
    std::vector<std::string> m_held;
};

void buildTextReport(const ObjectEntry& entry, const AppState& state, UserInterface& ui, std::string& out,
                     const ReportRemarks& remarks, const std::optional<VentFigures>& vent) {
    const bool admin = state.accessLevel == kAccessAdmin;
    const ObjectRecord& h = entry.header;
    const bool hasZone = !entry.zones.empty();
    // Literals and formatted numbers are UTF-8 and go through this conversion; the bytes of record
    // fields are appended to out directly, without it.
    auto put = [&out](std::string_view utf8) { out += toCp1251(utf8); };

    if (!remarks.staleReason.empty())
        put("\t\t" + std::string(kStaleHeading) + "\n\n");

    put("\t\t\tПРОГРАММА   ГАЗ  ТОРН\n\n\t\tРЕЗУЛЬТАТЫ ГИДРАВЛИЧЕСКОГО РАСЧЕТА.\n\n");
    put("Объект:  ");
    out.append(fieldBytes(h.objectName)).append(", ").append(fieldBytes(h.objectAddress)).append(".\n");
    // The short date can hold characters that Windows-1251 lacks; the numeric date then stands in
    // for it.
    std::string date = todayShortDate();
    if (!representableInCp1251(date))
        date = todayNumericDate();
    put("Дата проведения расчета:  " + date + "\n\n");
    put("     ХАРАКТЕРИСТИКА  УСТАНОВКИ ГАЗОВОГО ПОЖАРОТУШЕНИЯ\n\n");

    if (hasZone) {
        const ZoneRecord& zone = firstZone(entry);
        const GotvRecord& agent = reportAgent(entry, state.gotvList);
        put("\nНаименование  ГОТВ   -     ");
        out.append(fieldBytes(agent.name));
        put("\nКоличество модулей, шт   -   " + std::to_string(h.moduleCount));
        put("\nКоличество насадков, шт\n\t");
        out.append(fieldBytes(zone.name)).append("\t\t\t").append(std::to_string(zone.nozzleCount));
        // Here and below a figure is worked out before its caption is put, so a calculation that
        // throws ends the report without leaving a caption that has no value.
        const std::string mr = figures::massForZone(entry);
        put("\nМасса ГОТВ для создания  огнетушащей концентрации (Мр), кг   -   " + mr);
        const std::string mg = figures::massTotal(entry);
        put("\nРасчетная масса ГОТВ Мг,кг   -   " + mg);
        const std::string volume = figures::networkVolume(entry);
        put("\nОбъём трубопроводной разводки установки, куб.м   -   " + volume);
        const std::string t95 = figures::time95(entry);
        put("\nВремя подачи 95% массы ГОТВ,с    -   " + t95);
        const std::string t100 = figures::time100(entry);
        put("\nВремя подачи 100% массы ГОТВ для создания огнетушащей концентрации,с    -   " + t100);
    }

    put("\n\n    Расход через насадки и давление перед насадками\n");

    // Without a network the list stays empty, and then the column headings of the table are left
    // out as well.
    std::vector<NozzleRow> rows;
    if (entry.network)
        collectNozzles(entry.network->sections, rows);
    if (!rows.empty()) {
        put(" Участок, на котором расположен насадок ; Зона подачи ГОТВ ; Расход ГОТВ через насадки,кг ; ");
        if (admin)
            put("Давление перед насадками,МПа ; ");
        put("Неравномерность расхода ГОТВ через насадки,%\n");
        // Runs before the zone test, so that its messages reach ui for an object without zones
        // too; only the lines of the table need the zone.
        evaluateNozzles(entry, state.gotvList, rows, ui);
        if (hasZone) {
            const ZoneRecord& zone = firstZone(entry);
            // One factor for the whole table: zonePass gets the rows of all zones, while the loop
            // prints those with zoneIndex 0 and multiplies each nozzleMass by k.
            const double k = zonePass(zone, rows);
            const std::string_view zoneName = fieldBytes(zone.name);
            for (const NozzleRow& row : rows) {
                if (row.zoneIndex != 0)
                    continue;
                const std::string mass = reportNumber(roundUp(reportFinite(k * row.nozzleMass), 3));
                const std::string pressure = admin ? reportNumber(roundUp(row.pressure, 3)) : std::string();
                const std::string unevenness = reportNumber(roundHalf(row.unevenness, 1));
                out.append("\t\t").append(row.sectionName).append("\t\t;\t").append(zoneName);
                out.append("\t ; \t").append(mass).append("\t\t\t ; \t");
                if (admin)
                    out.append(pressure).append("\t\t\t ; \t");
                out.append(unevenness).append("\n");
            }
        }
    }

    put("\nПлощадь отверстий насадка,кв.м\n");
    if (hasZone) {
        // The table's heading stands before its zone line: a zone whose area cannot be worked out (no
        // nozzles declared) stops the report after the heading.
        put("  Рассматриваемый обьем ; Площадь отверстий насадка,кв.м");
        const ZoneRecord& zone = firstZone(entry);
        const std::string area = figures::nozzleArea(entry);
        put("\n\t");
        out.append(fieldBytes(zone.name)).append("\t\t ; \t").append(area);
    }

    const GotvRecord& agent = reportAgent(entry, state.gotvList);
    // Both figures are ready before the two lines are put together, so a failure in either leaves
    // neither line in the report.
    const std::string left = figures::agentInPipes(entry, agent);
    const std::string share = figures::pipeShare(entry, agent);
    put("\n\nОстаток ГОТВ в трубопроводе,кг\t\t\t\t\t\t" + left +
        "\nОбъем трубопроводов от объема жидкой фазы ГОТВ составляет,%\t\t" + share + "\n");
    if (!remarks.warnings.empty())
        put("\n" + remarksBlock(remarks.warnings));

    // The pressure-relief opening of the room ends the report.
    if (const std::vector<ReportLine> lines = ventReportLines(entry, vent); !lines.empty()) {
        put("\n     " + std::string(kVentHeading) + "\n\n");
        if (vent)
            put(std::string(kVentFormula) + "\n");
        for (const ReportLine& line : lines)
            put("\n" + line.caption + "   -   " + line.value);
        put("\n");
    }
}

} // namespace

std::string withCrLf(std::string_view text) {
    std::string out;
    // Room for one line break per 16 characters; this is an estimate, and a text with shorter
    // lines makes the string grow.
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        // A "\r" goes before every "\n" without a look at the character in front: "a\nb" becomes
        // "a\r\nb". The text must therefore come with bare "\n" line ends, as buildTextReport puts
        // them.
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

void writeTextReport(const ObjectEntry& entry, const AppState& state, UserInterface& ui,
                     const std::string& fileName, const ReportRemarks& remarks,
                     const std::optional<VentFigures>& vent) {
    // The report is built against this object instead of ui, so nothing is shown until the file
    // has been written.
    HeldMessages held(ui);
    std::string text;
    std::optional<std::string> failure;
    try {
        buildTextReport(entry, state, held, text, remarks, vent);
    } catch (const std::exception& e) {
        // An exception with an empty text is reported as kUnknownError, so that the user does not
        // get a blank message.
        failure = *e.what() ? e.what() : kUnknownError;
    } catch (...) {
        failure = kUnknownError;
    }
    // The file holds what was written before a failure, as a report stopped half-way does.
    if (!writeFileAtomically(fileName + ".txt", withCrLf(text))) {
        // The return drops the held messages and the failure of the calculation.
        ui.message(kFileOpenError);
        return;
    }
    // The messages of the calculation come first and the failure that stopped it last, in the
    // order in which they arose.
    held.release();
    if (failure)
        ui.message(*failure);
}

} // namespace velkor
