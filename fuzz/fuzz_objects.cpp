// Fuzzes the object file reader: any bytes either fail as a damaged file or give objects that write
// back, read again and rewrite to the same bytes, copy, and print as JSON.
#include "core/Errors.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace velkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ObjectList list;
    try {
        list = readObjects(bytes);
    } catch (const VelkorError&) {
        return 0;
    }
    const std::string written = writeObjects(list);
    const ObjectList again = readObjects(written);
    if (writeObjects(again) != written)
        std::abort();
    ObjectList copies;
    for (const ObjectEntry& entry : list)
        copies.push_back(copyObject(entry));
    for (ObjectEntry& entry : list)
        releaseObject(entry);
    if (writeObjects(copies) != written)
        std::abort();
    (void)objectsJson(copies).dump();
    return 0;
}
