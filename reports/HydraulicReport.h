#pragma once

// The report of the hydraulic results: a Word document, or the text report when the user picks the text
// file type.

#include "model/AppState.h"
#include "model/ObjectRecords.h"
#include "network/VentArea.h"
#include "reports/ReportRemarks.h"
#include "reports/WordAutomation.h"

#include <optional>
#include <string>

namespace velkor {

class ObjectEditorModel;
class UserInterface;

// The file types of the save dialog of the hydraulic results.
inline constexpr const char* kHydraulicReportFilter = "Документ Word|*.docx|Текстовый файл|*.txt";
inline constexpr int kTextFileType = 2;

// What the report reads from the object editor besides its working copy.
struct HydraulicReportInputs {
    int moduleTypePosition = -1; // selected item of "Тип модуля" in the agent's module list
    std::string moduleTypeText;  // the text of "Тип модуля", printed
    std::string objectName; // "Наименование объекта:" and "Адрес объекта:" as typed, printed even
    std::string objectAddress;             // before the object has been saved
    std::vector<DesignWarning> warnings{}; // the design checks of the last successful run: "Замечания"
    std::string staleReason{};             // why the results are not current; empty when they are
    bool askIfStale = true;                // ask before writing stale results (velkor-cli asks nothing)
    std::optional<VentFigures> vent{};     // the pressure-relief opening of the current hydraulic results
};

// The module type box and the object's name and address as the object editor shows them now, with the
// editor's design warnings and whether its hydraulic results are current.
HydraulicReportInputs hydraulicReportInputs(const ObjectEditorModel& editor);

// The "Печать" button of the network tab: asks for the file (starting in the current directory); after a
// cancel nothing happens. Otherwise refreshes every nozzle's characteristic without the zone groups, then
// writes the text report (second file type) or the Word document under the name as chosen. A failure of
// the refresh leaves the command before any report (the caller's error convention shows it). Results
// that are not current are told first, and nothing is written unless the answer is Yes.
void printHydraulicResults(ObjectEntry& entry, const AppState& state, const HydraulicReportInputs& inputs,
                           UserInterface& ui);

// Builds the Word document of the hydraulic results and saves it under fileName. A failure after Word
// has started is shown through `ui`; Word is ended on every path. `remarks` heads a document of results
// that are not current and ends its text with the block "Замечания"; the block of the pressure-relief
// opening (figures `vent`) follows it.
void writeHydraulicReport(const ObjectEntry& entry, const AppState& state, const std::string& moduleTypeText,
                          UserInterface& ui, const std::string& fileName, const ReportRemarks& remarks = {},
                          const std::optional<VentFigures>& vent = std::nullopt);

// Appends text to the document in Times New Roman, then aligns the whole document (centred or left).
void insertBlock(const std::string& text, bool centred, WordDocument& document);
// Adds a table of rows x columns at the end of the document with the given inside and outside lines.
WordTable addTable(WordDocument& document, int rows, int columns, int insideLineStyle, int outsideLineStyle);
// Appends text to the cell at row and column (from 1).
void putCell(int row, int column, const std::string& text, WordTable& table);

} // namespace velkor
