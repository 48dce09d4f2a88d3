/*
 * Checks the two effects of printing the mass calculation: the texts of the editor's boxes become
 * numbers in the object's header, and a Word document is written with them. The expected document
 * is joined from a head, a zone block and totals; the zone block is left out for an object without
 * zones. printMassCalculation() asks for the file first and changes nothing when cancelled.
 * writeMassReport() takes the name directly and stores the values even if saving then fails, so
 * the tests look at the header as well as the saved paragraphs.
 */
#include "reports/MassReport.h"

#include "DocxReader.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/File1.h"
#include "core/UserInterface.h"
#include "editor/EditorTestSupport.h"
#include "editor/ObjectEditorModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace velkor {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Header fields that come from boxes are not set here, except a module count of 1, which has to
// give way to the box's 4. The two masses have 14 and 15 significant digits, so rounding in the
// printed text would show.
ObjectEntry massObject(bool withZone) {
    ObjectEntry e;
    e.header.agentIndex = 2;
    e.header.totalMass = 135.80246791357;
    e.header.pipeResidue = 1.5;
    e.header.moduleCount = 1; // replaced by the box
    if (withZone) {
        // The empty braces zero the fields of the zone that are not set below.
        ZoneRecord z{};
        setFieldText(z.name, "Серверная");
        z.length = 10;
        z.width = 5.5;
        z.height = 3;
        z.mass = 123.456789012345;
        z.nozzleCount = 2;
        e.zones.push_back(z);
    }
    return e;
}

// The values are texts, as in the editor. The altitude brings its unit along: "100м" is stored as
// 100 and printed with a single "м".
MassReportBoxes boxes() {
    MassReportBoxes b;
    b.agentName = "Углекислота";
    b.moduleType = "МПА-80";
    b.tMin = "5";
    b.t0 = "20";
    b.altitude = "100м";
    b.pipeVolume = "0.25";
    b.massConcentration = "0.7";
    b.fillRatio = "0.75";
    b.moduleCount = "4";
    return b;
}

// Formatting is checked while the texts are gathered, so each test that reads its document through
// this function also checks for paragraphs without tables, in Times New Roman.
std::vector<std::string> texts(const json& body) {
    std::vector<std::string> out;
    for (const auto& item : body) {
        EXPECT_EQ(item.at("type"), "p") << "the mass report has no tables";
        out.push_back(item.at("text"));
        EXPECT_TRUE(item.at("align").is_null()) << "no alignment is set";
        for (const auto& r : item.at("runs"))
            EXPECT_EQ(r.at("font"), "Times New Roman");
    }
    return out;
}

// The Tmax in the fifth line is the t0 box, 20. A later test replaces that line by its index, 4.
const std::vector<std::string> kHead = {"РАСЧЕТ МАССЫ ГАЗОВОГО ОГНЕТУШАШЕГО ВЕЩЕСТВА",
                                        "",
                                        "Тип ГОТВ: Углекислота",
                                        "Тип модуля: МПА-80",
                                        "Tmin = 5,  Tmax = 20",
                                        "Высота над уровнем моря: 100м",
                                        "Объем трубопровода: 0.25куб.м."};
// The sizes and the gas mass come from the zone record, the concentration from its box.
const std::vector<std::string> kZone = {"", "Зона: Серверная", "\tДлина/ширина/высота: 10x5.5x3м",
                                        "\tОгнетушащая концентрация: 0.7кг/м³",
                                        "\tМасса газа: 123.456789012345кг"};
// The total mass and the residue come from the header, the module count (index 2) and the fill
// ratio from the boxes.
const std::vector<std::string> kTotals = {"",
                                          "Общая масса ГОТВ: 135.80246791357кг",
                                          "Количество модулей: 4",
                                          "Коэффициент заполнения: 0.75",
                                          "Остаток ГОТВ в трубопроводе: 1.5кг",
                                          ""};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(MassReport, PrintsAndStoresTheBoxesWithTheZone) {
    test::TempDir dir;
    test::CurrentDir cwd(dir.path());
    ObjectEntry e = massObject(true);
    RecordingUi ui;
    // Without a queued choice the dialog would count as cancelled and no file would be written.
    ui.fileChoices.push_back(FileChoice{(dir / "mass").string(), 1});
    printMassCalculation(e, boxes(), ui);

    ASSERT_EQ(ui.dialogRequests.size(), 1u);
    EXPECT_EQ(ui.dialogRequests[0].filter, "Документ Word|*.docx");
    EXPECT_EQ(std::filesystem::path(ui.dialogRequests[0].initialDir), std::filesystem::current_path());
    // The message after << is evaluated only when the check fails, so texts()[0] is not read from
    // an empty list.
    EXPECT_TRUE(ui.texts().empty()) << ui.texts()[0];
    EXPECT_THAT(texts(test::bodyOf(test::readDocx(dir / "mass.docx"))),
                ElementsAreArray(join({kHead, kZone, kTotals})));

    EXPECT_EQ(e.header.tMin, 5);
    EXPECT_EQ(e.header.t0, 20);
    EXPECT_EQ(e.header.altitude, 100);
    EXPECT_DOUBLE_EQ(e.header.pipeVolume, 0.25);
    EXPECT_DOUBLE_EQ(e.header.massConcentrationNorm, 0.7);
    EXPECT_DOUBLE_EQ(e.header.fillRatio, 0.75);
    EXPECT_EQ(e.header.moduleCount, 4);
}

