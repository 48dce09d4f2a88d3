// Fuzzes the object file reader: any bytes either fail as a damaged file or give objects that write
// back, read again and rewrite to the same bytes, copy, print as JSON (the streamed text the same as the
// document's), read one at a time alike, and label their tree nodes (an index outside its list failing
// with its message).
#include "core/Errors.h"
#include "model/NetworkTree.h"
#include "network/NetworkNodes.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"
#include "refdata/Factory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace velkor;

namespace {

void labelSections(const std::optional<SectionList>& list, const std::vector<FitingRecord>& fitings,
                   const std::vector<ZoneRecord>& zones) {
    if (!list)
        return;
    for (const auto& section : *list) {
        try {
            (void)sectionText(*section, fitings, zones);
        } catch (const VelkorError&) {
        }
        labelSections(section->children, fitings, zones);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<FitingRecord> fitings = factoryFiting();
    static const std::vector<RukavRecord> hoses = factoryRukav();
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
    if (objectsJsonText(copies) != jsonText(objectsJson(copies)))
        std::abort();
    ObjectList oneByOne;
    forEachObject(bytes, [&](const ObjectEntry& entry) { oneByOne.push_back(copyObject(entry)); });
    if (writeObjects(oneByOne) != written)
        std::abort();
    for (const ObjectEntry& entry : copies) {
        if (!entry.network)
            continue;
        try {
            (void)batareyText(*entry.network, "МПА-100", "3", hoses);
        } catch (const VelkorError&) {
        }
        labelSections(entry.network->sections, fitings, entry.zones);
    }
    return 0;
}
