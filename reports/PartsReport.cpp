#include "reports/PartsReport.h"

#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "reports/DocxPackage.h"
#include "reports/HydraulicReport.h"
#include "reports/TextReport.h"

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

// The cells of a row in the form's column order.
std::vector<std::string> cellsOf(const PartRow& row) {
    return {
        std::to_string(row.position), row.name, row.type, {}, {}, row.unit, quantityText(row), {}, row.note};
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

// The list as a document: the heading, the contract and the object, then the table of the form, on a
// landscape A4 sheet.
docx::Document partsDocument(const std::vector<PartRow>& rows, const PartsReportInputs& in) {
    docx::Document doc;
    docx::Section& sheet = doc.addSection(docx::PageSetup::a4(/*landscape=*/true));
    const docx::RunFormat font{kReportFont};
    auto line = [&](const std::string& text, docx::Align align) {
        docx::Paragraph& p = sheet.paragraph(text, font);
        p.format.align = align;
    };
    if (!in.staleReason.empty()) {
        line(kStaleHeading, docx::Align::Center);
        line({}, docx::Align::Center);
    }
    line(kPartsHeading, docx::Align::Center);
    line({}, docx::Align::Center);
    line(contractLine(in), docx::Align::Left);
    line(objectLine(in), docx::Align::Left);
    line({}, docx::Align::Left);

    const double total = std::accumulate(std::begin(kColumnWidths), std::end(kColumnWidths), 0.0);
    std::vector<int> widths;
    for (const double w : kColumnWidths)
        widths.push_back(
            docx::twipsFromPoints(sheet.page.textWidth() / double(docx::kTwipsPerPoint) * w / total));
    docx::Table& t = sheet.table(widths, docx::Borders::all(docx::LineStyle::Single));
    docx::Row& header = t.addRow();
    for (const char* column : kPartsColumns)
        header.cell(column, font, docx::Align::Left);
    for (const PartRow& row : rows) {
        docx::Row& r = t.addRow();
        for (const std::string& cell : cellsOf(row))
            r.cell(cell, font, docx::Align::Left);
    }
    line({}, docx::Align::Left);
    // The design checks' remarks, a paragraph a line, close the list.
    const std::string remarks = remarksBlock(in.warnings);
    for (std::size_t from = 0, to; (to = remarks.find('\n', from)) != std::string::npos; from = to + 1)
        line(remarks.substr(from, to - from), docx::Align::Left);
    line({}, docx::Align::Left);
    return doc;
}

} // namespace

PartsReportInputs partsReportInputs(const ObjectEditorModel& editor) {
    return {editor.modulePosition(),
            editor.storedText(EditorBox::ContractNo),
            contractDateText(editor.contractDate()),
            editor.storedText(EditorBox::ObjectName),
            editor.storedText(EditorBox::ObjectAddress),
            editor.designWarnings(),
            editor.hydraulicsStaleReason()};
}

void writePartsReport(const std::vector<PartRow>& rows, const PartsReportInputs& inputs, UserInterface& ui,
                      const std::string& fileName) {
    runHandler(ui, [&] { docx::save(partsDocument(rows, inputs), docx::docxFileName(fileName)); });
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
    if (!confirmStalePrint(inputs.staleReason, inputs.askIfStale, ui))
        return;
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
    std::string text = inputs.staleReason.empty() ? std::string() : std::string(kStaleHeading) + "\n\n";
    text += std::string(kPartsHeading) + "\n\n" + contractLine(inputs) + "\n" + objectLine(inputs) + "\n\n";
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            text += (c == 0 ? "" : ";") + csvField(cells[c]);
        text += "\n";
    };
    line(std::vector<std::string>(std::begin(kPartsColumns), std::end(kPartsColumns)));
    for (const PartRow& row : rows)
        line(cellsOf(row));
    if (!inputs.warnings.empty())
        text += "\n" + remarksBlock(inputs.warnings);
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