TEST(MassReport, WithoutZoneNonNumericBoxesPrintAndStoreZero) {
    test::TempDir dir;
    ObjectEntry e = massObject(false);
    // A value other than 0 beforehand shows that the unreadable box overwrites the field and does
    // not leave the old number.
    e.header.tMin = 7;
    MassReportBoxes b = boxes();
    b.tMin = "abc";
    b.moduleCount = "";
    RecordingUi ui;
    // This name already ends in ".docx" and is used as it is; the extension is not added twice.
    writeMassReport(e, b, ui, (dir / "nozone.docx").string());
    EXPECT_TRUE(ui.texts().empty());
    std::vector<std::string> head = kHead;
    head[4] = "Tmin = 0,  Tmax = 20";
    std::vector<std::string> totals = kTotals;
    totals[2] = "Количество модулей: 0";
    EXPECT_THAT(texts(test::bodyOf(test::readDocx(dir / "nozone.docx"))),
                ElementsAreArray(join({head, totals})));
    EXPECT_EQ(e.header.tMin, 0);
    EXPECT_EQ(e.header.moduleCount, 0);
}

// From the editor: each of the seven boxes goes into its own field and its own line, the module count
// as the up-down left it after the calculation.
TEST(MassReport, TheEditorsBoxesGoToTheirOwnFieldsAndLines) {
    test::TempDir dir;
    const AppState state = test::factoryState();
    RecordingUi ui;
    ObjectEditorModel editor(state, ui);
    ASSERT_TRUE(editor.open(nullptr, test::kToday));
    test::typeNewObject(editor);
    editor.chooseModule(4);
    // The five typed values all differ, so two boxes swapped on the way to the fields or the lines
    // would be noticed. The minus sign has to survive as well.
    editor.setText(EditorBox::Tmin, "-5");
    editor.setText(EditorBox::T0, "25");
    editor.setText(EditorBox::Altitude, "150");
    editor.setText(EditorBox::PipeVolume, "0.125");
    editor.setText(EditorBox::Concentration, "7.5");
    ASSERT_TRUE(editor.calculateMass());
    // Read before the up-down moves. Three more than the calculated count tells the box's value
    // apart from the calculation's own result.
    const int counted = editor.workingCopy().header.moduleCount;
    editor.setModuleCountPosition(counted + 3);
    ASSERT_EQ(editor.text(EditorBox::ModuleCount), std::to_string(counted + 3));
    const std::string fill = editor.text(EditorBox::FillRatio);

    ui.fileChoices.push_back(FileChoice{(dir / "editor").string(), 1});
    // The report writes into the editor's working copy itself, which is why the stored values are
    // read back from there below.
    printMassCalculation(editor.workingCopy(), massReportBoxes(editor), ui);
    EXPECT_TRUE(ui.texts().empty()) << ui.texts()[0];
    const ObjectRecord& h = editor.workingCopy().header;
    EXPECT_EQ(h.tMin, -5);
    EXPECT_EQ(h.t0, 25);
    EXPECT_EQ(h.altitude, 150);
    EXPECT_DOUBLE_EQ(h.pipeVolume, 0.125);
    EXPECT_DOUBLE_EQ(h.massConcentrationNorm, 7.5);
    EXPECT_EQ(h.moduleCount, counted + 3);
    // Compared as text: the stored number has to format back to exactly what the box showed.
    EXPECT_EQ(numberText(h.fillRatio), fill);

    const std::vector<std::string> lines = texts(test::bodyOf(test::readDocx(dir / "editor.docx")));
    // Looks for a line anywhere in the document; the order of the lines is covered by the first
    // test.
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Tmin = -5,  Tmax = 25"));
    EXPECT_TRUE(has("Высота над уровнем моря: 150м"));
    EXPECT_TRUE(has("Объем трубопровода: 0.125куб.м."));
    EXPECT_TRUE(has("\tОгнетушащая концентрация: 7.5кг/м³"));
    EXPECT_TRUE(has("Количество модулей: " + std::to_string(counted + 3)));
    EXPECT_TRUE(has("Коэффициент заполнения: " + fill));
    EXPECT_TRUE(has("Тип модуля: " + editor.moduleText()));
}

TEST(MassReport, CancelledDialogChangesNothing) {
    ObjectEntry e = massObject(true);
    // Copied before the call and compared byte by byte afterwards, so a change to any header field
    // shows.
    const ObjectRecord before = e.header;
    RecordingUi ui;
    printMassCalculation(e, boxes(), ui);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::SaveDialog);
    EXPECT_EQ(std::memcmp(&before, &e.header, sizeof before), 0);
}

TEST(MassReport, AFileThatCannotBeWrittenIsReportedAndTheValuesStayStored) {
    test::TempDir dir;
    ObjectEntry e = massObject(true);
    RecordingUi ui;
    // The folder "missing" does not exist, so saving fails. The message names the file with the
    // added ".docx".
    const std::string name = (dir / "missing" / "mass").string();
    writeMassReport(e, boxes(), ui, name);
    EXPECT_THAT(ui.texts(), ElementsAre("Не удалось сохранить документ в файл «" + name + ".docx»."));
    // The box values are stored before the save and are not rolled back: the count is 4, no longer
    // 1.
    EXPECT_EQ(e.header.moduleCount, 4);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace velkor
