#pragma once

// The report of the agent mass calculation, as a Word document.

#include "model/ObjectRecords.h"

#include <string>

namespace velkor {

class ObjectEditorModel;
class UserInterface;

// The file type of the save dialog of the mass report.
inline constexpr const char* kWordDocumentFilter = "Документ Word|*.docx";

// The object editor's boxes that the mass report prints or stores, as the user sees them.
struct MassReportBoxes {
    std::string agentName;         // "ГОТВ:"
    std::string moduleType;        // "Тип модуля:"
    std::string tMin;              // "Tmin:", integer
    std::string t0;                // "T0:", integer
    std::string altitude;          // "Высота над уровнем моря:", integer
    std::string pipeVolume;        // "Объем трубопровода:", decimal
    std::string massConcentration; // normative mass concentration, decimal
    std::string fillRatio;         // "Коэффициент заполнения:" result, decimal
    std::string moduleCount;       // "Количество модулей:" result, integer
};

// The boxes as the object editor shows them now.
MassReportBoxes massReportBoxes(const ObjectEditorModel& editor);

// The "Печать" button of the calculation panel: asks for the file (starting in the current directory);
// after a cancel nothing happens, otherwise writeMassReport with the name as chosen.
void printMassCalculation(ObjectEntry& entry, const MassReportBoxes& boxes, UserInterface& ui);

// Stores the seven values of the boxes into the entry's header (they stay there), and saves the document
// of the mass calculation under fileName. A failure after Word has started is shown through `ui`; Word
// is ended on every path.
void writeMassReport(ObjectEntry& entry, const MassReportBoxes& boxes, UserInterface& ui,
                     const std::string& fileName);

} // namespace velkor
