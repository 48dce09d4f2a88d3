// velkor-cli calc for scripts: a calculation that did not succeed has its own exit status and is told,
// the reports and the save still happen as in the program, and the JSON holds exactly the members that
// velkor-cli(1) documents.
#include "CliSupport.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// What velkor-cli told on stderr, without the report a sanitizer build adds at the exit.
std::string told(const std::string& err) {
    for (const char* trailer : {"-----------------------------------------------------\nSuppressions used:",
                                "\n================================================================="})
        if (const std::size_t at = err.find(trailer); at != std::string::npos)
            return err.substr(0, at);
    return err;
}

// A folder with the sample object file (one calculated object).
struct SampleFolder {
    SampleFolder() {
        EXPECT_TRUE(writeFileAtomically(dir / "sample.vlk", readWholeFile(VELKOR_SAMPLE).value_or("")));
    }
    test::TempDir dir;
};

TEST(CliCalcStatus, TheSampleCalculatesWithStatusZero) {
    SampleFolder f;
    const test::CliRun run = test::runCli(f.dir.path(), "calc sample.vlk 1");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(told(run.err), "");
    EXPECT_EQ(run.json["result"], 0);
    EXPECT_EQ(run.json["calculated"], true);
}

// No normative time: result 3; the status is 3 and the reason is told, the reports are written as the
// program writes them, and --save saves what the program saves.
TEST(CliCalcStatus, AFailedHydraulicCalculationExitsThreeAndStillPrintsAndSaves) {
    SampleFolder f;
    const std::string before = readWholeFile(f.dir / "sample.vlk").value_or("");
    const test::CliRun run =
        test::runCli(f.dir.path(), "calc sample.vlk 1 --time '' --text-report r --docx-report r --save");
    EXPECT_EQ(run.status, 3) << run.err;
    // The reports of the failed run are written, headed as not current, and each is told.
    const std::string stale = "velkor-cli: Результаты расчета не актуальны (последний гидравлический расчет "
                              "не удался): отчет \"";
    EXPECT_EQ(told(run.err), stale + "r.txt\" озаглавлен так\n" + stale +
                                 "r.docx\" озаглавлен так\n"
                                 "velkor-cli: Гидравлический расчет не удался (результат 3): Не задано "
                                 "нормативное время выпуска ГОТВ!\n");
    EXPECT_EQ(run.json["result"], 3);
    EXPECT_EQ(run.json["calculated"], false);
    EXPECT_EQ(run.json["warnings"], nlohmann::ordered_json::array());
    EXPECT_TRUE(fs::exists(f.dir / "r.txt"));
    EXPECT_TRUE(fs::exists(f.dir / "r.docx"));
    EXPECT_TRUE(readWholeFile(f.dir / "r.txt")
                    .value_or("")
                    .starts_with(toCp1251("\t\tРезультаты расчета не актуальны\r\n")));
    // The object as saved is the object printed, and the file changed: the run's stale results.
    const test::CliRun saved = test::runCli(f.dir.path(), "objects sample.vlk");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.json["objects"][0], run.json["object"]);
    EXPECT_EQ(run.json["object"]["header"]["hydraulicsDone"], 0);
    EXPECT_NE(readWholeFile(f.dir / "sample.vlk").value_or(""), before);
}

TEST(CliCalcStatus, AFailedMassCalculationExitsThree) {
    SampleFolder f;
    // The check before the fit stops the hydraulic calculation: null, not a result code.
    const test::CliRun run = test::runCli(f.dir.path(), "calc sample.vlk 1 --modules 1");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(run.json["result"].is_null());
    EXPECT_EQ(run.json["calculated"], false);
    EXPECT_EQ(run.err.rfind("velkor-cli: Гидравлический расчет не выполнен: ", 0), 0u) << run.err;
    const std::string line = told(run.err);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << run.err; // one line
}

// The files a run cannot use: no status 3, but 1, and a null object.
TEST(CliCalcStatus, AMissingObjectFileIsToldAsMissing) {
    test::TempDir dir;
    const test::CliRun run = test::runCli(dir.path(), "calc nosuch.vlk 1 --save");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(told(run.err), "velkor-cli: Файл объектов \"nosuch.vlk\" не найден\n");
    EXPECT_TRUE(run.json["object"].is_null());
    EXPECT_EQ(run.json["calculated"], false);
    EXPECT_FALSE(fs::exists(dir / "nosuch.vlk"));
}

