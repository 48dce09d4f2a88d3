#include "reports/PartsReport.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "core/UserSettings.h"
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
static_assert(std::size(kPartsColumnWidthsMm) == std::size(kPartsColumns));

// The sheet and its frame, mm (ГОСТ Р 21.101: 20 mm from the left edge for binding, 5 mm elsewhere).
constexpr double kFrameLeft = 20;
constexpr double kFrameOther = 5;
constexpr double kA3Width = 420, kA3Height = 297, kA4Width = 297, kA4Height = 210;
// The main inscription: 185 mm wide, rows 5 mm high; form 5 of 8 rows, form 6 of 3.
constexpr double kStampWidth = 185;
constexpr double kStampRow = 5;
constexpr int kForm5Rows = 8;
constexpr int kForm6Rows = 3;
// Its columns, mm: Изм., Кол.уч., Лист, № док., Подп., Дата, then the fields on the right.
constexpr double kStampLeft[] = {10, 10, 10, 10, 15, 10};
constexpr double kForm5Right[] = {70, 15, 15, 20};
constexpr double kForm6Right[] = {110, 10};
constexpr double kFrameLine = 0.5;   // mm; the inscription's lines 1.5 pt, the form's 0.5 pt
constexpr double kTextSize = 10;     // points, the list's text
constexpr double kStampSize = 8;     // points, the inscription's small texts
constexpr double kTitleSize = 11;    // points, its code and title
constexpr double kGapAboveTable = 3; // mm, between the frame's top line and the table
// The cells' left and right padding, mm. A table's lines stand that far left of the text margin, so the
// margins are moved by it to put the list's outer lines on the frame.
constexpr double kListPadding = 1.5;
constexpr double kStampPadding = 0.5;

int mm(double v) {
    return docx::twipsFromMm(v);
}

std::string objectText(const PartsReportInputs& in) {
    std::string text = in.objectName;
    if (!in.objectAddress.empty())
        text += (text.empty() ? "" : ", ") + in.objectAddress;
    return text;
}

// A cell of the inscription: the text in one small paragraph, centred unless told.
docx::Row& stampCell(docx::Row& row, const std::string& text, double size = kStampSize,
                     docx::Align align = docx::Align::Center, bool bold = false) {
    docx::RunFormat f{kReportFont, size, bold, false};
    row.cell(text, f, align);
    docx::Paragraph& p = row.lastCell().paragraph();
    p.format.spaceBefore = 0;
    p.format.spaceAfter = 0;
    p.mark = f;
    row.lastCell().valign = docx::VerticalAlign::Center;
    return row;
}

// The footer's inscription beside an empty, borderless first column that takes the rest of the text width,
// so that the inscription sits in the frame's bottom right corner.
docx::Table& stampTable(docx::HeaderFooter& footer, double textWidth, const double* right, std::size_t n) {
    std::vector<int> columns{mm(textWidth - kStampWidth - (kListPadding - kStampPadding))};
    for (const double w : kStampLeft)
        columns.push_back(mm(w));
    for (std::size_t i = 0; i < n; ++i)
        columns.push_back(mm(right[i]));
    docx::Table& t = footer.table(columns, docx::Borders::all(docx::LineStyle::Single, 8));
    t.cellMargin = mm(kStampPadding);
    return t;
}

docx::Row& stampRow(docx::Table& t) {
    docx::Row& row = t.addRow().setHeight(mm(kStampRow), true);
    // The first cell is outside the inscription: no line but the inscription's left one.
    row.cell();
    docx::Borders none;
    none.top = none.left = none.bottom = docx::Border{docx::LineStyle::None, 0};
    row.lastCell().borders = none;
    return row;
}

// A cell continued from the row above (a vertical merge).
void continued(docx::Row& row, int span = 1) {
    row.cell();
    row.lastCell().merge = docx::VerticalMerge::Continue;
    row.lastCell().span = span;
}

docx::Row& field(docx::Row& row, const char* code, double size = kStampSize) {
    row.cell();
    docx::Paragraph& p = row.lastCell().paragraph();
    p.format.align = docx::Align::Center;
    p.format.spaceBefore = 0;
    p.format.spaceAfter = 0;
    p.field(code, "1", {kReportFont, size, false, false});
    row.lastCell().valign = docx::VerticalAlign::Center;
    return row;
}

