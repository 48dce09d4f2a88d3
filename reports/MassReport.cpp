/*
 * Prints the mass calculation of an object as a Word document, using the texts shown in the
 * editor's boxes. massReportBoxes takes those texts from the editor, and printMassCalculation asks
 * for the file and passes them to writeMassReport. Building the report also parses the boxes into
 * the object's record, so printing changes the entry that the caller passed in.
 */
#include "reports/MassReport.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "reports/WordAutomation.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace velkor {

namespace {

constexpr const char* kReportFont = "Times New Roman";
// Captions of the editor that the report prints next to their values.
constexpr const char* kAltitudeCaption = "Высота над уровнем моря:";
constexpr const char* kPipeVolumeCaption = "Объем трубопровода:";
constexpr const char* kCubicMetresCaption = "куб.м.";

// The fields are assigned one after another, so if one of the readers throws, those before it
// already hold the new values.
void storeBoxes(ObjectRecord& h, const MassReportBoxes& boxes) {
    h.tMin = readInteger(boxes.tMin);
    h.t0 = readInteger(boxes.t0);
    h.altitude = readInteger(boxes.altitude);
    h.pipeVolume = readDecimal(boxes.pipeVolume);
    h.massConcentrationNorm = readDecimal(boxes.massConcentration);
    h.fillRatio = readDecimal(boxes.fillRatio);
    h.moduleCount = readInteger(boxes.moduleCount);
}

void buildMassReport(WordRange& range, ObjectEntry& entry, const MassReportBoxes& boxes) {
    ObjectRecord& h = entry.header;
    std::string block = "РАСЧЕТ МАССЫ ГАЗОВОГО ОГНЕТУШАШЕГО ВЕЩЕСТВА\n\nТип ГОТВ: " + boxes.agentName +
                        "\nТип модуля: " + boxes.moduleType + "\n";
    // The boxes are parsed before anything is inserted, and the lines below print the parsed
    // numbers from the record, not the typed text. The zone's mass, the total mass and the pipe
    // residue are not calculated here: they are printed as the entry holds them.
    storeBoxes(h, boxes);
    // The value printed as Tmax is T0.
    block += "Tmin = " + std::to_string(h.tMin) + ",  Tmax = " + std::to_string(h.t0) + "\n";
    block += std::string(kAltitudeCaption) + " " + std::to_string(h.altitude) + "м\n";
    block += std::string(kPipeVolumeCaption) + " " + numberText(h.pipeVolume) + kCubicMetresCaption + "\n";
    range.InsertAfter(block);

    if (!entry.zones.empty()) {
        const ZoneRecord& zone = entry.zones[0];
        range.InsertAfter("\nЗона: " + fromCp1251(fieldBytes(zone.name)) + "\n");
        // The dimensions and the mass come from the first zone, but the concentration is the
        // object's own, just read from its box.
        range.InsertAfter("\tДлина/ширина/высота: " + numberText(zone.length) + "x" + numberText(zone.width) +
                          "x" + numberText(zone.height) +
                          "м\n\tОгнетушащая концентрация: " + numberText(h.massConcentrationNorm) +
                          "кг/м³\n\tМасса газа: " + numberText(zone.mass) + "кг\n");
    }

    range.InsertAfter("\nОбщая масса ГОТВ: " + numberText(h.totalMass) + "кг\nКоличество модулей: " +
                      std::to_string(h.moduleCount) + "\nКоэффициент заполнения: " + numberText(h.fillRatio) +
                      "\nОстаток ГОТВ в трубопроводе: " + numberText(h.pipeResidue) + "кг\n");
}

} // namespace

MassReportBoxes massReportBoxes(const ObjectEditorModel& editor) {
    MassReportBoxes b;
    const auto agents = editor.agentItems();
    const int agent = editor.agentPosition();
    // The position is checked against both ends of the list before it is used as an index. With
    // three agents, 0 to 2 are accepted, and anything else, such as -1 for no selection, leaves
    // the name at its default.
    if (agent >= 0 && static_cast<std::size_t>(agent) < agents.size())
        b.agentName = agents[static_cast<std::size_t>(agent)];
    b.moduleType = editor.moduleText();
    b.tMin = editor.text(EditorBox::Tmin);
    b.t0 = editor.text(EditorBox::T0);
    b.altitude = editor.text(EditorBox::Altitude);
    b.pipeVolume = editor.text(EditorBox::PipeVolume);
    b.massConcentration = editor.text(EditorBox::Concentration);
    b.fillRatio = editor.text(EditorBox::FillRatio);
    b.moduleCount = editor.text(EditorBox::ModuleCount);
    return b;
}

void writeMassReport(ObjectEntry& entry, const MassReportBoxes& boxes, UserInterface& ui,
                     const std::string& fileName) {
    WordApplication word(ui);
    // An exception while the boxes are parsed or the text is built skips SaveAs, so no partial
    // report is saved.
    runHandler(ui, [&] {
        WordDocument doc = word.Documents().Add();
        WordRange range = doc.Range();
        range.Font().Name(kReportFont);
        buildMassReport(range, entry, boxes);
        doc.SaveAs(fileName);
        doc.Close();
    });
    word.Quit();
}

void printMassCalculation(ObjectEntry& entry, const MassReportBoxes& boxes, UserInterface& ui) {
    FileDialogRequest request;
    request.filter = kWordDocumentFilter;
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    request.initialDir = ec ? std::string() : dir.string();
    const auto choice = ui.chooseSaveFile(request);
    // A cancelled dialog returns before the boxes are stored, so the entry stays unchanged.
    if (!choice)
        return;
    writeMassReport(entry, boxes, ui, choice->path);
}

} // namespace velkor
