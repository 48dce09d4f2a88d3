// The hydraulic results of a 1 000-nozzle network, as a Word document and as the text report; and the
// Word report as the user waits for it from the command-line program, the whole process timed.
#include "core/Cp1251.h"
#include "core/UserInterface.h"
#include "model/AppState.h"
#include "refdata/Factory.h"
#include "reports/HydraulicReport.h"
#include "reports/TextReport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace velkor;

constexpr int kNozzles = 1000;

AppState benchState() {
    AppState state;
    state.accessLevel = kAccessAdmin;
    state.gotvList = factoryGotv();
    GotvRecord& agent = state.gotvList.at(2);
    agent.coefA = 100;
    agent.coefB = 0.1;
    agent.coefA1 = 0.5;
    agent.coefB1 = 0.01;
    return state;
}

// Section No. 1 feeding 100 branches of ten sections each, every section with one nozzle.
ObjectEntry benchObject() {
    ObjectEntry e;
    setFieldText(e.header.objectName, "Склад готовой продукции");
    setFieldText(e.header.objectAddress, "г. Москва, ул. Промышленная, д. 12");
    e.header.agentIndex = 2;
    e.header.moduleCount = 40;
    e.header.totalMass = 2400.5;
    e.header.networkVolume = 0.85;
    ZoneRecord z{};
    setFieldText(z.name, "Склад");
    z.mass = 2000;
    z.nozzleCount = kNozzles;
    z.nozzleArea = 0.5;
    z.dischargeTime = 58.7;
    e.zones.push_back(z);
    auto head = std::make_unique<SectionRecord>();
    head->number = 1;
    setFieldText(head->name, "Магистраль");
    head->children.emplace();
    int number = 2;
    for (int b = 0; b < kNozzles / 10; ++b) {
        SectionList* list = &*head->children;
        for (int i = 0; i < 10; ++i) {
            auto s = std::make_unique<SectionRecord>();
            s->number = number;
            setFieldText(s->name, "Участок " + std::to_string(number));
            ++number;
            FitingUse use{};
            use.fitingIndex = 0;
            use.count = 1;
            use.zoneIndex = 0;
            use.characteristic = 1e5 * (1 + 0.01 * number);
            s->fittings = std::vector<FitingUse>{use};
            s->children.emplace();
            SectionList* next = &*s->children;
            list->push_back(std::move(s));
            list = next;
        }
    }
    e.network = std::make_unique<BatareyRecord>();
    e.network->sections.emplace();
    e.network->sections->push_back(std::move(head));
    return e;
}

// Every save ends with an fsync, whose time is the disk's, not the report's: the reports are measured in
// a memory-backed folder when there is one, and once more on the disk of the temporary folder.
std::filesystem::path benchFolder(bool onDisk) {
    std::error_code ec;
    if (!onDisk && std::filesystem::is_directory("/dev/shm", ec))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

std::string benchFile(const char* name, bool onDisk) {
    return (benchFolder(onDisk) / (std::string(name) + "-" + std::to_string(::getpid()))).string();
}

// In-process, the chain network: the report of 1 000 nozzles with its schematic pages.
void BM_HydraulicWordReport(benchmark::State& s) {
    const ObjectEntry e = benchObject();
    const AppState state = benchState();
    const std::string file = benchFile("velkor-bench-hydraulics", s.range(0) != 0);
    RecordingUi ui;
    for (auto _ : s) {
        writeHydraulicReport(e, state, "МПА-80", ui, file);
        if (!ui.events.empty())
            s.SkipWithError(ui.events.front().text.c_str());
    }
    std::filesystem::remove(file + ".docx");
}
BENCHMARK(BM_HydraulicWordReport)->ArgName("onDisk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Runs a program in a folder with its output thrown away; its exit status, or -1.
int run(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// `velkor-cli calc big.vlk 1 --docx-report report` on an object of 1 000 nozzles (velkor-bench-object:
// a collector with a random tree of tees, 1 999 sections), start-up, calculation and the report with
// its 67 schematic pages, as a whole process in a memory-backed folder. Aim: 500 ms.
void BM_CliDocxReport1000Nozzles(benchmark::State& s) {
    const std::filesystem::path folder = benchFile("velkor-bench-cli", false);
    std::filesystem::create_directories(folder);
    if (run(folder, {VELKOR_BENCH_OBJECT, "big.vlk", "1000"}) != 0) {
        s.SkipWithError("velkor-bench-object failed");
        return;
    }
    for (auto _ : s)
        if (run(folder, {VELKOR_CLI, "calc", "big.vlk", "1", "--docx-report", "report"}) != 0)
            s.SkipWithError("velkor-cli failed");
    std::error_code ec;
    s.counters["docx_KiB"] =
        static_cast<double>(std::filesystem::file_size(folder / "report.docx", ec)) / 1024;
    s.counters["aim_ms"] = 500;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_CliDocxReport1000Nozzles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HydraulicTextReport(benchmark::State& s) {
    const ObjectEntry e = benchObject();
    const AppState state = benchState();
    const std::string file = benchFile("velkor-bench-text", s.range(0) != 0);
    RecordingUi ui;
    for (auto _ : s) {
        writeTextReport(e, state, ui, file);
        if (!ui.events.empty())
            s.SkipWithError(ui.events.front().text.c_str());
    }
    std::filesystem::remove(file + ".txt");
}
BENCHMARK(BM_HydraulicTextReport)->ArgName("onDisk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
