#include "reports/PartsReport.h"

#include "core/Cp1251.h"
#include "core/File1.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "reports/HydraulicReport.h"
#include "reports/TextReport.h"
#include "reports/WordAutomation.h"

#include <filesystem>
#include <iterator>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

namespace velkor {

namespace {

constexpr const char* kReportFont = "Times New Roman";
// The widths of the form's columns, mm on an A3 sheet; the table takes the text width of the A4 page in
// these proportions, the quantity and the note a little wider so that a mass and a note fit.
constexpr double kColumnWidths[] = {14, 85, 38, 18, 30, 14, 20, 18, 45};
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

// The heading lines of both forms: the contract, then the object.
std::string contractLine(const PartsReportInputs& in) {
    std::string contract = "Договор: №" + (in.contractNo.empty() ? std::string() : " " + in.contractNo);
    if (!in.contractDate.empty())
        contract += " от " + in.contractDate;
    return contract;
}

std::string objectLine(const PartsReportInputs& in) {
    std::string line = "Объект:";
    for (const std::string* part : {&in.objectName, &in.objectAddress})
        if (!part->empty())
            line += (line.back() == ':' ? " " : ", ") + *part;
    return line + ".";
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(";\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c == '\n' ? ' ' : c;
    }
    return quoted + "\"";
}

void buildPartsReport(WordDocument& doc, const std::vector<PartRow>& rows, const PartsReportInputs& in) {
    doc.PageSetup().Orientation(word::wdOrientLandscape);
    appendText(doc, std::string(kPartsHeading) + "\n\n", word::wdAlignParagraphCenter);
    appendText(doc, contractLine(in) + "\n" + objectLine(in) + "\n\n", word::wdAlignParagraphLeft);

    const int columns = static_cast<int>(std::size(kPartsColumns));
    const std::vector<PartsTableLine> lines = partsTableLines(rows);
    WordTable t = addTable(doc, static_cast<int>(lines.size()) + 1, columns, word::wdLineStyleSingle,
                           word::wdLineStyleSingle);
    const double total = std::accumulate(std::begin(kColumnWidths), std::end(kColumnWidths), 0.0);
    const double width = doc.PageSetup().TextWidth();
    for (int c = 1; c <= columns; ++c) {
        t.Columns(c).Width(width * kColumnWidths[c - 1] / total);
        putCell(1, c, kPartsColumns[c - 1], t);
    }
    int r = 2;
    for (const PartsTableLine& line : lines) {
        const std::vector<std::string> cells = partsCells(line);
        for (int c = 1; c <= columns; ++c)
            if (!cells[static_cast<std::size_t>(c - 1)].empty())
                putCell(r, c, cells[static_cast<std::size_t>(c - 1)], t);
        ++r;
    }
    appendText(doc, "\n", word::wdAlignParagraphLeft);
}

} // namespace

std::vector<PartsTableLine> partsTableLines(const std::vector<PartRow>& rows) {
    std::vector<PartsTableLine> lines;
    for (const PartRow& row : rows) {
        if (lines.empty() || lines.back().section != row.section)
            lines.push_back({nullptr, row.section});
        lines.push_back({&row, row.section});
    }
    return lines;
}

std::vector<std::string> partsCells(const PartsTableLine& line) {
    if (!line.row) {
        std::vector<std::string> cells(std::size(kPartsColumns));
        cells[1] = kPartSectionTitles[static_cast<int>(line.section)];
        return cells;
    }
    const PartRow& row = *line.row;
    return {std::to_string(row.position),
            row.name,
            row.type,
            {},
            {},
            row.unit,
            quantityText(row),
            row.unitMass > 0 ? numberText(row.unitMass) : std::string(),
            row.note};
}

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
    request.filter = kPartsReportFilter;
    request.initialDir = currentFolder();
    const auto choice = ui.chooseSaveFile(request);
    if (!choice)
        return;
    if (choice->filterIndex == kTextFileType)
        writePartsText(rows, inputs, ui, choice->path);
    else
        writePartsReport(rows, inputs, ui, choice->path);
}

std::string partsText(const std::vector<PartRow>& rows, const PartsReportInputs& inputs) {
    std::string text =
        std::string(kPartsHeading) + "\n\n" + contractLine(inputs) + "\n" + objectLine(inputs) + "\n\n";
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            text += (c == 0 ? "" : ";") + csvField(cells[c]);
        text += "\n";
    };
    line(std::vector<std::string>(std::begin(kPartsColumns), std::end(kPartsColumns)));
    for (const PartsTableLine& l : partsTableLines(rows))
        line(partsCells(l));
    return text;
}

void writePartsText(const std::vector<PartRow>& rows, const PartsReportInputs& inputs, UserInterface& ui,
                    const std::string& fileName) {
    std::string bytes;
    for (const char c : toCp1251(partsText(rows, inputs))) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    if (!writeFileAtomically(fileName + ".txt", bytes))
        ui.message(kFileOpenError);
}

} // namespace velkor