// Form 5, the first sheet: the document code and the object over the columns on the right; the
// signatures on the left; the title, the stage, the sheet and the number of sheets, the organisation.
void form5(docx::HeaderFooter& footer, double textWidth, const PartsReportInputs& in) {
    docx::Table& t = stampTable(footer, textWidth, kForm5Right, std::size(kForm5Right));
    const TitleBlock& s = in.stamp;
    const std::string code = s.code.empty() ? defaultDocumentCode(in.contractNo) : s.code;
    // Rows 1-2: the changes' rows (left empty) and the code; row 3: the captions and the object.
    for (int r = 0; r < 2; ++r) {
        docx::Row& row = stampRow(t);
        for (std::size_t c = 0; c < std::size(kStampLeft); ++c)
            stampCell(row, "");
        if (r == 0) {
            stampCell(row, code, kTitleSize, docx::Align::Center, true);
            row.lastCell().span = 4;
            row.lastCell().merge = docx::VerticalMerge::Restart;
        } else {
            continued(row, 4);
        }
    }
    docx::Row& captions = stampRow(t);
    for (const char* c : {"Изм.", "Кол.уч.", "Лист", "№ док.", "Подп.", "Дата"})
        stampCell(captions, c);
    stampCell(captions, objectText(in));
    captions.lastCell().span = 4;
    // Rows 4-8: the signatures; the title over them; the stage, sheet and sheets; the organisation.
    const std::pair<const char*, const std::string*> people[] = {{"Разраб.", &s.developer},
                                                                 {"Пров.", &s.checker},
                                                                 {"", nullptr},
                                                                 {"Н. контр.", &s.normControl},
                                                                 {"Утв.", &s.approver}};
    for (int r = 0; r < 5; ++r) {
        docx::Row& row = stampRow(t);
        stampCell(row, people[r].first, kStampSize, docx::Align::Left);
        row.lastCell().span = 2;
        stampCell(row, people[r].second ? *people[r].second : std::string(), kStampSize, docx::Align::Left);
        row.lastCell().span = 2;
        stampCell(row, ""); // the signature
        stampCell(row, ""); // its date
        if (r == 0) {
            stampCell(row, "Спецификация оборудования, изделий и материалов", kTitleSize);
            row.lastCell().merge = docx::VerticalMerge::Restart;
            stampCell(row, "Стадия");
            stampCell(row, "Лист");
            stampCell(row, "Листов");
        } else if (r == 1) {
            continued(row);
            stampCell(row, s.stage);
            field(row, "PAGE");
            field(row, "NUMPAGES");
        } else {
            continued(row);
            if (r == 2) {
                stampCell(row, s.organisation);
                row.lastCell().span = 3;
                row.lastCell().merge = docx::VerticalMerge::Restart;
            } else {
                continued(row, 3);
            }
        }
    }
    static_assert(kForm5Rows == 8);
}

// Form 6, the following sheets: the changes' rows, the code, the sheet.
void form6(docx::HeaderFooter& footer, double textWidth, const PartsReportInputs& in) {
    docx::Table& t = stampTable(footer, textWidth, kForm6Right, std::size(kForm6Right));
    const std::string code = in.stamp.code.empty() ? defaultDocumentCode(in.contractNo) : in.stamp.code;
    for (int r = 0; r < kForm6Rows; ++r) {
        docx::Row& row = stampRow(t);
        if (r < 2) {
            for (std::size_t c = 0; c < std::size(kStampLeft); ++c)
                stampCell(row, "");
        } else {
            for (const char* c : {"Изм.", "Кол.уч.", "Лист", "№ док.", "Подп.", "Дата"})
                stampCell(row, c);
        }
        if (r == 0) {
            stampCell(row, code, kTitleSize, docx::Align::Center, true);
            row.lastCell().merge = docx::VerticalMerge::Restart;
            stampCell(row, "Лист");
        } else {
            continued(row);
            if (r == 1) {
                field(row, "PAGE", kTitleSize);
                row.lastCell().merge = docx::VerticalMerge::Restart;
            } else {
                continued(row);
            }
        }
    }
}

// The frame of a sheet, drawn from a header paragraph.
docx::HeaderFooter frameHeader(double sheetWidth, double sheetHeight) {
    docx::HeaderFooter h;
    docx::Paragraph& p = h.paragraph();
    p.format.spaceBefore = 0;
    p.format.spaceAfter = 0;
    p.mark = {kReportFont, 1, false, false};
    p.shape(docx::Shape::rectangle(kFrameLeft, kFrameOther, sheetWidth - kFrameLeft - kFrameOther,
                                   sheetHeight - 2 * kFrameOther, kFrameLine));
    return h;
}

std::string currentFolder() {
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    return ec ? std::string() : dir.string();
}

// The heading lines of the text form: the contract, then the object.
std::string contractLine(const PartsReportInputs& in) {
    std::string contract = "Договор: №" + (in.contractNo.empty() ? std::string() : " " + in.contractNo);
    if (!in.contractDate.empty())
        contract += " от " + in.contractDate;
    return contract;
}

