#include "model/SectionStorage.h"

#include "model/NetworkRecords.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace velkor {

namespace {

constexpr std::size_t kBlockSize = SectionPool::kBlockSize;

std::atomic<std::size_t> g_blocksHeld{0};

// `count` blocks in one fresh mapping of the system's, each aligned to its size; nullptr when there is
// no room for them. The blocks are taken from the system directly rather than from the heap: a block is
// given back whole as soon as its last piece is, and a large read can have its pages made ready ahead.
char* mapBlocks(std::size_t count) noexcept {
    const std::size_t size = count * kBlockSize;
    void* map =
        ::mmap(nullptr, size + kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(map);
    const std::uintptr_t first = (start + kBlockSize - 1) & ~(kBlockSize - 1);
    if (first > start)
        ::munmap(map, first - start);
    if (start + kBlockSize > first)
        ::munmap(reinterpret_cast<void*>(first + size), start + kBlockSize - first);
    g_blocksHeld.fetch_add(count, std::memory_order_relaxed);
    return reinterpret_cast<char*>(first);
}

void unmapBlocks(char* first, std::size_t count) noexcept {
    ::munmap(first, count * kBlockSize);
    g_blocksHeld.fetch_sub(count, std::memory_order_relaxed);
}

std::size_t& heldPieces(char* block) {
    return *reinterpret_cast<std::size_t*>(block);
}

char*& nextKept(char* block) {
    return *reinterpret_cast<char**>(block + sizeof(std::size_t));
}

// Blocks whose pieces were all given back are kept, up to 64 MiB of them, for the next file read: the
// object list reads its file every time it opens, and a read into kept blocks costs the system no fresh
// memory. Networks are read and released on the program's one thread; each thread keeps its own blocks
// and gives them back when it ends.
constexpr std::size_t kKeptBlocks = 64;

struct KeptBlocks {
    char* first = nullptr; // linked through the word after each block's count
    std::size_t count = 0;
    bool closed = false; // the thread is ending: blocks released from now on go straight back

    char* take() {
        char* block = first;
        if (block) {
            first = nextKept(block);
            --count;
        }
        return block;
    }
    bool keep(char* block) {
        if (closed || count == kKeptBlocks)
            return false;
        nextKept(block) = first;
        first = block;
        ++count;
        return true;
    }
    ~KeptBlocks() {
        closed = true;
        while (char* block = take())
            unmapBlocks(block, 1);
    }
};

thread_local KeptBlocks t_kept;

void dropPiece(char* block) noexcept {
    if (--heldPieces(block) == 0 && !t_kept.keep(block))
        unmapBlocks(block, 1);
}

} // namespace

// Reading a large file: its blocks lie in one mapping whose pages helper threads make ready (fault in)
// a few blocks ahead of the block the reader is filling. Faulting in fresh pages is most of the cost of
// reading a large file into new memory; shared between threads it no longer holds the reader up.
struct SectionPool::Ahead {
    // Files smaller than this are read without helpers: their pages are few.
    static constexpr std::size_t kSmallestFile = 8 * kBlockSize;
    // How far the helpers run ahead of the reader: far enough that the reader rarely finds a page not
    // yet made ready, and no further, so that little is made ready that the file's networks do not use.
    static constexpr std::size_t kBlocksAhead = 16;
    static constexpr unsigned kHelpers = 3;

    char* first = nullptr; // the mapping of `count` blocks
    std::size_t count = 0;
    std::size_t handedOut = 0; // blocks given to the reader, in order (the reader's thread only)

    std::mutex mutex;
    std::condition_variable moved;
    std::size_t reached = 0;   // = handedOut, for the helpers
    std::size_t nextReady = 0; // the next block a helper makes ready
    bool stop = false;
    std::vector<std::thread> helpers;

    Ahead(char* blocks, std::size_t n) : first(blocks), count(n) {}
    ~Ahead() {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        moved.notify_all();
        for (std::thread& helper : helpers)
            helper.join();
        if (handedOut < count)
            unmapBlocks(first + handedOut * kBlockSize, count - handedOut);
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    // The next block of the mapping for the reader; nullptr when all are taken. The helpers start with
    // the first: a read that the blocks kept from the last one serve needs none.
    char* take() {
        if (handedOut == count)
            return nullptr;
        if (handedOut == 0)
            startHelpers();
        char* block = first + handedOut * kBlockSize;
        {
            const std::lock_guard lock(mutex);
            reached = ++handedOut;
        }
        moved.notify_all();
        return block;
    }

    void startHelpers() {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned wanted = std::min(kHelpers, cores > 1 ? cores - 1 : 1u);
        try {
            helpers.reserve(wanted); // before any helper starts: from here on only starting one can fail
            for (unsigned i = 0; i < wanted; ++i)
                helpers.emplace_back([this] { makeReady(); });
        } catch (const std::exception&) {
            // No threads (or no room for them) to be had: the reader faults its pages in itself, as for
            // a small file.
        }
    }

    void makeReady() {
        std::unique_lock lock(mutex);
        for (;;) {
            moved.wait(lock,
                       [&] { return stop || nextReady == count || nextReady < reached + kBlocksAhead; });
            if (stop || nextReady == count)
                return;
            char* block = first + nextReady++ * kBlockSize;
            lock.unlock();
            // Writing to the pages would fault them in just the same; a system without this call
            // leaves them to the reader.
            const bool done = ::madvise(block, kBlockSize, MADV_POPULATE_WRITE) == 0;
            lock.lock();
            if (!done)
                return;
        }
    }
};

SectionPool::SectionPool() = default;

SectionPool::SectionPool(std::size_t storedBytes) : m_storedBytes(storedBytes) {}

// The mapping of the blocks for the file, the first time the kept blocks do not serve.
void SectionPool::mapAhead() {
    const std::size_t storedBytes = std::exchange(m_storedBytes, 0); // tried once
    if (storedBytes < Ahead::kSmallestFile)
        return;
    // A section in memory takes less than twice its stored bytes; what the file's networks leave
    // unused of the mapping is given back untouched when the pool ends.
    const std::size_t count = (storedBytes / kBlockSize + 1) * 2;
    if (char* blocks = mapBlocks(count)) {
        try {
            m_ahead = std::make_unique<Ahead>(blocks, count);
        } catch (const std::bad_alloc&) {
            unmapBlocks(blocks, count);
        }
    }
}

SectionPool::~SectionPool() {
    m_ahead.reset();
    if (m_block)
        dropPiece(m_block); // the pool's own hold on its current block
}

std::size_t SectionPool::blocksHeld() noexcept {
    return g_blocksHeld.load(std::memory_order_relaxed);
}

void* SectionPool::allocateInNewBlock(std::size_t size) {
    if (size > kLargestPiece)
        return nullptr;
    char* block = t_kept.take();
    if (!block && m_storedBytes)
        mapAhead();
    if (!block && m_ahead)
        block = m_ahead->take();
    if (!block)
        block = mapBlocks(1);
    if (!block)
        throw std::bad_alloc();
    heldPieces(block) = 1; // the pool's own hold while it hands out pieces of the block
    if (m_block)
        dropPiece(m_block);
    m_block = block;
    m_used = kBlockHeader;
    return allocate(size);
}

void SectionPool::release(void* piece) noexcept {
    dropPiece(reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(piece) & ~(kBlockSize - 1)));
}

void SectionDeleter::operator()(SectionRecord* section) const noexcept {
    if (section->storage.pooled()) {
        section->~SectionRecord();
        SectionPool::release(section);
    } else {
        delete section;
    }
}

} // namespace velkor
