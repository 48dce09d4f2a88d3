// velkor-undo-probe: what one step of the object editor's undo history costs on a large network: the copy
// a network command keeps (bytes and time) and the comparison every other step makes instead of a copy:
//
//   cd "$(mktemp -d)" && build/bench/velkor-bench-object big.vlk 5000 && build/bench/velkor-undo-probe
//   big.vlk
//
// (5000 nozzles: some 10 000 sections).
#include "editor/EditorHistory.h"
#include "model/NetworkTree.h"
#include "objects/ObjectFile.h"

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: velkor-undo-probe FILE.vlk\n", stderr);
        return 2;
    }
    const velkor::ObjectList list = velkor::loadObjects(argv[1]);
    if (list.empty() || !list[0].network) {
        std::fputs("velkor-undo-probe: the first object has no network\n", stderr);
        return 2;
    }
    const velkor::BatareyRecord& network = *list[0].network;
    constexpr int kCopies = 10;
    using Clock = std::chrono::steady_clock;
    const std::size_t before = mallinfo2().uordblks;
    std::vector<std::unique_ptr<velkor::BatareyRecord>> copies;
    const auto t0 = Clock::now();
    for (int i = 0; i < kCopies; ++i)
        copies.push_back(velkor::copyNetwork(network));
    const auto t1 = Clock::now();
    const std::size_t after = mallinfo2().uordblks;
    bool same = true;
    for (int i = 1; i < kCopies; ++i)
        same = velkor::sameNetwork(copies[0].get(), copies[static_cast<std::size_t>(i)].get()) && same;
    const auto t2 = Clock::now();
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("%zu sections: a network step keeps %.2f MB and takes %.2f ms to copy; any other step "
                "compares in %.2f ms and copies nothing%s\n",
                velkor::sectionCount(&network), static_cast<double>(after - before) / kCopies / 1e6,
                ms(t1 - t0) / kCopies, ms(t2 - t1) / (kCopies - 1), same ? "" : " (copies differ!)");
    return same ? 0 : 1;
}