std::string objectLine(const PartsReportInputs& in) {
    std::string line = "Объект:";
    // The colon still at the end shows that nothing has been added yet, so the first non-empty
    // part follows a space and the next one a comma. With the name empty, the address directly
    // follows the caption.
    for (const std::string* part : {&in.objectName, &in.objectAddress})
        if (!part->empty())
            line += (line.back() == ':' ? " " : ", ") + *part;
    return line + ".";
}

// Text without a separator, quote or line break passes unchanged. Otherwise A"1;B becomes
// "A""1;B", and a line break inside becomes a space so that a row stays on one line.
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
    PartsReportInputs in{editor.modulePosition(),
                         editor.storedText(EditorBox::ContractNo),
                         contractDateText(editor.contractDate()),
                         editor.storedText(EditorBox::ObjectName),
                         editor.storedText(EditorBox::ObjectAddress),
                         editor.designWarnings(),
                         editor.hydraulicsStaleReason()};
    in.stamp = titleBlockFrom(readUserSettings(userSettingsPath()));
    return in;
}

docx::Document partsDocument(const std::vector<PartRow>& rows, const PartsReportInputs& in) {
    const bool a4 = in.stamp.sheet == ListSheet::A4;
    const double sheetWidth = a4 ? kA4Width : kA3Width;
    const double sheetHeight = a4 ? kA4Height : kA3Height;
    const double textWidth = sheetWidth - kFrameLeft - kFrameOther;

    docx::Document doc;
    docx::Section& s = doc.addSection(a4 ? docx::PageSetup::a4(true) : docx::PageSetup::a3(true));
    s.page.left = mm(kFrameLeft + kListPadding);
    s.page.right = mm(kFrameOther - kListPadding);
    s.page.top = mm(kFrameOther + kGapAboveTable);
    s.page.header = mm(kFrameOther);
    // The footers' inscriptions stand on the frame's bottom line and push the text up by their height:
    // 40 mm on the first sheet, 15 mm on the others.
    s.page.footer = mm(kFrameOther);
    s.page.bottom = mm(kFrameOther + kForm6Rows * kStampRow);
    s.header = frameHeader(sheetWidth, sheetHeight);
    s.firstHeader = frameHeader(sheetWidth, sheetHeight);
    form6(s.footer.emplace(), textWidth, in);
    form5(s.firstFooter.emplace(), textWidth, in);

    // The form's columns, scaled to the frame's width on A4.
    const double total =
        std::accumulate(std::begin(kPartsColumnWidthsMm), std::end(kPartsColumnWidthsMm), 0.0);
    std::vector<int> columns;
    for (const double w : kPartsColumnWidthsMm)
        columns.push_back(mm(w * textWidth / total));
    const docx::RunFormat text{kReportFont, kTextSize, false, false};
    if (!in.staleReason.empty())
        s.paragraph(kStaleHeading, {kReportFont, kTextSize, true, false}).format.align = docx::Align::Center;
    docx::Table& t = s.table(columns, docx::Borders::all(docx::LineStyle::Single, 8));
    t.cellMargin = mm(kListPadding);
    docx::Row& header = t.addRow().repeatAsHeader().keepTogether();
    for (const char* caption : kPartsColumns) {
        header.cell(caption, text, docx::Align::Center);
        header.lastCell().valign = docx::VerticalAlign::Center;
    }
    for (const PartsTableLine& line : partsTableLines(rows)) {
        docx::Row& row = t.addRow().keepTogether();
        const std::vector<std::string> cells = partsCells(line);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            docx::RunFormat f = text;
            // A section's title in the name column, bold and centred; numbers centred.
            f.bold = line.row == nullptr;
            const docx::Align align =
                line.row == nullptr || (c != 1 && c != 2 && c != 8) ? docx::Align::Center : docx::Align::Left;
            row.cell(cells[c], f, align);
        }
    }
    // The design checks' remarks, a paragraph a line, close the list.
    if (const std::string remarks = remarksBlock(in.warnings); !remarks.empty()) {
        s.paragraph({}, text);
        for (std::size_t from = 0, to; (to = remarks.find('\n', from)) != std::string::npos; from = to + 1)
            s.paragraph(remarks.substr(from, to - from), text);
    }
    // Without remarks the body and the footers end with their tables: the writer closes them with a paragraph
    // of a twip's height, so that a table that fills its sheet is not followed by an empty one and the
    // inscriptions stand on the frame's line.
    return doc;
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
    for (const PartsTableLine& l : partsTableLines(rows))
        line(partsCells(l));
    if (!inputs.warnings.empty())
        text += "\n" + remarksBlock(inputs.warnings);
    return text;
}

void writePartsText(const std::vector<PartRow>& rows, const PartsReportInputs& inputs, UserInterface& ui,
                    const std::string& fileName) {
    if (!writeFileAtomically(fileName + ".txt", withCrLf(toCp1251(partsText(rows, inputs)))))
        ui.message(kFileOpenError);
}

} // namespace velkor
