/*
 * Prints an object's hydraulic results as a Word document built through automation-style calls, or
 * hands the job to the text report. printHydraulicResults takes the decisions: it asks about stale
 * results, asks for the file, updates the entry and then picks the writer. writeHydraulicReport
 * opens one document and lets three builders append to its end in turn, the results, the vent
 * block and the schematic, so the order of the calls is the order on paper. The builders put in
 * their text and tables through insertBlock, addTable and putCell, and the document is saved after
 * the last builder has returned.
 */
#include "reports/HydraulicReport.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/Today.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "network/Hydraulics.h"
#include "reports/ResultFigures.h"
#include "reports/Schematic.h"
#include "reports/TextReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace velkor {

namespace {

constexpr const char* kReportFont = "Times New Roman";

// The schematic pages: the text area of the report's A4 page less the heading line, points; no text of
// the picture printed below 6 pt; the picture at 300 dpi.
constexpr double kSchematicPageWidth = 467;
constexpr double kSchematicPageHeight = 680;
constexpr double kSchematicMinFont = 6;

// Record fields and section names are held in code page 1251, so they are converted here before
// they are joined to the report's own text.
std::string utf8(std::string_view cp1251) {
    return fromCp1251(cp1251);
}

// The error_code overload is used so that an unreadable current directory does not stop the
// printing: the dialog then gets an empty starting folder.
std::string currentFolder() {
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    return ec ? std::string() : dir.string();
}

// Each block is appended to the end, so moving a step moves it on paper. An object without zones
// skips the characteristics table, the nozzle rows and the area table, but still gets the headings
// and the closing figures. Administrator access adds the pressure column and changes the heading
// above it.
void buildHydraulicReport(WordDocument& doc, const ObjectEntry& entry, const AppState& state,
                          const std::string& moduleTypeText, UserInterface& ui,
                          const ReportRemarks& remarks) {
    const bool admin = state.accessLevel == kAccessAdmin;
    const ObjectRecord& h = entry.header;
    const bool hasZone = !entry.zones.empty();

    if (!remarks.staleReason.empty())
        insertBlock(std::string(kStaleHeading) + "\n\n", true, doc);

    insertBlock("\t\t\tПРОГРАММА   ГАЗ  ТОРН\n\n\t\tРЕЗУЛЬТАТЫ ГИДРАВЛИЧЕСКОГО РАСЧЕТА.\n\n", true, doc);
    insertBlock("Объект: : " + utf8(fieldBytes(h.objectName)) + ", " + utf8(fieldBytes(h.objectAddress)) +
                    ".\nДата проведения расчета:  " + todayShortDate() + "\n\n",
                false, doc);
    insertBlock("ХАРАКТЕРИСТИКА  УСТАНОВКИ ГАЗОВОГО ПОЖАРОТУШЕНИЯ\n\n", true, doc);

    if (hasZone) {
        const ZoneRecord& zone = entry.zones[0];
        // The nine rows are fixed here and filled by number below, so a new line needs a larger
        // row count as well as its own putCell pair.
        WordTable t = addTable(doc, 9, 2, word::wdLineStyleNone, word::wdLineStyleNone);
        const GotvRecord& agent = reportAgent(entry, state.gotvList);
        putCell(1, 1, "Наименование  ГОТВ", t);
        putCell(1, 2, "\t\t\t" + utf8(fieldBytes(agent.name)), t);
        putCell(2, 1, "Расчетная масса ГОТВ Мг, кг", t);
        putCell(2, 2, "\t\t\t" + figures::massTotal(entry), t);
        putCell(3, 1, "Масса ГОТВ для создания  огнетушащей концентрации (Мр), кг", t);
        putCell(3, 2, "\n\t\t\t" + figures::massForZone(entry), t);
        putCell(4, 1, "Объём трубопроводной разводки установки, куб.м", t);
        putCell(4, 2, "\n\t\t\t" + figures::networkVolume(entry), t);
        putCell(5, 1, "Тип модуля", t);
        putCell(5, 2, "\t\t\t" + moduleTypeText, t);
        putCell(6, 1, "Количество модулей, шт", t);
        putCell(6, 2, "\t\t\t" + std::to_string(h.moduleCount), t);
        putCell(7, 1, "Количество насадков, шт", t);
        putCell(7, 2, "\t\t\t", t);
        // putCell appends, so this second pair of calls for row 7 keeps the caption and puts the
        // zone's name on the line below it, with the nozzle count one line down in the other
        // column.
        putCell(7, 1, "\n    " + utf8(fieldBytes(zone.name)), t);
        putCell(7, 2, "\n\t\t\t" + std::to_string(zone.nozzleCount), t);
        putCell(8, 1, "Время подачи 95% массы ГОТВ, с ", t);
        putCell(8, 2, "\t\t\t" + figures::time95(entry), t);
        putCell(9, 1, "Время подачи 100% массы ГОТВ для создания огнетушащей концентрации, с", t);
        putCell(9, 2, "\n\t\t\t" + figures::time100(entry), t);
    }

    insertBlock(admin ? "\n Расход через насадки и давление перед насадками\n" : "\n Расход через насадки\n",
                false, doc);

    // Without a network the list stays empty and the table is left out, while the heading above it
    // has already been printed.
    std::vector<NozzleRow> rows;
    if (entry.network)
        collectNozzles(entry.network->sections, rows);
    if (!rows.empty()) {
        // The size is checked before it is cast to int and before the heading row is added. With
        // 32766 nozzles the table has 32767 rows, and one nozzle more is refused.
        if (rows.size() >= 32767)
            throw VelkorError("Слишком много насадков для таблицы: " + std::to_string(rows.size()) + ".");
        WordTable t = addTable(doc, static_cast<int>(rows.size()) + 1, admin ? 5 : 4, word::wdLineStyleSingle,
                               word::wdLineStyleDouble);
        putCell(1, 1, "Участок, на котором расположен насадок", t);
        putCell(1, 2, "Зона подачи ГОТВ", t);
        putCell(1, 3, "Расход ГОТВ через насадки, кг", t);
        // The unevenness column moves with the access level: it is column 5 behind the pressure
        // for an administrator and column 4 otherwise. The headings here, the column count above
        // and the cells in the loop below must agree on this.
        if (admin) {
            putCell(1, 4, "Давление перед насадками,МПа", t);
            putCell(1, 5, "Неравномерность расхода ГОТВ через насадки, %", t);
        } else {
            putCell(1, 4, "Неравномерность расхода ГОТВ через насадки, %", t);
        }
        // Runs before zonePass and before the loop, because both of them read the same rows.
        evaluateNozzles(entry, state.gotvList, rows, ui);
        if (hasZone) {
            const ZoneRecord& zone = entry.zones[0];
            const double k = zonePass(zone, rows);
            const std::string zoneName = utf8(fieldBytes(zone.name));
            // Counted apart from the loop because rows of other zones are skipped, and row 1 holds
            // the headings. For nozzles with zone indexes 0, 1, 0, the first goes to table row 2
            // and the third to row 3, with no gap between them.
            int tableRow = 2;
            for (const NozzleRow& row : rows) {
                if (row.zoneIndex != 0)
                    continue;
                putCell(tableRow, 1, utf8(row.sectionName), t);
                putCell(tableRow, 2, zoneName, t);
                putCell(tableRow, 3, numberText(roundHalf(reportFinite(k * row.nozzleMass), 1)), t);
                const std::string unevenness = numberText(roundHalf(row.unevenness, 1));
                if (admin) {
                    putCell(tableRow, 4, numberText(roundHalf(row.pressure, 1)), t);
                    putCell(tableRow, 5, unevenness, t);
                } else {
                    putCell(tableRow, 4, unevenness, t);
                }
                ++tableRow;
            }
        }
    }

    insertBlock("\n\nПлощадь отверстий насадка\n", false, doc);
    if (hasZone) {
        if (entry.zones.size() >= 32767)
            throw VelkorError("Слишком много зон для таблицы: " + std::to_string(entry.zones.size()) + ".");
        WordTable t = addTable(doc, static_cast<int>(entry.zones.size()) + 1, 2, word::wdLineStyleSingle,
                               word::wdLineStyleDouble);
        putCell(1, 1, "Рассматриваемый объем", t);
        putCell(1, 2, "Площадь отверстий насадка, кв.м", t);
        putCell(2, 1, utf8(fieldBytes(entry.zones[0].name)), t);
        putCell(2, 2, figures::nozzleArea(entry), t);
    }

    // This block is printed for an object without zones too, so the agent is looked up again
    // outside the zone branch.
    const GotvRecord& agent = reportAgent(entry, state.gotvList);
    const std::string left = figures::agentInPipes(entry, agent);
    const std::string share = figures::pipeShare(entry, agent);
    insertBlock("\n\nОстаток ГОТВ в трубопроводе, кг\t\t\t\t\t\t\t" + left +
                    "\nОбъем трубопроводов от объема жидкой фазы ГОТВ составляет, %\t\t" + share + "\n",
                false, doc);
    if (!remarks.warnings.empty())
        insertBlock("\n" + remarksBlock(remarks.warnings), false, doc);
}

// The pressure-relief opening of the room: the last block of the results' text, before the schematic's
// pages.
void appendVentBlock(WordDocument& doc, const ObjectEntry& entry, const std::optional<VentFigures>& vent) {
    // An empty list leaves the document untouched, without even a heading. Otherwise the lines are
    // printed whether or not there are vent figures, and the formula line is added when there are.
    const std::vector<ReportLine> lines = ventReportLines(entry, vent);
    if (lines.empty())
        return;
    insertBlock("\n" + std::string(kVentHeading) + "\n\n" + (vent ? std::string(kVentFormula) + "\n" : ""),
                false, doc);
    WordTable t =
        addTable(doc, static_cast<int>(lines.size()), 2, word::wdLineStyleNone, word::wdLineStyleNone);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        putCell(static_cast<int>(i) + 1, 1, lines[i].caption, t);
        putCell(static_cast<int>(i) + 1, 2, "\t\t\t" + lines[i].value, t);
    }
}