// A report the file system refuses is named with the system's reason.
TEST(CliCalcStatus, ARefusedReportNamesTheReason) {
    SampleFolder f;
    fs::create_directory(f.dir / "taken.docx");
    const struct {
        const char* option;
        const char* told;
    } cases[] = {
        {"--text-report missing/r",
         "velkor-cli: Отчет \"missing/r.txt\" не записан: нет такого файла или папки\n"},
        {"--docx-report taken.docx", "velkor-cli: Отчет \"taken.docx\" не записан: это папка, а не файл\n"},
        {"--mass-report sample.vlk/m", "velkor-cli: Отчет \"sample.vlk/m.docx\" не записан: в пути к файлу "
                                       "стоит не папка\n"},
    };
    for (const auto& c : cases) {
        const test::CliRun run = test::runCli(f.dir.path(), std::string("calc sample.vlk 1 ") + c.option);
        EXPECT_EQ(run.status, 1) << c.option;
        EXPECT_EQ(told(run.err), c.told) << c.option;
    }
}

// The members that velkor-cli(1) documents under "JSON OUTPUT OF CALC", as dotted paths.
std::set<std::string> documentedMembers() {
    std::istringstream page(readWholeFile(VELKOR_CLI_MANUAL).value_or(""));
    std::set<std::string> members;
    bool inSection = false;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with(".SH "))
            inSection = line == ".SH JSON OUTPUT OF CALC";
        else if (inSection && line.starts_with(".B ") &&
                 line.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.[]",
                                        3) == std::string::npos &&
                 !std::set<std::string>{"null", "true", "false"}.contains(line.substr(3)) &&
                 !std::isdigit(static_cast<unsigned char>(line[3])))
            members.insert(line.substr(3));
    }
    return members;
}

// Every member of a JSON value as a dotted path; array elements are "[]", and the sections that continue
// a section ("children") have the members of a section.
void collectMembers(const nlohmann::ordered_json& value, const std::string& path,
                    std::set<std::string>& out) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const std::string child = path.empty() ? key : path + "." + key;
            out.insert(child);
            if (key != "children")
                collectMembers(member, child, out);
            else
                for (const auto& section : member)
                    collectMembers(section, path.substr(0, path.size() - 2) + "[]", out);
        }
    } else if (value.is_array()) {
        for (const auto& element : value)
            collectMembers(element, path + "[]", out);
    }
}

TEST(CliCalcStatus, TheJsonHoldsExactlyTheDocumentedMembers) {
    const std::set<std::string> documented = documentedMembers();
    ASSERT_GT(documented.size(), 40u);
    SampleFolder f;
    // With the room's pressure limit, so that the pressure-relief opening's figures are printed too.
    const test::CliRun run = test::runCli(f.dir.path(), "calc sample.vlk 1 --room-pressure 500");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json["warnings"], nlohmann::ordered_json::array());
    // Two modules cannot hold the sample's agent: a warning with all its members, and the status stays.
    const test::CliRun warned = test::runCli(f.dir.path(), "calc sample.vlk 1 --modules 2");
    ASSERT_EQ(warned.status, 0) << warned.err;
    ASSERT_EQ(warned.json["warnings"].size(), 1u) << warned.json["warnings"].dump();
    EXPECT_EQ(warned.json["warnings"][0]["code"], "module-capacity");
    EXPECT_TRUE(warned.json["warnings"][0]["section"].is_null());
    EXPECT_TRUE(warned.json["warnings"][0]["zone"].is_null());
    EXPECT_EQ(told(warned.err),
              "velkor-cli: Замечания: " + warned.json["warnings"][0]["text"].get<std::string>() + "\n");
    std::set<std::string> printed;
    collectMembers(run.json, "", printed);
    collectMembers(warned.json, "", printed);
    for (const std::string& member : printed)
        EXPECT_TRUE(documented.contains(member)) << member << " is printed but not documented";
    for (const std::string& member : documented)
        EXPECT_TRUE(printed.contains(member)) << member << " is documented but not printed";
}

} // namespace
} // namespace velkor
