// Loading and saving a large object file, beside reading and writing the same bytes raw.
#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// A raw read of the whole file into memory, as any program would make it: the size, then the bytes, with
// none of the load's care (no lock, no check that the file stayed as it was).
std::string rawRead(const std::filesystem::path& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        std::abort();
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

void BM_RawRead(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRead(f.file));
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

// The program's save: checked against the file as the previous save left it.
void BM_SaveObjects(benchmark::State& state) {
    Fixture& f = fixture();
    FileStamp stamp = saveObjects(f.dir / "saved.vlk", f.list, nullptr);
    for (auto _ : state)
        stamp = saveObjects(f.dir / "saved.vlk", f.list, &stamp);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

// Seconds that `run` takes.
template <typename Run> double secondsOf(Run run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The load and a raw read of the same file, taken in turn in every iteration so that both see the same
// machine: counters raw_read_ms, load_ms and their ratio load_ratio.
void BM_LoadBesideRawRead(benchmark::State& state) {
    Fixture& f = fixture();
    double raw = 0;
    double load = 0;
    for (auto _ : state) {
        raw += secondsOf([&] { benchmark::DoNotOptimize(rawRead(f.file)); });
        ObjectList list;
        load += secondsOf([&] { list = loadObjects(f.file); });
        if (list.size() != kObjects)
            state.SkipWithError("wrong object count");
        benchmark::DoNotOptimize(list);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_read_ms"] = 1000 * raw / n;
    state.counters["load_ms"] = 1000 * load / n;
    state.counters["load_ratio"] = load / raw;
}

// Reading the objects from bytes already in memory: the part of the load beyond the raw read.
void BM_ReadObjects(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        ObjectList list = readObjects(f.bytes);
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        ObjectList().swap(list);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

// The program's save (checked against the file it read, crash-safe) beside a raw crash-safe write of the
// same bytes, taken in turn in every iteration: counters raw_write_ms, save_ms and save_ratio.
void BM_SaveBesideRawWrite(benchmark::State& state) {
    Fixture& f = fixture();
    double raw = 0;
    double save = 0;
    FileStamp stamp = saveObjects(f.dir / "saved.vlk", f.list, nullptr);
    for (auto _ : state) {
        raw += secondsOf([&] {
            if (!writeFileAtomically(f.dir / "raw.vlk", f.bytes))
                state.SkipWithError("write failed");
        });
        save += secondsOf([&] { stamp = saveObjects(f.dir / "saved.vlk", f.list, &stamp); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_write_ms"] = 1000 * raw / n;
    state.counters["save_ms"] = 1000 * save / n;
    state.counters["save_ratio"] = save / raw;
}

// The JSON listing of the list as velkor-cli objects writes it, into pieces that are counted and
// dropped: bytes_per_second is the rate of JSON text.
void BM_ObjectsJson(benchmark::State& state) {
    Fixture& f = fixture();
    std::size_t bytes = 0;
    for (auto _ : state) {
        ObjectsJsonWriter writer([&](std::string_view piece) {
            bytes += piece.size();
            benchmark::DoNotOptimize(piece.data());
            return true;
        });
        for (const ObjectEntry& entry : f.list)
            writer.add(entry);
        writer.finish();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["json_mb"] = static_cast<double>(bytes) / static_cast<double>(state.iterations()) / 1e6;
}

// Bytes of memory the process holds at this moment, after the heap has given back what it does not use.
std::size_t residentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Memory held by the loaded list of a file of 100 000 objects shaped like the fixture's, as the growth
// of the process's resident memory: counters file_mb, list_mb and memory_ratio (list / file).
void BM_LoadedListMemory(benchmark::State& state) {
    constexpr std::int32_t kLargeFile = 100000;
    Fixture& f = fixture();
    const std::size_t objectBytes = (f.bytes.size() - 4) / kObjects;
    const std::filesystem::path file = f.dir / "large.vlk";
    std::size_t fileSize = 0;
    {
        std::string large(reinterpret_cast<const char*>(&kLargeFile), 4);
        for (std::int32_t i = 0; i < kLargeFile; ++i)
            large.append(f.bytes, 4, objectBytes);
        fileSize = large.size();
        if (!writeFileAtomically(file, large))
            std::abort();
    }
    for (auto _ : state) {
        const std::size_t before = residentBytes();
        ObjectList list = loadObjects(file);
        const std::size_t held = residentBytes() - before;
        if (list.size() != static_cast<std::size_t>(kLargeFile))
            state.SkipWithError("wrong object count");
        state.counters["file_mb"] = static_cast<double>(fileSize) / 1e6;
        state.counters["list_mb"] = static_cast<double>(held) / 1e6;
        state.counters["memory_ratio"] = static_cast<double>(held) / static_cast<double>(fileSize);
    }
    std::filesystem::remove(file);
}

// The memory benchmark runs first: no list read before it has left memory behind for it to reuse.
BENCHMARK(BM_LoadedListMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadBesideRawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBesideRawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteAtomically)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveObjects)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velkor
