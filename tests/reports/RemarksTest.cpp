// What the hydraulic reports and the equipment list add to their figures: the heading of results that
// are not current (and the question before it) and the block "Замечания" of the design checks, each
// read back from the documents written (Word through python-docx, the text forms in Windows-1251).
#include "DocxReader.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "reports/HydraulicReport.h"
#include "reports/PartsReport.h"
#include "reports/ReportRemarks.h"
#include "reports/TextReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velkor {
namespace {

// Two warnings as the checks word them; the reports list them as given.
std::vector<DesignWarning> twoWarnings() {
    return {{kOrificeAbovePipe,
             "Участок №4: площадь отверстия насадка 554.9 кв.мм (диаметр 26.6 мм) больше 0.8 площади сечения "
             "трубопровода диаметром 15 мм (176.7 кв.мм)",
             {4},
             0},
            {kModulesTooSmall,
             "Модули не вмещают ГОТВ: общая масса 261.71 кг больше, чем 1 x 25 л x 0.72 кг/л = 18 кг; расчет "
             "массы дает модулей: 15",
             {},
             std::nullopt}};
}

const std::string kReason = "последний гидравлический расчет не удался";

std::vector<std::string> paragraphs(const std::filesystem::path& docx) {
    std::vector<std::string> out;
    const nlohmann::json read = test::readDocx(docx);
    for (const auto& block : test::bodyOf(read))
        if (block.value("type", "") == "p")
            out.push_back(block.value("text", ""));
    return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> textLines(const std::filesystem::path& file) {
    const std::string text = fromCp1251(readWholeFile(file).value_or(""));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return lines;
}

// The block: the heading, then each warning numbered on its own line, after everything else the text
// part of the document prints.
void expectBlock(const std::vector<std::string>& lines) {
    const auto heading = std::find(lines.begin(), lines.end(), "Замечания");
    ASSERT_NE(heading, lines.end());
    ASSERT_GE(lines.end() - heading, 3);
    EXPECT_EQ(*(heading + 1), "1. " + twoWarnings()[0].text);
    EXPECT_EQ(*(heading + 2), "2. " + twoWarnings()[1].text);
}

TEST(Remarks, TheHydraulicReportsEndWithTheBlockAndHeadStaleResults) {
    test::TempDir dir;
    const AppState state = test::reportState(kAccessUser);
    const ObjectEntry e = test::reportObject();
    RecordingUi ui;
    writeHydraulicReport(e, state, "2ЛТ", ui, (dir.path() / "plain.docx").string());
    writeHydraulicReport(e, state, "2ЛТ", ui, (dir.path() / "remarked.docx").string(),
                         ReportRemarks{kReason, twoWarnings()});
    writeTextReport(e, state, ui, (dir.path() / "plain").string());
    writeTextReport(e, state, ui, (dir.path() / "remarked").string(), ReportRemarks{kReason, twoWarnings()});

    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
    const std::vector<std::string> plain = paragraphs(dir.path() / "plain.docx");
    const std::vector<std::string> remarked = paragraphs(dir.path() / "remarked.docx");
    EXPECT_FALSE(contains(plain, "Замечания"));
    EXPECT_FALSE(contains(plain, kStaleHeading));
    ASSERT_FALSE(remarked.empty());
    EXPECT_EQ(remarked.front(), kStaleHeading);
    expectBlock(remarked);
    // The block ends the text part: the schematic's pages follow it, nothing of the figures does.
    const auto block = std::find(remarked.begin(), remarked.end(), "Замечания");
    for (auto it = block; it != remarked.end(); ++it)
        EXPECT_EQ(it->find("Остаток ГОТВ"), std::string::npos) << *it;

    const std::vector<std::string> plainText = textLines(dir.path() / "plain.txt");
    const std::vector<std::string> remarkedText = textLines(dir.path() / "remarked.txt");
    EXPECT_FALSE(contains(plainText, "Замечания"));
    EXPECT_EQ(remarkedText.front(), std::string("\t\t") + kStaleHeading);
    expectBlock(remarkedText);
    // Apart from the heading and the block, the text report is the one it was.
    std::vector<std::string> rest(remarkedText.begin() + 2, remarkedText.end());
    rest.erase(std::find(rest.begin(), rest.end(), "Замечания") - 1, rest.end() - 1);
    EXPECT_EQ(rest, plainText);
}

TEST(Remarks, TheEquipmentListEndsWithTheBlockInBothForms) {
    test::TempDir dir;
    const AppState state = test::reportState(kAccessUser);
    ObjectEntry e = test::reportObject();
    e.header.hydraulicsDone = 1;
    const auto rows = partsList(e, state, 0);
    PartsReportInputs in{0, "17/24", "21.12.2026", "Склад", "ул. Ленина, 1"};
    RecordingUi ui;
    writePartsReport(rows, in, ui, (dir.path() / "plain").string());
    in.warnings = twoWarnings();
    in.staleReason = kReason;
    writePartsReport(rows, in, ui, (dir.path() / "remarked").string());
    writePartsText(rows, in, ui, (dir.path() / "remarked").string());
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();

    EXPECT_FALSE(contains(paragraphs(dir.path() / "plain.docx"), "Замечания"));
    const std::vector<std::string> remarked = paragraphs(dir.path() / "remarked.docx");
    EXPECT_EQ(remarked.front(), kStaleHeading);
    expectBlock(remarked);
    const std::vector<std::string> text = textLines(dir.path() / "remarked.txt");
    EXPECT_EQ(text.front(), kStaleHeading);
    expectBlock(text);
}

// Stale results: the window asks, naming what is stale, and writes only on Yes; velkor-cli asks nothing.
TEST(Remarks, StaleResultsAreAskedAboutBeforeTheFile) {
    test::TempDir dir;
    const AppState state = test::reportState(kAccessUser);
    ObjectEntry e = test::reportObject();
    e.header.hydraulicsDone = 1;
    HydraulicReportInputs hydraulic{0, "2ЛТ", "Склад", "ул. Ленина, 1", {}, kReason};
    PartsReportInputs parts{0, "17/24", "21.12.2026", "Склад", "ул. Ленина, 1", {}, kReason};

    RecordingUi ui;
    ui.answers.push_back(Answer::No);
    printHydraulicResults(e, state, hydraulic, ui);
    ui.answers.push_back(Answer::No);
    printPartsList(e, state, parts, ui);
    ASSERT_EQ(ui.events.size(), 2u);
    for (const UiEvent& event : ui.events) {
        EXPECT_EQ(event.kind, UiEvent::Kind::Question);
        EXPECT_EQ(event.text, staleQuestion(kReason));
    }
    EXPECT_NE(staleQuestion(kReason).find(kReason), std::string::npos);
    EXPECT_TRUE(ui.dialogRequests.empty());

    ui.clear();
    ui.answers.push_back(Answer::Yes);
    ui.fileChoices.push_back(FileChoice{(dir.path() / "h").string(), kTextFileType});
    printHydraulicResults(e, state, hydraulic, ui);
    EXPECT_EQ(ui.dialogRequests.size(), 1u);
    EXPECT_EQ(textLines(dir.path() / "h.txt").front(), std::string("\t\t") + kStaleHeading);

    // As velkor-cli prints: no question, the heading all the same.
    ui.clear();
    hydraulic.askIfStale = false;
    parts.askIfStale = false;
    ui.fileChoices.push_back(FileChoice{(dir.path() / "h2").string(), kTextFileType});
    printHydraulicResults(e, state, hydraulic, ui);
    ui.fileChoices.push_back(FileChoice{(dir.path() / "p2").string(), kTextFileType});
    printPartsList(e, state, parts, ui);
    for (const UiEvent& event : ui.events)
        EXPECT_NE(event.kind, UiEvent::Kind::Question) << event.text;
    EXPECT_EQ(textLines(dir.path() / "h2.txt").front(), std::string("\t\t") + kStaleHeading);
    EXPECT_EQ(textLines(dir.path() / "p2.txt").front(), kStaleHeading);

    // Current results: nothing asked, no heading.
    ui.clear();
    hydraulic.staleReason.clear();
    hydraulic.askIfStale = true;
    ui.fileChoices.push_back(FileChoice{(dir.path() / "h3").string(), kTextFileType});
    printHydraulicResults(e, state, hydraulic, ui);
    for (const UiEvent& event : ui.events)
        EXPECT_NE(event.kind, UiEvent::Kind::Question) << event.text;
    EXPECT_NE(textLines(dir.path() / "h3.txt").front(), std::string("\t\t") + kStaleHeading);
}

} // namespace
} // namespace velkor