// A picture's file that lives while the picture is put into the document.
class TemporaryPicture final {
public:
    explicit TemporaryPicture(const std::string& bytes) {
        std::error_code ec;
        std::string name = (std::filesystem::temp_directory_path(ec) / "velkor-schematic-XXXXXX").string();
        // mkstemp creates the file and replaces the six X characters in place, which is why the
        // name is a writable string and the path is stored only after the call.
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            throw VelkorError("Не удалось создать временный файл для схемы.");
        m_path = name;
        // A file read back at once and removed: no need to wait for the disk.
        std::size_t written = 0;
        // One write may take only part of the data, so each round goes on from what has been
        // written. If the first call takes 4096 of 10000 bytes, the next one starts at offset 4096
        // with 5904 left. An interrupted call is repeated, and any other failure ends the loop
        // with a short count that is caught below.
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        // close stands first in the condition so that the descriptor is released even after a
        // short write. The file is removed by hand because the destructor does not run for an
        // object whose constructor throws.
        if (::close(fd) != 0 || written != bytes.size()) {
            std::error_code ec;
            std::filesystem::remove(m_path, ec);
            throw VelkorError("Не удалось записать временный файл для схемы.");
        }
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    ~TemporaryPicture() {
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    // A copy would hold the same path, and the first of the two to be destroyed would remove the
    // file under the other.
    TemporaryPicture(const TemporaryPicture&) = delete;
    TemporaryPicture& operator=(const TemporaryPicture&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The last pages: the schematic of the network with the nozzles' figures, one picture per page, a large
// network cut between subtrees over several pages.
void appendSchematic(WordDocument& doc, const ObjectEntry& entry, const AppState& state,
                     const std::string& moduleTypeText) {
    if (!entry.network)
        return;
    SchematicOptions options;
    options.moduleTypeText = moduleTypeText;
    // The figures are asked for only when the record says that the hydraulic calculation has been
    // done; otherwise the scheme is drawn with that option off.
    options.figures = entry.header.hydraulicsDone != 0;
    const std::vector<SchematicScene> pages =
        schematicPages(entry, state, options, kSchematicPageWidth, kSchematicPageHeight, kSchematicMinFont);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const SchematicScene& page = pages[i];
        const std::string sheet = pages.size() > 1 ? ", лист " + std::to_string(i + 1) : std::string();
        insertBlock("\f" + std::string(kSchematicHeading) + sheet + "\n", false, doc);
        // The picture is shrunk to fit but not enlarged, since 1.0 is among the candidates. A
        // scene of 934 x 340 gives min(1, 0.5, 2) = 0.5 and is placed as 467 x 170, while one of
        // 300 x 200 keeps its size. Using one factor for both sides preserves the proportions.
        const double scale =
            std::min({1.0, kSchematicPageWidth / page.width, kSchematicPageHeight / page.height});
        // A vector picture: sharp at any printer's resolution, small, and quick to write and to open.
        TemporaryPicture picture(drawingEmf(page));
        // Collapsing turns the range over the whole document into an empty position after the
        // heading, and the picture goes there. The temporary file lasts until the end of this loop
        // pass, so it still exists when AddPicture gets its path.
        WordRange end = doc.Range();
        end.Collapse(word::wdCollapseEnd);
        WordInlineShape shape = end.InlineShapes().AddPicture(picture.path());
        shape.Width(page.width * scale);
        shape.Height(page.height * scale);
        insertBlock("\n", false, doc);
    }
}

} // namespace

// The range is taken anew and covers all earlier text, so the alignment given by the last call
// holds for the whole document.
void insertBlock(const std::string& text, bool centred, WordDocument& document) {
    WordRange range = document.Range();
    range.Font().Name(kReportFont);
    range.InsertAfter(text);
    range.ParagraphFormat().Alignment(centred ? word::wdAlignParagraphCenter : word::wdAlignParagraphLeft);
}

// The range is collapsed first so that the table is added after the existing content and not over
// it.
WordTable addTable(WordDocument& document, int rows, int columns, int insideLineStyle, int outsideLineStyle) {
    WordRange range = document.Range();
    range.Collapse(word::wdCollapseEnd);
    WordTable table = range.Tables().Add(range, rows, columns);
    table.Borders().InsideLineStyle(insideLineStyle);
    table.Borders().OutsideLineStyle(outsideLineStyle);
    return table;
}

void putCell(int row, int column, const std::string& text, WordTable& table) {
    table.Cell(row, column).Range().InsertAfter(text);
}

void writeHydraulicReport(const ObjectEntry& entry, const AppState& state, const std::string& moduleTypeText,
                          UserInterface& ui, const std::string& fileName, const ReportRemarks& remarks,
                          const std::optional<VentFigures>& vent) {
    // Word is started outside the handler so that the object is still there for Quit once the
    // handler has finished. An exception from a builder skips SaveAs, so a half-built document is
    // not saved.
    WordApplication word(ui);
    runHandler(ui, [&] {
        WordDocument doc = word.Documents().Add();
        doc.Range().Font().Name(kReportFont);
        buildHydraulicReport(doc, entry, state, moduleTypeText, ui, remarks);
        appendVentBlock(doc, entry, vent);
        appendSchematic(doc, entry, state, moduleTypeText);
        doc.SaveAs(fileName);
        doc.Close();
    });
    word.Quit();
}

HydraulicReportInputs hydraulicReportInputs(const ObjectEditorModel& editor) {
    // The values are matched to the fields of HydraulicReportInputs by position. Several
    // neighbours are strings, so a swapped pair would still compile and print under the wrong
    // caption.
    return {editor.modulePosition(),
            editor.moduleText(),
            editor.storedText(EditorBox::ObjectName),
            editor.storedText(EditorBox::ObjectAddress),
            editor.designWarnings(),
            editor.hydraulicsStaleReason(),
            true,
            editor.ventFigures()};
}

void printHydraulicResults(ObjectEntry& entry, const AppState& state, const HydraulicReportInputs& inputs,
                           UserInterface& ui) {
    // Both questions come before the first change to the entry, so a refusal here or a cancelled
    // dialog leaves it as it was.
    if (!confirmStalePrint(inputs.staleReason, inputs.askIfStale, ui))
        return;
    FileDialogRequest request;
    request.filter = kHydraulicReportFilter;
    request.initialDir = currentFolder();
    const auto choice = ui.chooseSaveFile(request);
    if (!choice)
        return;
    // The report names the object as its boxes show it: a new object is printed before its first save.
    setFieldText(entry.header.objectName, inputs.objectName);
    setFieldText(entry.header.objectAddress, inputs.objectAddress);
    // The printed characteristics are those of the network as it stands, each zone on its own.
    distributeCharacteristics(entry, state, inputs.moduleTypePosition, /*groupZones=*/false);
    const ReportRemarks remarks{inputs.staleReason, inputs.warnings};
    // The choice follows the selected file type and not the extension typed. Types count from 1 in
    // the order of the filter, so 2 is the text file, and any other index gives the Word document.
    if (choice->filterIndex == kTextFileType)
        writeTextReport(entry, state, ui, choice->path, remarks, inputs.vent);
    else
        writeHydraulicReport(entry, state, inputs.moduleTypeText, ui, choice->path, remarks, inputs.vent);
}

} // namespace velkor
