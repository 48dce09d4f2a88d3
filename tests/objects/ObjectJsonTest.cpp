/*
 * Checks how stored objects are turned into JSON, first as a tree in memory and then as text. The
 * tests build on each other: the tree from objectJson and objectsJson is compared with literal
 * keys and values, jsonText is compared with the library's own dump, and the direct output of
 * objectsJsonText and ObjectsJsonWriter is compared with jsonText. A mistake in an early stage can
 * therefore show up in the later tests too. The writer takes one add call per object and a closing
 * finish, which reports whether the sink accepted the pieces.
 */
#include "objects/ObjectJson.h"

#include "ObjectTestSupport.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <pthread.h>

namespace velkor {
namespace {

using test::makeNetwork;
using test::makeObject;
using test::makeZone;

TEST(ObjectJson, EveryFieldUnderItsName) {
    ObjectEntry e = makeObject("Склад");
    e.zones = {makeZone("Зона 1", 10, 4)};
    e.zones[0].pressureLimit = 500;
    e.zones[0].openArea = 0.05;
    e.network = makeNetwork();
    const auto j = objectJson(e);

    const auto& h = j.at("header");
    // Comparing whole lists fixes the order of the keys as well as their spelling, so adding,
    // renaming or moving a header field fails here until the list is updated.
    std::vector<std::string> keys;
    for (const auto& [key, value] : h.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"contractNo",       "contractDate",  "customer",
                                              "objectName",       "objectAddress", "agentIndex",
                                              "moduleIndex",      "tMin",          "t0",
                                              "altitude",         "pipeVolume",    "massDone",
                                              "hydraulicsDone",   "totalMass",     "moduleCount",
                                              "pipeResidue",      "fillRatio",     "dischargeTimeNorm",
                                              "agentReducedFlow", "networkVolume", "massConcentrationNorm"}));
    EXPECT_EQ(h.at("customer"), "ООО \"Заказчик\"");
    EXPECT_EQ(h.at("tMin"), -40);
    // The library compares numbers by value, so -40.0 would pass the line before; the type has to
    // be asked for separately.
    EXPECT_TRUE(h.at("tMin").is_number_integer());
    EXPECT_EQ(h.at("massDone"), 1);
    EXPECT_TRUE(h.at("massDone").is_number_integer());
    EXPECT_EQ(h.at("totalMass"), 123.456);

    const auto& z = j.at("zones").at(0);
    std::vector<std::string> zoneKeys;
    for (const auto& [key, value] : z.items())
        zoneKeys.push_back(key);
    EXPECT_EQ(zoneKeys, (std::vector<std::string>{"name", "length", "width", "height", "pressureLimit",
                                                  "openArea", "mass", "dischargeTime", "group", "nozzleArea",
                                                  "nozzleCount", "networkCharacteristic", "pipeArea"}));
    EXPECT_EQ(z.at("pressureLimit"), 500.0);
    EXPECT_EQ(z.at("openArea"), 0.05);
    EXPECT_EQ(z.at("name"), "Зона 1");
    EXPECT_EQ(z.at("nozzleCount"), 4);
    EXPECT_EQ(z.at("networkCharacteristic"), 1.5e-7);

    const auto& net = j.at("network");
    EXPECT_EQ(net.at("rukavIndex"), 1);
    const auto& collector = net.at("sections").at(0);
    EXPECT_EQ(collector.at("number"), -1);
    EXPECT_EQ(collector.at("name"), "Коллектор");
    EXPECT_EQ(collector.at("fittings").at(0).at("fitingIndex"), 2);
    // The walk goes from the collector to its first child, then to that section's two children:
    // the first has empty lists, the second carries the nozzle fitting.
    const auto& one = collector.at("children").at(0);
    const auto& two = one.at("children").at(0);
    EXPECT_EQ(two.at("fittings"), nlohmann::ordered_json::array());
    EXPECT_EQ(two.at("children"), nlohmann::ordered_json::array()); // absent list
    const auto& nozzle = one.at("children").at(1).at("fittings").at(0);
    // Comparing the text rather than single values also fixes the key order and rules out extra
    // keys in a fitting.
    EXPECT_EQ(nozzle.dump(), R"({"fitingIndex":0,"count":1,"zoneIndex":0,"characteristic":0.031})");
    EXPECT_EQ(one.at("children").at(1).at("heightDiff"), -0.5);
}

TEST(ObjectJson, NoNetworkIsNullAndNoZonesIsEmpty) {
    const auto j = objectsJson([] {
        ObjectList list;
        list.push_back(makeObject("A"));
        return list;
    }());
    // A missing network is an explicit null while missing zones are an empty array, so both keys
    // can be looked up in either case.
    EXPECT_TRUE(j.at("objects").at(0).at("network").is_null());
    EXPECT_EQ(j.at("objects").at(0).at("zones"), nlohmann::ordered_json::array());
    EXPECT_EQ(objectsJson({}).dump(), R"({"objects":[]})");
}

