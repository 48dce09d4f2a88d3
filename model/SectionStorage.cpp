#include "model/SectionStorage.h"

#include "model/NetworkRecords.h"

#include <cstdint>

namespace velkor {

namespace {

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
            ::operator delete(block, std::align_val_t(SectionPool::kBlockSize));
    }
};

thread_local KeptBlocks t_kept;

void dropPiece(char* block) noexcept {
    if (--heldPieces(block) == 0 && !t_kept.keep(block))
        ::operator delete(block, std::align_val_t(SectionPool::kBlockSize));
}

} // namespace

SectionPool::~SectionPool() {
    if (m_block)
        dropPiece(m_block); // the pool's own hold on its current block
}

void* SectionPool::allocateInNewBlock(std::size_t size) {
    if (size > kLargestPiece)
        return nullptr;
    char* block = t_kept.take();
    if (!block)
        block = static_cast<char*>(::operator new(kBlockSize, std::align_val_t(kBlockSize)));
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
