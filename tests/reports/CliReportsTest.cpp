// velkor-cli calc with the print buttons, against the same steps run in the test itself.
#include "CliSupport.h"
#include "DocxReader.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "editor/EditorTestSupport.h"
#include "editor/NetworkTabModel.h"
#include "editor/ObjectEditorModel.h"
#include "editor/ObjectFolderSupport.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"
#include "reports/HydraulicReport.h"
#include "reports/MassReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace velkor {
namespace {

// The fixture stores one calculated object in a folder, and most tests run the command there on
// it. The reference reports come from driving the editor model on the same `stored` and `state`,
// in the order open, mass, hydraulics, print, and they go to the separate folder `expected` so
// that neither side overwrites the other. The remaining tests cover a new, unsaved object, a path
// that cannot be written and the date format by locale.
class CliReports : public test::CalculatedObjectFolder {
protected:
    CliReports() { stored = test::calculatedOneModuleObject(state); }

    // The same reports printed from the editor in this process, into `expected`.
    void printHere() {
        RecordingUi ui;
        ObjectEditorModel editor(state, ui);
        ASSERT_TRUE(editor.open(&stored));
        ASSERT_TRUE(editor.calculateMass());
        ASSERT_EQ(editor.calculateHydraulics(), 0);
        // Each queued choice answers the save dialog of the print call that follows it. The path
        // has no suffix: the chosen file type decides it, so the two `rep` choices below end up as
        // rep.txt and rep.docx.
        ui.fileChoices.push_back(FileChoice{(expected / "mass").string(), 1});
        printMassCalculation(editor.workingCopy(), massReportBoxes(editor), ui);
        ui.fileChoices.push_back(FileChoice{(expected / "rep").string(), kTextFileType});
        printHydraulicResults(editor.workingCopy(), state, hydraulicReportInputs(editor), ui);
        ui.fileChoices.push_back(FileChoice{(expected / "rep").string(), 1});
        printHydraulicResults(editor.workingCopy(), state, hydraulicReportInputs(editor), ui);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list here.
        EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
    }

