#pragma once

#include "core/SafeFile.h"
#include "model/ObjectRecords.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The object file: the count of objects, then each object's header, zones and network block. It is
// read and written whole.

using ObjectList = std::vector<ObjectEntry>;

// Reads every object from the bytes of an object file. A damaged file (cut short, a negative object or
// zone count, a count the rest of the file cannot hold, sections nested too deep) fails as a whole
// with VelkorError carrying the reason; nothing of it is kept.
ObjectList readObjects(std::string_view bytes);

// Reads the objects from the bytes of an object file one at a time and hands each to `each`, in file
// order; only one object is held at a time. A damaged file throws as readObjects does, after the objects
// before the damage were handed on.
void forEachObject(std::string_view bytes, const std::function<void(const ObjectEntry&)>& each);

// The bytes of an object file holding `list`. Throws VelkorError for a network that could not be read
// back (sections nested deeper than the reader accepts).
std::string writeObjects(const ObjectList& list);

// The objects of the file at `path`; an empty list when the file does not exist yet. A damaged file, one
// that cannot be read, is not a regular file or kept changing while it was read, throws VelkorError
// naming the file and the reason. `stamp` (when given) receives the state of the file that was read, for
// the checked save.
ObjectList loadObjects(const std::filesystem::path& path, FileStamp* stamp = nullptr);

// The objects of the file at `path`, handed to `each` one at a time in file order, for a reader that
// needs each object once (a listing of a large file): beside the file's bytes only one object is held.
// Fails as loadObjects does, and before any object is handed on: the whole file is checked first.
void visitObjects(const std::filesystem::path& path, const std::function<void(const ObjectEntry&)>& each);

// Rewrites the file at `path` with `list`. The new contents replace the old file only once they are
// wholly on disk, so a failed or interrupted save leaves the previous file as it was. Throws VelkorError
// when the file could not be written; the file is then unchanged.
void saveObjects(const std::filesystem::path& path, const ObjectList& list);

// A save that never writes over another program's changes silently.
class ObjectFileChanged final : public std::runtime_error {
public:
    explicit ObjectFileChanged(const std::string& message) : std::runtime_error(message) {}
};

// The save of a list read from the file: it writes only while the file is still the one `loaded`
// describes (the stamp its load gave), and throws ObjectFileChanged, writing nothing, when another
// program or another copy of this one has changed it since. `loaded` nothing saves over whatever is
// there, knowingly. Other failures throw VelkorError as the plain save does (a lock held elsewhere too
// long among them). Returns the stamp of the file written, for the next save.
FileStamp saveObjects(const std::filesystem::path& path, const ObjectList& list, const FileStamp* loaded);

// A deep copy that shares nothing with `entry`: header, every zone, and the whole network.
ObjectEntry copyObject(const ObjectEntry& entry);

// Releases the object's zones and network and clears its header: the entry is left empty.
void releaseObject(ObjectEntry& entry);

} // namespace velkor
