// The schematic of a network: its layout with the labels, the SVG drawing, for 100 to 10 000 sections, and
// the PNG and PDF files of a network too large for one sheet.
#include "core/Cp1251.h"
#include "drawing/SchematicDrawing.h"
#include "model/AppState.h"
#include "refdata/Factory.h"
#include "reports/Schematic.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace velkor;

AppState benchState() {
    AppState state;
    state.accessLevel = kAccessAdmin;
    state.gotvList = factoryGotv();
    state.rukavList = factoryRukav();
    state.fitingList = factoryFiting();
    return state;
}

std::unique_ptr<SectionRecord> section(std::int32_t number, double length) {
    auto s = std::make_unique<SectionRecord>();
    s->number = number;
    setFieldText(s->name, "Участок №" + std::to_string(number));
    s->length = length;
    s->diameter = 20;
    return s;
}

FitingUse fiting(std::int32_t index, std::int32_t count, std::int32_t zone = -1) {
    FitingUse use{};
    use.fitingIndex = index;
    use.count = count;
    use.zoneIndex = zone;
    use.characteristic = 1e5;
    return use;
}

// A network of tees below a collector with `ends` end sections, each carrying a nozzle: 2 * ends - 1
// sections besides the collector, split at random so that the tree is neither balanced nor a comb.
ObjectEntry benchObject(int ends) {
    ObjectEntry e;
    e.header.agentIndex = 2;
    e.header.moduleCount = 10;
    ZoneRecord z{};
    setFieldText(z.name, "Зона 1");
    z.mass = 500;
    z.nozzleCount = ends;
    z.nozzleArea = 0.05;
    z.dischargeTime = 60;
    e.zones.push_back(z);
    e.network = std::make_unique<BatareyRecord>();
    e.network->rukavIndex = 0;
    e.network->sections.emplace();
    e.network->sections->push_back(section(kCollectorNumber, 1));
    std::vector<SectionRecord*> open{e.network->sections->back().get()};
    std::mt19937 random(5);
    int number = 0;
    for (int n = 1; n < ends; ++n) {
        const std::size_t k = std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random);
        SectionRecord* s = open[k];
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
        s->fittings = std::vector<FitingUse>{fiting(2, 1)};
        s->children.emplace();
        for (int c = 0; c < 2; ++c) {
            ++number;
            s->children->push_back(section(number, 1.5 + number % 4));
            open.push_back(s->children->back().get());
        }
    }
    for (SectionRecord* s : open)
        s->fittings = std::vector<FitingUse>{fiting(1, 2), fiting(0, 1, 0)};
    return e;
}

SchematicOptions benchOptions() {
    SchematicOptions options;
    options.moduleTypeText = "МПА-80";
    options.figures = true;
    return options;
}

// Layout plus SVG of the 1 000-nozzle network: the target is 50 ms.
void BM_SchematicSvg1000Nozzles(benchmark::State& st) {
    const AppState state = benchState();
    const ObjectEntry e = benchObject(1000);
    const SchematicOptions options = benchOptions();
    for (auto _ : st) {
        const SchematicScene scene = buildSchematic(e, state, options);
        benchmark::DoNotOptimize(drawingSvg(scene));
    }
}
BENCHMARK(BM_SchematicSvg1000Nozzles)->Unit(benchmark::kMillisecond);

// The two parts of it: the layout with its labels, and the SVG of a laid-out scene.
void BM_SchematicLayout1000Nozzles(benchmark::State& st) {
    const AppState state = benchState();
    const ObjectEntry e = benchObject(1000);
    const SchematicOptions options = benchOptions();
    for (auto _ : st)
        benchmark::DoNotOptimize(buildSchematic(e, state, options));
}
BENCHMARK(BM_SchematicLayout1000Nozzles)->Unit(benchmark::kMillisecond);

void BM_SvgOnly1000Nozzles(benchmark::State& st) {
    const AppState state = benchState();
    const SchematicScene scene = buildSchematic(benchObject(1000), state, benchOptions());
    for (auto _ : st)
        benchmark::DoNotOptimize(drawingSvg(scene));
}
BENCHMARK(BM_SvgOnly1000Nozzles)->Unit(benchmark::kMillisecond);

// The growth with the number of sections (range: the end sections; about twice as many sections).
void BM_SchematicLayout(benchmark::State& st) {
    const AppState state = benchState();
    const ObjectEntry e = benchObject(static_cast<int>(st.range(0)));
    const SchematicOptions options = benchOptions();
    for (auto _ : st)
        benchmark::DoNotOptimize(buildSchematic(e, state, options));
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_SchematicLayout)
    ->RangeMultiplier(4)
    ->Range(50, 5000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_SchematicLayoutAndSvg(benchmark::State& st) {
    const AppState state = benchState();
    const ObjectEntry e = benchObject(static_cast<int>(st.range(0)));
    const SchematicOptions options = benchOptions();
    for (auto _ : st) {
        const SchematicScene scene = buildSchematic(e, state, options);
        benchmark::DoNotOptimize(drawingSvg(scene));
    }
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_SchematicLayoutAndSvg)
    ->RangeMultiplier(4)
    ->Range(50, 5000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// A memory-backed folder for the files when there is one: the figure is the drawing's, not the disk's.
std::string benchFile(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm", ec)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
    return (folder / ("velkor-bench-" + std::to_string(::getpid()) + "-" + name)).string();
}

void removeFiles(const std::vector<std::string>& files) {
    std::error_code ec;
    for (const std::string& f : files)
        std::filesystem::remove(f, ec);
}

// "--schematic NAME.png" of 1 000 sections (500 nozzles, 999 sections and the collector) as the
// command-line program writes it: laid out, cut into A3 sheets, one PNG a sheet at 144 dpi. Aim: 200 ms.
void BM_SchematicPngFile1000Sections(benchmark::State& st) {
    const AppState state = benchState();
    const ObjectEntry e = benchObject(500);
    const SchematicOptions options = benchOptions();
    const std::string file = benchFile("schematic.png");
    std::vector<std::string> written;
    for (auto _ : st)
        written = writeSchematic(e, state, options, file);
    st.counters["sheets"] = static_cast<double>(written.size());
    st.counters["aim_ms"] = 200;
    removeFiles(written);
}
BENCHMARK(BM_SchematicPngFile1000Sections)->Unit(benchmark::kMillisecond);

// The same network as a PDF of A3 pages.
void BM_SchematicPdfFile1000Sections(benchmark::State& st) {
    const AppState state = benchState();
    const ObjectEntry e = benchObject(500);
    const SchematicOptions options = benchOptions();
    const std::string file = benchFile("schematic.pdf");
    for (auto _ : st)
        writeSchematic(e, state, options, file);
    removeFiles({file});
}
BENCHMARK(BM_SchematicPdfFile1000Sections)->Unit(benchmark::kMillisecond);

} // namespace
