// The nozzle-area fit runs up to 1001 passes on every calculation and must not allocate inside them.

#include "NetworkFixtures.h"
#include "core/UserInterface.h"
#include "network/Hydraulics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts calls in the whole test program, from every thread, because the operators below replace
// the global ones.
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    // malloc may return null for a size of 0, which would look like a lack of memory, so at least
    // one byte is requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// Memory from the replaced new comes from malloc, so each form of delete has to hand it to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace velkor {
namespace {

TEST(FitNozzleArea, AllocatesNothingOverAllItsPasses) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    distributeCharacteristics(object, refs, test::kTestModulePosition, true);
    object.zones[0].pipeArea = 1;
    HydraulicsInputs inputs;
    inputs.dischargeTimeText = "30";
    RecordingUi ui;
    // The copy is made before counting starts, as are the inputs, so only the fit itself is
    // measured.
    ZoneRecord zone = object.zones[0];
    const long before = g_allocations.load();
    const HydraulicsResult result = fitNozzleArea(zone, object.header, refs.gotvList, inputs, ui);
    // Taken before the checks, whose own allocations would otherwise be counted.
    const long during = g_allocations.load() - before;
    EXPECT_EQ(result, HydraulicsResult::Success);
    EXPECT_EQ(during, 0);
}

} // namespace
} // namespace velkor
