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
    e.network = makeNetwork();
    const auto j = objectJson(e);

    const auto& h = j.at("header");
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
    EXPECT_TRUE(h.at("tMin").is_number_integer());
    EXPECT_EQ(h.at("massDone"), 1);
    EXPECT_TRUE(h.at("massDone").is_number_integer());
    EXPECT_EQ(h.at("totalMass"), 123.456);

    const auto& z = j.at("zones").at(0);
    EXPECT_EQ(z.size(), 11u);
    EXPECT_EQ(z.at("name"), "Зона 1");
    EXPECT_EQ(z.at("nozzleCount"), 4);
    EXPECT_EQ(z.at("networkCharacteristic"), 1.5e-7);

    const auto& net = j.at("network");
    EXPECT_EQ(net.at("rukavIndex"), 1);
    const auto& collector = net.at("sections").at(0);
    EXPECT_EQ(collector.at("number"), -1);
    EXPECT_EQ(collector.at("name"), "Коллектор");
    EXPECT_EQ(collector.at("fittings").at(0).at("fitingIndex"), 2);
    const auto& one = collector.at("children").at(0);
    const auto& two = one.at("children").at(0);
    EXPECT_EQ(two.at("fittings"), nlohmann::ordered_json::array());
    EXPECT_EQ(two.at("children"), nlohmann::ordered_json::array()); // absent list
    const auto& nozzle = one.at("children").at(1).at("fittings").at(0);
    EXPECT_EQ(nozzle.dump(), R"({"fitingIndex":0,"count":1,"zoneIndex":0,"characteristic":0.031})");
    EXPECT_EQ(one.at("children").at(1).at("heightDiff"), -0.5);
}

TEST(ObjectJson, NoNetworkIsNullAndNoZonesIsEmpty) {
    const auto j = objectsJson([] {
        ObjectList list;
        list.push_back(makeObject("A"));
        return list;
    }());
    EXPECT_TRUE(j.at("objects").at(0).at("network").is_null());
    EXPECT_EQ(j.at("objects").at(0).at("zones"), nlohmann::ordered_json::array());
    EXPECT_EQ(objectsJson({}).dump(), R"({"objects":[]})");
}

TEST(ObjectJson, DoublesReadBackExactlyAndNonFiniteIsNull) {
    const double values[] = {0.1, 1.0 / 3, 123.456, 2e-300, 1e300, -0.0, 5e-324, 20};
    for (const double v : values) {
        ObjectEntry e;
        e.header.pipeVolume = v;
        const std::string text = objectJson(e).at("header").at("pipeVolume").dump();
        double back = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text; // exact, sign of zero included
    }
    ObjectEntry e;
    e.header.totalMass = std::numeric_limits<double>::quiet_NaN();
    e.header.fillRatio = std::numeric_limits<double>::infinity();
    e.zones = {ZoneRecord{}};
    e.zones[0].mass = -std::numeric_limits<double>::infinity();
    const auto j = objectJson(e);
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
    for (const char* text :
         {R"({})", R"([])", R"(3)", R"("x")", R"(null)", R"({"a":[],"b":{},"c":[1,[2,{}]]})"}) {
        const auto j = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(jsonText(j), j.dump(2)) << text;
    }
}

// Runs `work` on a thread with a small stack: what fits there does not depend on the depth of the tree.
void onSmallStack(void (*work)(const ObjectList&), const ObjectList& list) {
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
    static std::size_t printed = 0;
    onSmallStack([](const ObjectList& l) { printed = jsonText(objectsJson(l)).size(); }, list);
    EXPECT_GT(printed, static_cast<std::size_t>(kMaxSectionDepth) * 100);
}

TEST(ObjectJson, DeepestReadableTreePrints) {
    const ObjectList list = readObjects(test::deepChainFile(kMaxSectionDepth));
    const std::string text = jsonText(objectsJson(list));
    const auto back = nlohmann::json::parse(text);
    const nlohmann::json* s = &back.at("objects").at(0).at("network").at("sections").at(0);
    int levels = 1;
    while (!s->at("children").empty()) {
        s = &s->at("children").at(0);
        ++levels;
    }
    EXPECT_EQ(levels, kMaxSectionDepth);
}

} // namespace
} // namespace velkor