TEST(ObjectJson, DoublesReadBackExactlyAndNonFiniteIsNull) {
    // Values that shortened printing would damage: 0.1 and 1/3 have no exact binary form, 5e-324
    // is the smallest subnormal, and 20 is a whole number held in a double.
    const double values[] = {0.1, 1.0 / 3, 123.456, 2e-300, 1e300, -0.0, 5e-324, 20};
    for (const double v : values) {
        ObjectEntry e;
        e.header.pipeVolume = v;
        const std::string text = objectJson(e).at("header").at("pipeVolume").dump();
        double back = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        // The parse must use up the whole text; otherwise a valid number followed by stray
        // characters would pass.
        EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text; // exact, sign of zero included
    }
    ObjectEntry e;
    e.header.totalMass = std::numeric_limits<double>::quiet_NaN();
    e.header.fillRatio = std::numeric_limits<double>::infinity();
    e.zones = {ZoneRecord{}};
    e.zones[0].mass = -std::numeric_limits<double>::infinity();
    const auto j = objectJson(e);
    // The library keeps a NaN as a float and only prints it as null, so is_null() holds only if
    // objectJson itself put a null into the tree.
    EXPECT_TRUE(j.at("header").at("totalMass").is_null());
    EXPECT_TRUE(j.at("header").at("fillRatio").is_null());
    EXPECT_TRUE(j.at("zones").at(0).at("mass").is_null());
}

TEST(ObjectJson, TextsConvertAndUnterminatedFieldsReadToTheirEnd) {
    ObjectEntry e;
    std::memset(e.header.contractNo, 'Z', sizeof e.header.contractNo); // 16 bytes, no terminator
    e.header.contractNo[0] = '\xb9';                                   // "№" in Windows-1251
    std::memset(e.header.contractDate, '1', sizeof e.header.contractDate);
    const auto j = objectJson(e);
    // The first byte becomes the three UTF-8 bytes of the sign, so 16 stored bytes give 18 in the
    // JSON. Exactly 15 letters show that reading stops at the field's size and does not run into
    // the next field.
    EXPECT_EQ(j.at("header").at("contractNo"), "№" + std::string(15, 'Z'));
    EXPECT_EQ(j.at("header").at("contractDate"), std::string(11, '1'));
    EXPECT_EQ(j.at("header").at("customer"), "");
}

TEST(ObjectJson, TextIsWhatTheLibraryWrites) {
    ObjectList list;
    ObjectEntry& e = list.emplace_back(makeObject("Склад \"Север\"\t№1"));
    e.zones = {makeZone("Зона 1", 10, 4)};
    e.network = makeNetwork();
    list.push_back(makeObject("Без сети"));
    const auto doc = objectsJson(list);
    EXPECT_EQ(jsonText(doc), doc.dump(2));
    EXPECT_EQ(jsonText(doc, 4), doc.dump(4));
    // Bare scalars and empty containers, alone and nested, are where indentation is easiest to get
    // wrong: an empty array or object stays on one line.
    for (const char* text :
         {R"({})", R"([])", R"(3)", R"("x")", R"(null)", R"({"a":[],"b":{},"c":[1,[2,{}]]})"}) {
        const auto j = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(jsonText(j), j.dump(2)) << text;
    }
}