    test::TempDir expected;
    ObjectEntry stored;
};

TEST_F(CliReports, PrintsTheThreeReportsAsTheEditorDoes) {
    const test::CliRun run =
        test::runCli(dir.path(), "calc objects.vlk 1 --text-report rep --docx-report rep --mass-report mass");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& out = run.json;
    EXPECT_EQ(out["result"], 0);
    EXPECT_TRUE(out["messages"].empty()) << out.dump();
    printHere();
    // Two missing files would both read as empty optionals and compare equal, so the run's file
    // must first be shown to exist.
    ASSERT_TRUE(readWholeFile(dir / "rep.txt").has_value());
    EXPECT_EQ(readWholeFile(dir / "rep.txt"), readWholeFile(expected / "rep.txt"));
    // The text report is compared byte for byte, but the documents by their parsed content, since
    // equal documents can be packed into different archive bytes.
    EXPECT_EQ(test::readDocx(dir / "rep.docx"), test::readDocx(expected / "rep.docx"));
    EXPECT_EQ(test::readDocx(dir / "mass.docx"), test::readDocx(expected / "mass.docx"));
    // The mass report stores the boxes into the working copy that the run prints.
    EXPECT_EQ(out["object"]["header"]["t0"], 20);
}

// A new object printed before its first "Сохранить": the reports name it as its boxes show it.
TEST_F(CliReports, ANewObjectIsPrintedWithTheNameAndAddressTyped) {
    test::CurrentDir here(dir.path());
    RecordingUi ui;
    ObjectEditorModel editor(state, ui);
    ASSERT_TRUE(editor.open(nullptr, test::kToday));
    test::typeNewObject(editor);
    // The outer spaces are typed on purpose: the reports below must show the address trimmed,
    // after the name and a comma.
    editor.setText(EditorBox::ObjectAddress, "  г. Тула, ул. Мира, 7 ");
    editor.setText(EditorBox::ZoneNozzleCount, "1");
    editor.chooseModule(4);
    ASSERT_TRUE(editor.calculateMass());
    test::ScriptedDialogs dialogs;
    dialogs.section = [&](SectionDialogModel& d) {
        d.setLengthText("10");
        d.setDiameterText("20");
        // The same runner is passed on, so it also answers the fitting dialog opened from within
        // the section dialog.
        d.addFitingClick(dialogs);
        return d.save();
    };
    // editClick works on the selected node, so each edit needs its own select first: node 0 is the
    // battery, node 1 the section given 10 m of 20 mm.
    editor.networkTab().select(0);
    editor.networkTab().editClick(dialogs);
    editor.networkTab().select(1);
    editor.networkTab().editClick(dialogs);
    ASSERT_EQ(editor.calculateHydraulics(), 0) << ui.texts().front();
    ui.fileChoices.push_back(FileChoice{(expected / "rep").string(), kTextFileType});
    printHydraulicResults(editor.workingCopy(), state, hydraulicReportInputs(editor), ui);
    ui.fileChoices.push_back(FileChoice{(expected / "rep.docx").string(), 1});
    printHydraulicResults(editor.workingCopy(), state, hydraulicReportInputs(editor), ui);
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();

    // The file is in Windows-1251 while the literals here are UTF-8, so it is converted before the
    // search. A missing file becomes empty text and fails the check below.
    const std::string text = fromCp1251(readWholeFile(expected / "rep.txt").value_or(""));
    EXPECT_NE(text.find("Объект:  Склад, г. Тула, ул. Мира, 7.\r\n"), std::string::npos)
        << text.substr(0, 300);
    std::string word;
    const auto docx = test::readDocx(expected / "rep.docx");
    // Blocks without a "text" key, such as tables, add just a line break.
    for (const auto& block : test::bodyOf(docx))
        word += block.value("text", "") + "\n";
    EXPECT_NE(word.find("Объект: : Склад, г. Тула, ул. Мира, 7."), std::string::npos) << word.substr(0, 300);
}

TEST_F(CliReports, AReportThatCannotBeWrittenIsShownAndExitsOne) {
    const test::CliRun run =
        test::runCli(dir.path(), "calc objects.vlk 1 --docx-report missing/rep --text-report missing/rep");
    EXPECT_EQ(run.status, 1);
    const auto& out = run.json;
    ASSERT_EQ(out["messages"].size(), 2u);
    // The text report's message comes first although --docx-report is given first, so the order of
    // the options does not set the order of printing.
    EXPECT_EQ(out["messages"][0], "Ошибка открытия файла");
    EXPECT_EQ(out["messages"][1], "Не удалось сохранить документ в файл «missing/rep.docx».");
}

TEST_F(CliReports, TheTextReportDatesTheRunAsTheLocaleWritesDates) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char digits[32], american[32];
    // tm_mon counts from 0 and tm_year from 1900: a tm_mon of 2 prints as 03, a tm_year of 124 as
    // 2024.
    std::snprintf(digits, sizeof digits, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    std::snprintf(american, sizeof american, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    const std::pair<const char*, const char*> cases[] = {
        {"C", digits}, {"POSIX", digits}, {"ru_RU.UTF-8", digits}, {"en_US.UTF-8", american}};
    const char* old = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards `old`
    // only tells whether the variable was set, so an unset one is removed again rather than left
    // empty.
    const std::string oldLcAll = old ? old : "";
    for (const auto& [locale, date] : cases) {
        ::setenv("LC_ALL", locale, 1);
        const test::CliRun run = test::runCli(dir.path(), "calc objects.vlk 1 --text-report rep");
        ASSERT_EQ(run.status, 0) << locale << run.err;
        const std::string report = readWholeFile(dir / "rep.txt").value_or("");
        // The separator before the date and the line end after it make the whole field match, not
        // just a part of it.
        EXPECT_NE(report.find(std::string(":  ") + date + "\r\n"), std::string::npos) << locale << "\n"
                                                                                      << report;
    }
    if (old)
        ::setenv("LC_ALL", oldLcAll.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

} // namespace
} // namespace velkor
