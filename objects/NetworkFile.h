#pragma once

#include "model/NetworkRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// The stored network block of an object: the battery image and the section tree, depth first.

// A cursor over the bytes of a file being read. Every read checks the bytes left and fails with
// VelkorError (the reason, in Russian) instead of reading past the end.
class ByteReader final {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t remaining() const { return m_bytes.size() - m_pos; }
    std::int32_t readInt32() {
        std::int32_t value;
        read(&value, sizeof value);
        return value;
    }
    // Copies `size` bytes into `target`.
    void read(void* target, std::size_t size) { std::memcpy(target, take(size).data(), size); }
    // The next `size` bytes, consumed.
    std::string_view take(std::size_t size) {
        if (size > remaining())
            throwTruncated();
        const std::string_view bytes = m_bytes.substr(m_pos, size);
        m_pos += size;
        return bytes;
    }

private:
    [[noreturn]] static void throwTruncated();

    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Fails the read of a damaged file with its reason.
[[noreturn]] void throwDamaged(const std::string& reason);

[[noreturn]] void throwCountTooLarge(std::int32_t count, const char* what);

// Fails the read when `count` records of at least `minSize` bytes each cannot fit in the bytes left,
// so that a damaged count never makes the reader reserve memory the file cannot fill.
inline void checkCountFits(const ByteReader& in, std::int32_t count, std::size_t minSize, const char* what) {
    // A count is below 2^31 and a record a few hundred bytes: the product cannot overflow.
    if (count > 0 && static_cast<std::uint64_t>(count) * minSize > in.remaining())
        throwCountTooLarge(count, what);
}

void appendInt32(std::string& out, std::int32_t value);

// Appends the section list block: the count (0 when absent), then each section's image, its fitting
// entries and, recursively, its continuations. Throws VelkorError for a tree deeper than
// kMaxSectionDepth, which could not be read back.
void writeSections(std::string& out, const std::optional<SectionList>& list);
// Reads a section list block: a count of 0 gives an absent list, a negative count an empty one. The
// sections and their lists are pieces of the shared blocks of `pool`.
std::optional<SectionList> readSections(ByteReader& in, SectionPool& pool);

// The battery image (hose index and a zero word) followed by its section list block.
void writeNetwork(std::string& out, const BatareyRecord& battery);
// The number of bytes writeNetwork appends for `battery`.
std::size_t storedNetworkSize(const BatareyRecord& battery);
std::unique_ptr<BatareyRecord> readNetwork(ByteReader& in, SectionPool& pool);

} // namespace velkor
