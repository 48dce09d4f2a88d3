#include "objects/ObjectFile.h"

#include "core/Errors.h"
#include "core/SafeFile.h"
#include "model/NetworkTree.h"
#include "objects/NetworkFile.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace velkor {

namespace {

// Smallest stored size of an object: header, zone count and network marker.
constexpr std::size_t kMinObjectSize = sizeof(ObjectRecord) + 4 + 4;

constexpr std::int32_t kNoNetwork = -1;
constexpr std::int32_t kNetworkFollows = 0;

} // namespace

namespace {

// The object count at the start of an object file.
std::int32_t readObjectCount(ByteReader& in) {
    const std::int32_t objectCount = in.readInt32();
    if (objectCount < 0)
        throwDamaged("отрицательное число объектов (" + std::to_string(objectCount) + ")");
    checkCountFits(in, objectCount, kMinObjectSize, "число объектов");
    return objectCount;
}

// One object into an empty `entry`: header, zones and network block.
void readObject(ByteReader& in, SectionPool& pool, ObjectEntry& entry) {
    in.read(&entry.header, sizeof entry.header);
    const std::int32_t zoneCount = in.readInt32();
    if (zoneCount < 0)
        throwDamaged("отрицательное число зон (" + std::to_string(zoneCount) + ")");
    checkCountFits(in, zoneCount, sizeof(ZoneRecord), "число зон");
    if (zoneCount > 0) {
        const std::string_view zones = in.take(static_cast<std::size_t>(zoneCount) * sizeof(ZoneRecord));
        entry.zones.resize(static_cast<std::size_t>(zoneCount));
        std::memcpy(entry.zones.data(), zones.data(), zones.size());
    }
    if (in.readInt32() >= 0)
        entry.network = readNetwork(in, pool);
}

} // namespace

ObjectList readObjects(std::string_view bytes) {
    ByteReader in(bytes);
    SectionPool pool(bytes.size());
    const std::int32_t objectCount = readObjectCount(in);
    ObjectList list;
    list.reserve(static_cast<std::size_t>(objectCount));
    for (std::int32_t i = 0; i < objectCount; ++i)
        readObject(in, pool, list.emplace_back());
    return list;
}

void forEachObject(std::string_view bytes, const std::function<void(const ObjectEntry&)>& each) {
    ByteReader in(bytes);
    SectionPool pool;
    const std::int32_t objectCount = readObjectCount(in);
    for (std::int32_t i = 0; i < objectCount; ++i) {
        ObjectEntry entry;
        readObject(in, pool, entry);
        each(entry);
    }
}

