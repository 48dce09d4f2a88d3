#include "model/SectionStorage.h"

#include "model/NetworkRecords.h"

#include <cstdint>

namespace velkor {

namespace {

// Shared blocks are aligned to their size, so a piece finds its block from its own address. The block
// starts with the number of pieces in it that are still held.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kBlockHeader = 16;
constexpr std::size_t kPieceAlignment = 8;
// A piece larger than this takes its own heap block, so that one large list cannot strand most of a
// shared block.
constexpr std::size_t kLargestPiece = kBlockSize / 16;

std::size_t& heldPieces(char* block) {
    return *reinterpret_cast<std::size_t*>(block);
}

char* blockOf(void* piece) {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(piece) & ~(kBlockSize - 1));
}

void dropPiece(char* block) noexcept {
    if (--heldPieces(block) == 0)
        ::operator delete(block, std::align_val_t(kBlockSize));
}

} // namespace

SectionPool::~SectionPool() {
    if (m_block)
        dropPiece(m_block); // the pool's own hold on its current block
}

void* SectionPool::allocate(std::size_t size) {
    size = (size + kPieceAlignment - 1) & ~(kPieceAlignment - 1);
    if (size > kLargestPiece)
        return nullptr;
    if (!m_block || m_used + size > kBlockSize) {
        char* block = static_cast<char*>(::operator new(kBlockSize, std::align_val_t(kBlockSize)));
        heldPieces(block) = 1;
        if (m_block)
            dropPiece(m_block);
        m_block = block;
        m_used = kBlockHeader;
    }
    void* piece = m_block + m_used;
    m_used += size;
    ++heldPieces(m_block);
    return piece;
}

void SectionPool::release(void* piece) noexcept {
    dropPiece(blockOf(piece));
}

void SectionDeleter::operator()(SectionRecord* section) const noexcept {
    if (section->storage.m_pooled) {
        section->~SectionRecord();
        SectionPool::release(section);
    } else {
        delete section;
    }
}

SectionPtr newPooledSection(SectionPool& pool) {
    static_assert(alignof(SectionRecord) <= kPieceAlignment);
    SectionRecord* section = ::new (pool.allocate(sizeof(SectionRecord))) SectionRecord();
    section->storage.m_pooled = true;
    return SectionPtr(section);
}

} // namespace velkor
