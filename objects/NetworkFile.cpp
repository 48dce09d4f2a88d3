/*
 * Turns a battery record and its section tree into bytes and back. The writer and the reader walk
 * the tree depth first by recursion, in the same order: the section's image, its fittings, then
 * its continuations before the next section. Both count levels from 1 and refuse sections below
 * kMaxSectionDepth, so what is written here can be read back. The reader consumes a ByteReader and
 * takes its sections and lists from the pool it is given. The size calculation repeats the
 * writer's layout without writing, so a change to the format has to be made in the writer, the
 * reader and the size together.
 */
#include "objects/NetworkFile.h"

#include "core/Errors.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace velkor {

// The stored images are copied to and from memory as they stand.
static_assert(std::endian::native == std::endian::little, "the object file is little-endian");

// Reached from take before the position moves, so the cursor still stands at the piece that did
// not fit.
void ByteReader::throwTruncated() {
    throwDamaged("файл кончается раньше, чем его записи");
}

void throwDamaged(const std::string& reason) {
    throw VelkorError(reason);
}

// `what` opens the message and the count follows in brackets, so it has to be a phrase that reads
// well there, as "число зон" does.
void throwCountTooLarge(std::int32_t count, const char* what) {
    throwDamaged(std::string(what) + " (" + std::to_string(count) + ") больше, чем может вместить файл");
}