namespace {

// The stored size of the file holding `list`.
std::size_t storedSize(const ObjectList& list) {
    if (list.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw VelkorError("Слишком много объектов для одного файла");
    std::size_t size = 4;
    for (const ObjectEntry& entry : list)
        size += kMinObjectSize + entry.zones.size() * sizeof(ZoneRecord) +
                (entry.network ? storedNetworkSize(*entry.network) : 0);
    return size;
}

void appendObject(std::string& out, const ObjectEntry& entry) {
    out.append(reinterpret_cast<const char*>(&entry.header), sizeof entry.header);
    appendInt32(out, static_cast<std::int32_t>(entry.zones.size()));
    out.append(reinterpret_cast<const char*>(entry.zones.data()), entry.zones.size() * sizeof(ZoneRecord));
    if (entry.network) {
        appendInt32(out, kNetworkFollows);
        writeNetwork(out, *entry.network);
    } else {
        appendInt32(out, kNoNetwork);
    }
}

// The size of the pieces a save writes as it makes them: small enough to stay in the cache.
constexpr std::size_t kSavePiece = std::size_t{1} << 20;

// The file holding `list`, made piece by piece as it is written, in one walk over the list.
FilePieces objectPieces(const ObjectList& list) {
    if (list.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw VelkorError("Слишком много объектов для одного файла");
    return FilePieces{[&list](const std::function<bool(std::string_view)>& put) {
        std::string piece;
        piece.reserve(2 * kSavePiece);
        appendInt32(piece, static_cast<std::int32_t>(list.size()));
        for (const ObjectEntry& entry : list) {
            appendObject(piece, entry);
            if (piece.size() >= kSavePiece) {
                if (!put(piece))
                    return false;
                piece.clear();
            }
        }
        return piece.empty() || put(piece);
    }};
}

} // namespace

std::string writeObjects(const ObjectList& list) {
    // Sized beforehand: a large file is built in one piece instead of being copied as it grows.
    std::string out;
    out.reserve(storedSize(list));
    appendInt32(out, static_cast<std::int32_t>(list.size()));
    for (const ObjectEntry& entry : list)
        appendObject(out, entry);
    return out;
}

namespace {

// Runs `parse` on the bytes of the object file, with the file's name in every failure. A missing file is a
// new, empty object file (false); one that is there but cannot be read is never taken for an empty one,
// so that nothing is saved over it. The bytes are parsed from the file's guarded mapping (`mapped`) or
// read into memory first; either way another program changing the file meanwhile never pulls them from
// under the parser, and a file changed while it was read is read again. `stamp` (when given) receives
// the state of the file that was read.
// How often a file that the parser refuses is read again when it turns out to be changing.
constexpr int kDamagedRereads = 5;

bool parseObjectFile(const std::filesystem::path& path, const std::function<void(std::string_view)>& parse,
                     bool mapped, FileStamp* stamp) {
    const auto named = [&](const std::function<void(std::string_view)>& run) {
        return [&, run](std::string_view bytes) {
            try {
                run(bytes);
            } catch (const VelkorError& e) {
                throw VelkorError("Файл объектов \"" + path.string() + "\" поврежден: " + e.what());
            } catch (const std::bad_alloc&) {
                throw VelkorError("Файл объектов \"" + path.string() + "\" не помещается в памяти");
            }
        };
    };
    ReadStatus status = ReadStatus::Missing;
    int error = 0;
    if (mapped) {
        const MappedRead read = parseMappedFile(path, named(parse));
        status = read.status;
        error = read.error;
        if (stamp != nullptr)
            *stamp = read.stamp;
    } else {
        // What the parser refuses may be another program's write still under way: then read again.
        for (int attempt = 1;; ++attempt) {
            const FileContents file = readFile(path, stamp != nullptr);
            status = file.status;
            error = file.error;
            if (stamp != nullptr)
                *stamp = file.stamp;
            if (status != ReadStatus::Read)
                break;
            try {
                named(parse)(file.bytes);
            } catch (const VelkorError&) {
                if (attempt < kDamagedRereads && changedSince(path, file.stamp))
                    continue;
                throw;
            }
            break;
        }
    }
    if (status == ReadStatus::Unreadable)
        throw VelkorError("Не удалось прочитать файл объектов \"" + path.string() +
                          "\": " + fileErrorText(error));
    return status == ReadStatus::Read;
}

} // namespace

ObjectList loadObjects(const std::filesystem::path& path, FileStamp* stamp) {
    ObjectList list;
    parseObjectFile(
        path, [&](std::string_view bytes) { list = readObjects(bytes); }, true, stamp);
    return list;
}

void visitObjects(const std::filesystem::path& path, const std::function<void(const ObjectEntry&)>& each) {
    // Read into memory: the objects are handed on as they are read, and what was handed on cannot be
    // taken back, so the bytes must stay as they were checked.
    parseObjectFile(
        path,
        [&](std::string_view bytes) {
            forEachObject(bytes, [](const ObjectEntry&) {}); // the whole file is checked first
            forEachObject(bytes, each);
        },
        false, nullptr);
}

namespace {

VelkorError notWritten(const std::filesystem::path& path, int error) {
    std::string text = "Не удалось записать файл объектов \"" + path.string() + "\"";
    if (error != 0)
        text += ": " + fileErrorText(error);
    return VelkorError(text);
}

} // namespace

void saveObjects(const std::filesystem::path& path, const ObjectList& list) {
    const std::string bytes = writeObjects(list);
    if (!writeFileAtomically(path, bytes))
        throw notWritten(path, errno);
}

FileStamp saveObjects(const std::filesystem::path& path, const ObjectList& list, const FileStamp* loaded) {
    FileStamp written;
    switch (writeFileChecked(path, objectPieces(list), loaded, &written)) {
    case CheckedWrite::Written:
        return written;
    case CheckedWrite::Changed:
        throw ObjectFileChanged("Файл объектов \"" + path.string() +
                                "\" изменен другой программой (или другой копией программы) после того, как "
                                "был прочитан. Изменения не записаны.");
    case CheckedWrite::Failed:
        break;
    }
    throw notWritten(path, errno);
}

ObjectEntry copyObject(const ObjectEntry& entry) {
    ObjectEntry copy;
    copy.header = entry.header;
    copy.zones = entry.zones;
    if (entry.network)
        copy.network = copyNetwork(*entry.network);
    return copy;
}

void releaseObject(ObjectEntry& entry) {
    entry.zones.clear();
    entry.zones.shrink_to_fit();
    entry.network.reset();
    entry.header = ObjectRecord{};
}

} // namespace velkor
