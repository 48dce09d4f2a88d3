// The hydraulic results of a 1 000-nozzle network, as a Word document and as the text report.
#include "core/Cp1251.h"
#include "core/UserInterface.h"
#include "model/AppState.h"
#include "refdata/Factory.h"
#include "reports/HydraulicReport.h"
#include "reports/TextReport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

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
