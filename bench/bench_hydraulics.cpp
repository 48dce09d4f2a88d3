// The hydraulic calculation of a whole network, from the network check to the fitted nozzle area.

#include "core/File1.h"
#include "core/UserInterface.h"
#include "network/DesignChecks.h"
#include "network/Hydraulics.h"
#include "tests/network/NetworkFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velkor {
namespace {

// A realistic network: the collector of two modules feeds one main pipe that branches through tees into
// a balanced binary tree; every end section carries one nozzle, and some branches run through a chain
// section before their next node. Pipes are 6 m long and as wide as the nozzles they feed need
// (15 mm for one nozzle, 15 * n^0.381 mm for n), so that every level of the tree adds a like resistance.
// For `sections` sections in all, 48 % of them carry nozzles (1 000 sections: 480 nozzles, 479 tee
// nodes, 40 chain sections and the collector).
class TreeBuilder final {
public:
    explicit TreeBuilder(int sections) : m_nozzles(sections * 12 / 25), m_chains(sections - 2 * m_nozzles) {
        m_chainEvery = std::max(1, (m_nozzles - 1) / std::max(1, m_chains));
    }

    int nozzles() const { return m_nozzles; }
    int count() const { return m_count; }

    std::unique_ptr<SectionRecord> network() {
        auto collector = test::section(kCollectorNumber, 1.5, diameterFor(m_nozzles), {test::elbow()});
        ++m_count;
        test::addChild(*collector, subtree(m_nozzles));
        return collector;
    }

private:
    static double diameterFor(int nozzles) { return 15 * std::pow(nozzles, 0.381); }

    std::unique_ptr<SectionRecord> subtree(int nozzles) {
        ++m_count;
        if (nozzles == 1)
            return test::section(m_next++, 6, diameterFor(1), {test::elbow(), test::nozzle(0)});
        auto node = test::section(m_next++, 6, diameterFor(nozzles), {test::tee()});
        const int left = nozzles / 2;
        SectionRecord* leftParent = node.get();
        if (m_chains > 0 && m_nodes++ % m_chainEvery == 0) {
            --m_chains;
            ++m_count;
            leftParent =
                &test::addChild(*node, test::section(m_next++, 6, diameterFor(left), {test::elbow(2)}));
        }
        test::addChild(*leftParent, subtree(left));
        test::addChild(*node, subtree(nozzles - left));
        return node;
    }

    int m_nozzles;
    int m_chains;
    int m_chainEvery = 1;
    int m_nodes = 0;
    int m_next = 1;
    int m_count = 0;
};

// Two modules feeding the network of `builder`, its zone's agent mass the one for which the nozzles
// discharge in 30 s with CO2 at a = 1 / (sqrt(S) * 0.65 * f) = 330, where the reduced flow
// (11 171 kg/(s*m2)) is just above its lower limit: M = q(a) * N * 30 / (a * sqrt(S) * 0.95).
ObjectEntry benchObject(TreeBuilder& builder, const AppState& refs) {
    ObjectEntry object = test::singleModuleObject();
    object.header.moduleCount = 2;
    object.network->sections = test::listOf(builder.network());
    object.zones[0] = test::zone(1, builder.nozzles());
    distributeCharacteristics(object, refs, test::kTestModulePosition, true);
    object.zones[0].mass = 1069 / std::sqrt(object.zones[0].networkCharacteristic) * builder.nozzles();
    return object;
}

const HydraulicsInputs kBenchInputs{"2", test::kTestModulePosition, "30", true, true};

// The nozzle-area estimate of the editor for the normative time of 30 s.
HydraulicsHooks benchHooks(ObjectEntry& object) {
    HydraulicsHooks hooks;
    hooks.recalcNozzleArea = [&object] {
        ZoneRecord& z = object.zones[0];
        z.nozzleArea = roundUp(z.mass / object.header.agentReducedFlow * (1 / 0.65) / 30, 6);
    };
    return hooks;
}

void BM_RunHydraulics(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const AppState refs = test::factoryRefs();
    TreeBuilder builder(sections);
    ObjectEntry object = benchObject(builder, refs);
    const HydraulicsHooks hooks = benchHooks(object);
    RecordingUi ui;
    std::optional<HydraulicsResult> result;
    for (auto _ : state) {
        result = runHydraulics(object, refs, kBenchInputs, ui, hooks);
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(builder.count());
    state.counters["sections"] = builder.count();
    state.counters["nozzles"] = builder.nozzles();
    state.counters["result"] = result ? static_cast<int>(*result) : -100;
    state.counters["dischargeTime"] = object.zones[0].dischargeTime;
    state.counters["S"] = object.zones[0].networkCharacteristic;
    state.counters["F"] = object.zones[0].nozzleArea;
    state.counters["messages"] = static_cast<double>(ui.texts().size());
}
BENCHMARK(BM_RunHydraulics)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

// The design checks that follow every successful calculation in the editor: a copy of the object, the
// characteristics refreshed as the reports refresh them and the nozzles' figures, on the same networks.
void BM_DesignChecks(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const AppState refs = test::factoryRefs();
    TreeBuilder builder(sections);
    ObjectEntry object = benchObject(builder, refs);
    RecordingUi ui;
    const auto result = runHydraulics(object, refs, kBenchInputs, ui, benchHooks(object));
    std::vector<DesignWarning> warnings;
    for (auto _ : state) {
        warnings = designChecks(object, refs, test::kTestModulePosition);
        benchmark::DoNotOptimize(warnings);
    }
    state.SetComplexityN(builder.count());
    state.counters["sections"] = builder.count();
    state.counters["result"] = result ? static_cast<int>(*result) : -100;
    state.counters["warnings"] = static_cast<double>(warnings.size());
}
BENCHMARK(BM_DesignChecks)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
} // namespace velkor