// Runs `work` on a thread with a small stack: what fits there does not depend on the depth of the tree.
void onSmallStack(void (*work)(const ObjectList&), const ObjectList& list) {
    // A thread gets a single pointer, so the function and its argument travel together. The struct
    // lives in this frame and stays valid because the thread is joined before the return.
    struct Job {
        void (*work)(const ObjectList&);
        const ObjectList* list;
    } job{work, &list};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      auto* j = static_cast<Job*>(arg);
                      j->work(*j->list);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(ObjectJson, DeepestReadableTreePrintsWithoutRecursion) {
    // The file a fuzz run found: a chain of sections at the nesting limit overflowed the stack when the
    // library's own printer recursed through it.
    const ObjectList list = readObjects(test::deepChainFile(kMaxSectionDepth));
    // Static, because the lambda must convert to a plain function pointer and so cannot capture a
    // local.
    static std::size_t printed = 0;
    // Building the tree and releasing it happen on the small stack as well, not just the printing.
    onSmallStack([](const ObjectList& l) { printed = jsonText(objectsJson(l)).size(); }, list);
    // Also catches a thread that never ran: an ASSERT in the helper leaves only the helper, and
    // the size would still be 0.
    EXPECT_GT(printed, static_cast<std::size_t>(kMaxSectionDepth) * 100);
}

TEST(ObjectJson, DeepestReadableTreePrints) {
    const ObjectList list = readObjects(test::deepChainFile(kMaxSectionDepth));
    const std::string text = jsonText(objectsJson(list));
    const auto back = nlohmann::json::parse(text);
    const nlohmann::json* s = &back.at("objects").at(0).at("network").at("sections").at(0);
    // Starts at 1 because the pointer already stands on the top section; a chain of three sections
    // takes two steps and counts 3.
    int levels = 1;
    while (!s->at("children").empty()) {
        s = &s->at("children").at(0);
        ++levels;
    }
    EXPECT_EQ(levels, kMaxSectionDepth);
}

// Objects whose texts and numbers need every rule of the JSON text: escapes, bytes without a character,
// numbers that are not finite, signed zero, the extremes of the integer fields, and every shape of list.
ObjectList awkwardList() {
    ObjectList list;
    ObjectEntry& e = list.emplace_back(makeObject("Склад \"Север\"\t№1 \\ x"));
    const char controls[] = "\x01\x08\x0c\n\r\x1f\x7f\x98\xff";
    // The size includes the literal's terminator, so the customer text ends after these nine
    // bytes.
    std::memcpy(e.header.customer, controls, sizeof controls);
    std::memset(e.header.contractDate, 'A', sizeof e.header.contractDate); // no terminator
    e.header.pipeVolume = std::numeric_limits<double>::quiet_NaN();
    e.header.totalMass = std::numeric_limits<double>::infinity();
    e.header.pipeResidue = -std::numeric_limits<double>::infinity();
    e.header.fillRatio = -0.0;
    e.header.dischargeTimeNorm = 1e300;
    e.header.agentReducedFlow = std::numeric_limits<double>::denorm_min();
    e.header.networkVolume = 0.1;
    e.header.massConcentrationNorm = 100;
    e.header.tMin = std::numeric_limits<std::int32_t>::min();
    e.header.t0 = std::numeric_limits<std::int32_t>::max();
    e.header.massDone = 255;
    e.zones = {makeZone("Зона 1", 10, 4), makeZone("Зона \"2\"", -2.5e-5, -1)};
    // The statement below puts a NaN into a nested fitting, so the null rule is tested deep in the
    // network and not just in the header.
    e.network = makeNetwork();
    (*e.network->sections)[0]->children->front()->fittings->front().characteristic =
        std::numeric_limits<double>::quiet_NaN();
    list.push_back(makeObject(""));
    list.emplace_back(makeObject("Сеть без участков")).network = std::make_unique<BatareyRecord>();
    ObjectEntry& empty = list.emplace_back(makeObject("Пустой список участков"));
    empty.network = std::make_unique<BatareyRecord>();
    // Engages the list without filling it. With the two entries before, this covers no network, a
    // network without a section list, and a list that is empty.
    empty.network->sections.emplace();
    return list;
}

TEST(ObjectJson, WriterWritesTheDocumentText) {
    const ObjectList deep = readObjects(test::deepChainFile(kMaxSectionDepth));
    // The third case passes the same objects through the binary file format, so the writer also
    // meets entries as the reader builds them.
    const ObjectList cases[] = {ObjectList{}, awkwardList(), readObjects(writeObjects(awkwardList()))};
    for (const ObjectList& list : cases)
        EXPECT_EQ(objectsJsonText(list), jsonText(objectsJson(list)));
    EXPECT_EQ(objectsJsonText(deep), jsonText(objectsJson(deep)));
    // A literal, so that an error shared by both printers would still be noticed for the empty
    // list.
    EXPECT_EQ(objectsJsonText({}), "{\n  \"objects\": []\n}");
}

TEST(ObjectJson, WriterHandsOnPiecesAndStopsWhenRefused) {
    ObjectList list;
    for (int i = 0; i < 200; ++i) {
        ObjectEntry& e = list.emplace_back(makeObject("Объект " + std::to_string(i)));
        e.zones = {makeZone("Зона 1", i, 4)};
        e.network = makeNetwork();
    }
    const std::string whole = jsonText(objectsJson(list));
    // Makes sure there is enough text to split; a short document could arrive in one piece and
    // prove nothing.
    ASSERT_GT(whole.size(), 4u * 64 * 1024);

    std::vector<std::string> pieces;
    ObjectsJsonWriter writer([&](std::string_view piece) {
        // Copied, because the view does not own its characters.
        pieces.emplace_back(piece);
        return true;
    });
    for (const ObjectEntry& e : list)
        writer.add(e);
    EXPECT_TRUE(writer.finish());
    // Follows from the two size limits: more than 262144 bytes in pieces of at most 81920 needs at
    // least four.
    EXPECT_GE(pieces.size(), 4u);
    std::string joined;
    for (const std::string& p : pieces) {
        EXPECT_LE(p.size(), 80u * 1024);
        joined += p;
    }
    EXPECT_EQ(joined, whole);

    // A sink that fails the second piece is asked for no more, and the writer says so.
    int calls = 0;
    // The first call returns true (1 < 2) and the second false (2 < 2).
    ObjectsJsonWriter refused([&](std::string_view) { return ++calls < 2; });
    for (const ObjectEntry& e : list)
        refused.add(e);
    // The refusal happened during an earlier add, so the writer has to remember it until finish.
    EXPECT_FALSE(refused.finish());
    // Still 2 although the remaining objects were added and finish was called: after a refusal
    // neither reaches the sink.
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace velkor
