#include "reports/PartsReport.h"

#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "reports/HydraulicReport.h"
#include "reports/MassReport.h"
#include "reports/WordAutomation.h"

#include <filesystem>
#include <iterator>
#include <numeric>
#include <system_error>

namespace velkor {

namespace {

constexpr const char* kReportFont = "Times New Roman";
// The widths of the form's columns, mm on an A3 sheet; the table takes the text width of the A4 page in
// these proportions, the quantity and the note a little wider so that a mass and a note fit.
constexpr double kColumnWidths[] = {14, 88, 38, 18, 27, 14, 20, 18, 45};
static_assert(std::size(kColumnWidths) == std::size(kPartsColumns));

std::string currentFolder() {
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    return ec ? std::string() : dir.string();
}

// Appends paragraphs at the end of the document with their own alignment.
void appendText(WordDocument& doc, const std::string& text, int alignment) {
    WordRange range = doc.Range();
    range.Collapse(word::wdCollapseEnd);
    range.Font().Name(kReportFont);
    range.InsertAfter(text);
    range.ParagraphFormat().Alignment(alignment);
}

void buildPartsReport(WordDocument& doc, const std::vector<PartRow>& rows, const PartsReportInputs& in) {
    doc.PageSetup().Orientation(word::wdOrientLandscape);
    appendText(doc, std::string(kPartsHeading) + "\n\n", word::wdAlignParagraphCenter);
    std::string contract = "Договор: №" + (in.contractNo.empty() ? std::string() : " " + in.contractNo);
    if (!in.contractDate.empty())
        contract += " от " + in.contractDate;
    appendText(doc, contract + "\nОбъект: " + in.objectName + ", " + in.objectAddress + ".\n\n",
               word::wdAlignParagraphLeft);

    const int columns = static_cast<int>(std::size(kPartsColumns));
    WordTable t = addTable(doc, static_cast<int>(rows.size()) + 1, columns, word::wdLineStyleSingle,
                           word::wdLineStyleSingle);
    const double total = std::accumulate(std::begin(kColumnWidths), std::end(kColumnWidths), 0.0);
    const double width = doc.PageSetup().TextWidth();
    for (int c = 1; c <= columns; ++c) {
        t.Columns(c).Width(width * kColumnWidths[c - 1] / total);
        putCell(1, c, kPartsColumns[c - 1], t);
    }
    int r = 2;
    for (const PartRow& row : rows) {
        putCell(r, 1, std::to_string(row.position), t);
        putCell(r, 2, row.name, t);
        putCell(r, 3, row.type, t);
        putCell(r, 6, row.unit, t);
        putCell(r, 7, quantityText(row), t);
        putCell(r, 9, row.note, t);
        ++r;
    }
    appendText(doc, "\n", word::wdAlignParagraphLeft);
}

} // namespace

PartsReportInputs partsReportInputs(const ObjectEditorModel& editor) {
    return {editor.modulePosition(), editor.storedText(EditorBox::ContractNo),
            contractDateText(editor.contractDate()), editor.storedText(EditorBox::ObjectName),
            editor.storedText(EditorBox::ObjectAddress)};
}

void writePartsReport(const std::vector<PartRow>& rows, const PartsReportInputs& inputs, UserInterface& ui,
                      const std::string& fileName) {
    WordApplication word(ui);
    runHandler(ui, [&] {
        WordDocument doc = word.Documents().Add();
        doc.Range().Font().Name(kReportFont);
        buildPartsReport(doc, rows, inputs);
        doc.SaveAs(fileName);
        doc.Close();
    });
    word.Quit();
}

void printPartsList(const ObjectEntry& entry, const AppState& state, const PartsReportInputs& inputs,
                    UserInterface& ui) {
    if (entry.header.hydraulicsDone == 0) {
        ui.message(kPartsNeedHydraulics);
        return;
    }
    // The rows first: a book entry the object names and the book lacks stops the command before the
    // dialog.
    const std::vector<PartRow> rows = partsList(entry, state, inputs.moduleTypePosition);
    FileDialogRequest request;
    request.filter = kWordDocumentFilter;
    request.initialDir = currentFolder();
    const auto choice = ui.chooseSaveFile(request);
    if (!choice)
        return;
    writePartsReport(rows, inputs, ui, choice->path);
}

} // namespace velkor
