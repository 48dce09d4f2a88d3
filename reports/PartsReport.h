#pragma once

// The equipment list ("Спецификация оборудования, изделий и материалов") as a Word document on the ГОСТ
// 21.110 form 1 (A3 landscape, or A4 landscape scaled), with the frame and the main inscription of ГОСТ
// Р 21.101 on every sheet, or as a text file; both print the rows of partsList.

#include "editor/TitleBlock.h"
#include "model/AppState.h"
#include "model/ObjectRecords.h"
#include "reports/DocumentModel.h"
#include "reports/HydraulicReport.h"
#include "reports/PartsList.h"

#include <string>
#include <vector>

namespace velkor {

class ObjectEditorModel;
class UserInterface;

// The columns of the form, left to right.
inline constexpr const char* kPartsColumns[] = {"Поз.",       "Наименование и техническая характеристика",
                                                "Тип, марка", "Код",
                                                "Поставщик",  "Ед. изм.",
                                                "Кол.",       "Масса 1 ед., кг",
                                                "Примечание"};
inline constexpr const char* kPartsHeading = "СПЕЦИФИКАЦИЯ ОБОРУДОВАНИЯ, ИЗДЕЛИЙ И МАТЕРИАЛОВ";
// The file types of the save dialog: those of the hydraulic results (Word, or text as the second type).
inline constexpr const char* kPartsReportFilter = kHydraulicReportFilter;
// Told when the command runs without current hydraulic results.
inline constexpr const char* kPartsNeedHydraulics =
    "Спецификация составляется по результатам гидравлического расчета. Выполните расчет.";

// What the document's heading prints besides the rows, as the object editor's boxes show it now.
struct PartsReportInputs {
    int moduleTypePosition = -1;           // "Тип модуля" in the agent's module list
    std::string contractNo;                // "№ договора:"
    std::string contractDate;              // "Дата договора", dd.mm.yyyy
    std::string objectName;                // "Наименование объекта:"
    std::string objectAddress;             // "Адрес объекта:"
    std::vector<DesignWarning> warnings{}; // the design checks of the last successful run: "Замечания"
    std::string staleReason{};             // why the hydraulic results are not current; empty when they are
    bool askIfStale = true;                // ask before writing stale results (velkor-cli asks nothing)
    TitleBlock stamp;                      // the main inscription: the user's settings
};

// The widths of the form's columns, mm, on an A3 sheet (ГОСТ 21.110 form 1).
inline constexpr double kPartsColumnWidthsMm[] = {20, 130, 60, 35, 45, 20, 20, 25, 40};

// The inputs as the editor's boxes show them, with the main inscription from the user's settings file.
PartsReportInputs partsReportInputs(const ObjectEditorModel& editor);

// "Спецификация" of the network tab: nothing but the message when the hydraulic calculation has not
// succeeded; results that are not current since (the stale reason) are told and nothing is written
// unless the answer is Yes. Then asks for the file (starting in the current directory), and after a
// cancel nothing happens; else writePartsText (the text file type) or writePartsReport under the name
// as chosen. Both are headed kStaleHeading for stale results and end with the block "Замечания".
void printPartsList(const ObjectEntry& entry, const AppState& state, const PartsReportInputs& inputs,
                    UserInterface& ui);

// The document of `rows` on its form: one section of landscape sheets framed 20 mm from the left edge
// and 5 mm from the others; the table's header row repeats on every sheet and no row is split; the
// first sheet's footer holds the main inscription of form 5 (185 × 40 mm), the following sheets' that of
// form 6 (185 × 15 mm), with the sheet number (and on the first the number of sheets) as fields.
docx::Document partsDocument(const std::vector<PartRow>& rows, const PartsReportInputs& inputs);

// Builds the document of `rows` and saves it under fileName (".docx" added to a name without an
// extension). A failure is shown through `ui`.
void writePartsReport(const std::vector<PartRow>& rows, const PartsReportInputs& inputs, UserInterface& ui,
                      const std::string& fileName);

// The lines of the list's table after its header: each section's title (in the name column) before its
// first row, then its rows; a section without rows has no title.
struct PartsTableLine {
    const PartRow* row = nullptr; // nullptr: the title line of `section`
    PartSection section = PartSection::Equipment;
};
std::vector<PartsTableLine> partsTableLines(const std::vector<PartRow>& rows);

// The cells of a line in the form's column order.
std::vector<std::string> partsCells(const PartsTableLine& line);

// The list as text: the heading lines, then one line per table line with the form's columns separated by ";"
// (a column holding ";" or a double quote is put in double quotes, its quotes doubled), so that a
// spreadsheet reads it as a table. UTF-8, "\n" line ends.
std::string partsText(const std::vector<PartRow>& rows, const PartsReportInputs& inputs);

// Writes partsText into fileName + ".txt" in Windows-1251 with CR LF line ends; a file that cannot be
// written is told with kFileOpenError.
void writePartsText(const std::vector<PartRow>& rows, const PartsReportInputs& inputs, UserInterface& ui,
                    const std::string& fileName);

} // namespace velkor
