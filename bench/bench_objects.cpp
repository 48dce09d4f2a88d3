// Loading and saving a large object file, beside reading and writing the same bytes raw.
#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "objects/ObjectFile.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace velkor {
namespace {

constexpr int kObjects = 10000;
constexpr int kSectionsPerNetwork = 20; // the collector and sections 1 to 19

FitingUse fiting(std::int32_t index, std::int32_t count, std::int32_t zone) {
    FitingUse use{};
    use.fitingIndex = index;
    use.count = count;
    use.zoneIndex = zone;
    return use;
}

// Section k continues into sections 2k and 2k + 1: a tree of 19 sections below the collector, whose
// end sections carry a nozzle and whose nodes carry an elbow and a tee.
std::unique_ptr<SectionRecord> makeSection(std::int32_t number) {
    auto s = std::make_unique<SectionRecord>();
    s->number = number;
    setFieldText(s->name, "Участок №" + std::to_string(number));
    s->length = 2.5 + number;
    s->diameter = 20;
    for (const std::int32_t child : {2 * number, 2 * number + 1}) {
        if (child < kSectionsPerNetwork) {
            if (!s->children)
                s->children.emplace();
            s->children->push_back(makeSection(child));
        }
    }
    if (s->children)
        s->fittings = std::vector<FitingUse>{fiting(1, 2, -1), fiting(2, 1, -1)};
    else
        s->fittings = std::vector<FitingUse>{fiting(1, 1, -1), fiting(0, 1, 0)};
    return s;
}

ObjectList makeList() {
    ObjectList list;
    list.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        ObjectEntry& e = list.emplace_back();
        setFieldText(e.header.objectName, "Объект " + std::to_string(i));
        e.header.moduleCount = 3;
        e.header.totalMass = 100 + i;
        ZoneRecord zone{};
        setFieldText(zone.name, "Зона 1");
        zone.length = 10;
        zone.nozzleCount = 10;
        e.zones.push_back(zone);
        e.network = std::make_unique<BatareyRecord>();
        e.network->sections.emplace();
        auto collector = std::make_unique<SectionRecord>();
        collector->number = kCollectorNumber;
        setFieldText(collector->name, "Коллектор");
        collector->fittings = std::vector<FitingUse>{fiting(2, 3, -1)};
        collector->children.emplace();
        collector->children->push_back(makeSection(1));
        e.network->sections->push_back(std::move(collector));
    }
    return list;
}

// The benchmark's files live in a folder of the current directory, made once.
struct Fixture {
    std::filesystem::path dir = std::filesystem::current_path() / "bench-objects.tmp";
    ObjectList list = makeList();
    std::string bytes;
    std::filesystem::path file = dir / "objects.vlk";

    Fixture() {
        std::filesystem::create_directories(dir);
        bytes = writeObjects(list);
        if (!writeFileAtomically(file, bytes))
            std::abort();
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_RawRead(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(readWholeFile(f.file));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

void BM_LoadObjects(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        ObjectList list = loadObjects(f.file);
        if (list.size() != kObjects)
            state.SkipWithError("wrong object count");
        benchmark::DoNotOptimize(list);
        // Releasing the list afterwards is not part of loading it.
        state.PauseTiming();
        ObjectList().swap(list);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

void BM_RawWriteAtomically(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        if (!writeFileAtomically(f.dir / "raw.vlk", f.bytes))
            state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

void BM_SaveObjects(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        saveObjects(f.dir / "saved.vlk", f.list);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteAtomically)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveObjects)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velkor