// Four bytes in memory order with no alignment or padding: 1 is appended as 01 00 00 00.
void appendInt32(std::string& out, std::int32_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

namespace {

// The stored fields of a section from its image in the file's bytes. They lie in the record as in the
// image, from `number` to `nozzlesBelow`, so they are copied in one piece.
static_assert(std::is_standard_layout_v<SectionRecord>);
// A field moved in one of the two structs but not in the other stops the build here; otherwise the
// block copy would put values into the wrong fields.
static_assert(offsetof(SectionRecord, number) == offsetof(SectionImage, number));
static_assert(offsetof(SectionRecord, name) == offsetof(SectionImage, name));
static_assert(offsetof(SectionRecord, length) == offsetof(SectionImage, length));
static_assert(offsetof(SectionRecord, diameter) == offsetof(SectionImage, diameter));
static_assert(offsetof(SectionRecord, heightDiff) == offsetof(SectionImage, heightDiff));
static_assert(offsetof(SectionRecord, nozzlesBelow) == offsetof(SectionImage, nozzlesBelow));
// Ends right after `nozzlesBelow` rather than at sizeof(SectionImage), so the copy stays within
// the fields compared above.
constexpr std::size_t kStoredFieldsSize = offsetof(SectionImage, nozzlesBelow) + sizeof(std::int32_t);

// `image` needs no alignment, since its bytes are only copied. The section's fittings and children
// are left as they were.
void copyStoredFields(SectionRecord& section, const char* image) {
    std::memcpy(reinterpret_cast<char*>(&section) + offsetof(SectionRecord, number), image,
                kStoredFieldsSize);
}

// Smallest stored size of a section: its image, its fitting count and the count of its continuations.
constexpr std::size_t kMinSectionSize = sizeof(SectionImage) + 4 + 4;

void writeSectionsAt(std::string& out, const std::optional<SectionList>& list, int level) {
    // An absent list and an empty one are both stored as 0, so an empty list comes back absent.
    if (!list || list->empty()) {
        appendInt32(out, 0);
        return;
    }
    // Tested after the empty case: a section on the last permitted level still gets the 0 that
    // ends it, one level further down. Bytes appended before the throw stay in `out`.
    if (level > kMaxSectionDepth)
        throw VelkorError("Участки сети вложены глубже " + std::to_string(kMaxSectionDepth) +
                          " уровней; такую сеть нельзя сохранить");
    appendInt32(out, static_cast<std::int32_t>(list->size()));
    for (const auto& section : *list) {
        SectionImage image{};
        image.number = section->number;
        // The name is a fixed-size field, copied with whatever follows its terminator.
        std::memcpy(image.name, section->name, sizeof image.name);
        image.length = section->length;
        image.diameter = section->diameter;
        image.heightDiff = section->heightDiff;
        image.nozzlesBelow = section->nozzlesBelow;
        out.append(reinterpret_cast<const char*>(&image), sizeof image);
        const std::size_t fittings = section->fittings ? section->fittings->size() : 0;
        appendInt32(out, static_cast<std::int32_t>(fittings));
        if (fittings)
            out.append(reinterpret_cast<const char*>(section->fittings->data()),
                       fittings * sizeof(FitingUse));
        // Written before the next section of this list. With B continuing A and C after A, the
        // order is 2, A, 1, B, 0, C, 0, leaving out the fitting counts.
        writeSectionsAt(out, section->children, level + 1);
    }
}

std::optional<SectionList> readSectionsAt(ByteReader& in, SectionPool& pool, int level) {
    const std::int32_t count = in.readInt32();
    if (count == 0)
        return std::nullopt;
    SectionList list;
    // A negative count gives a list that is present but empty; no section bytes follow it.
    if (count < 0)
        return list;
    if (level > kMaxSectionDepth)
        throwDamaged("участки вложены глубже " + std::to_string(kMaxSectionDepth) + " уровней");
    // Has to come before the reserve, which would otherwise ask the pool for as many places as a
    // damaged count names.
    checkCountFits(in, count, kMinSectionSize, "число участков");
    list.reserveFrom(pool, static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const char* image = in.take(sizeof(SectionImage)).data();
        SectionPtr section = newPooledSection(pool);
        copyStoredFields(*section, image);
        const std::int32_t fittings = in.readInt32();
        // The same three cases as for sections: negative gives a present, empty list, 0 leaves it
        // absent, and a positive count is followed by that many entries.
        if (fittings < 0) {
            section->fittings.emplace();
        } else if (fittings > 0) {
            checkCountFits(in, fittings, sizeof(FitingUse), "число фитингов");
            const std::string_view bytes = in.take(static_cast<std::size_t>(fittings) * sizeof(FitingUse));
            FitingUseList& entries = section->fittings.emplace();
            entries.reserveFrom(pool, static_cast<std::size_t>(fittings));
            entries.appendImages(bytes.data(), static_cast<std::size_t>(fittings));
        }
        section->children = readSectionsAt(in, pool, level + 1);
        list.push_back(std::move(section));
    }
    return list;
}

// Bytes of a section list block. A tree too deep to be written is not walked further: the writer
// refuses it anyway.
std::size_t storedSectionsSize(const std::optional<SectionList>& list, int level) {
    // The count itself, which is stored even for an absent list. For each section the loop adds
    // only the image and the fitting count; the 4 bytes of its continuation count come from the
    // nested call.
    std::size_t size = 4;
    if (!list || level > kMaxSectionDepth)
        return size;
    for (const auto& section : *list)
        size += sizeof(SectionImage) + 4 +
                (section->fittings ? section->fittings->size() : 0) * sizeof(FitingUse) +
                storedSectionsSize(section->children, level + 1);
    return size;
}

} // namespace

// The marker in front of the network is not included; the object file counts it in its own minimum
// object size.
std::size_t storedNetworkSize(const BatareyRecord& battery) {
    return sizeof(BatareyImage) + storedSectionsSize(battery.sections, 1);
}

void writeSections(std::string& out, const std::optional<SectionList>& list) {
    writeSectionsAt(out, list, 1);
}

std::optional<SectionList> readSections(ByteReader& in, SectionPool& pool) {
    return readSectionsAt(in, pool, 1);
}

void writeNetwork(std::string& out, const BatareyRecord& battery) {
    BatareyImage image{};
    image.rukavIndex = battery.rukavIndex;
    out.append(reinterpret_cast<const char*>(&image), sizeof image);
    writeSections(out, battery.sections);
}

// Only the index is taken from the image; its remaining bytes are consumed unchecked. If the
// sections fail to read, the battery is freed as the exception passes.
std::unique_ptr<BatareyRecord> readNetwork(ByteReader& in, SectionPool& pool) {
    BatareyImage image;
    in.read(&image, sizeof image);
    auto battery = std::make_unique<BatareyRecord>();
    battery->rukavIndex = image.rukavIndex;
    battery->sections = readSections(in, pool);
    return battery;
}

} // namespace velkor
