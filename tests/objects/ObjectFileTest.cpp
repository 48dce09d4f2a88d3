/*
 * Checks the binary object file from both sides: what the writer puts out byte by byte, and what
 * the reader makes of good, odd and damaged bytes. Most round trips compare written bytes, and
 * field checks are added where the same mistake in reader and writer would cancel out. Expected
 * layouts are strung together from int32Bytes and imageBytes, sampleList supplies the mixed
 * objects that many tests share, and expectDamaged runs the refusals. The later tests cover deep
 * copies, loading and saving on disk, failed saves that must leave the old file alone, and
 * visiting objects one at a time.
 */
#include "objects/ObjectFile.h"

#include "ObjectTestSupport.h"
#include "TestSupport.h"
#include "core/Errors.h"
#include "core/SafeFile.h"
#include "model/NetworkTree.h"

#include <csignal>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

namespace velkor {
namespace {

using test::fiting;
using test::makeNetwork;
using test::makeObject;
using test::makeSection;
using test::makeZone;

// Goes through appendInt32, so counts and markers in the hand-built files get the same byte order
// as that helper gives.
std::string int32Bytes(std::int32_t v) {
    std::string s;
    appendInt32(s, v);
    return s;
}

// Copies the record's memory as it stands, padding included, so it suits only flat records without
// pointers, and bytes nobody set take part in the comparison too.
template <typename T> std::string imageBytes(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Objects with and without zones and networks, alternating, and networks with absent and empty lists.
ObjectList sampleList() {
    // No reference taken from emplace_back is used after the next append, because a growing list
    // may move its entries.
    ObjectList list;
    list.push_back(makeObject("Без зон и сети"));
    ObjectEntry& full = list.emplace_back(makeObject("Склад"));
    full.zones = {makeZone("Зона 1", 10, 4), makeZone("Зона 2", 5, 2)};
    full.network = makeNetwork();
    list.emplace_back(makeObject("Только зона")).zones = {makeZone("Зона", 3, 1)};
    ObjectEntry& bare = list.emplace_back(makeObject("Сеть без участков"));
    // The section list is absent here, while the next object has one that is present and empty.
    // The pair lets the round trip show what becomes of the difference.
    bare.network = std::make_unique<BatareyRecord>();
    ObjectEntry& empty = list.emplace_back(makeObject("Пустой список участков"));
    empty.network = std::make_unique<BatareyRecord>();
    empty.network->sections.emplace();
    list.push_back(makeObject("Последний, без сети"));
    return list;
}

// An empty list is four zero bytes, not an empty file; a file of no bytes at all is refused, as
// EveryTruncationFails shows with its first cut.
TEST(ObjectFile, EmptyListIsTheCountAlone) {
    EXPECT_EQ(writeObjects({}), int32Bytes(0));
    EXPECT_TRUE(readObjects(int32Bytes(0)).empty());
}

// Pins the order of the parts with the smallest object that has one of each: a zone, a network, a
// section and a fitting.
TEST(ObjectFile, LayoutOfOneObject) {
    ObjectList list;
    ObjectEntry& e = list.emplace_back(makeObject("Объект"));
    e.zones = {makeZone("Зона 1", 10, 1)};
    e.network = std::make_unique<BatareyRecord>();
    e.network->rukavIndex = 2;
    e.network->sections.emplace();
    e.network->sections->push_back(makeSection(1, "Участок №1", 4.5, 20, {fiting(0, 1, 0, 0.5)}));
    // Served zones are set to show that they are not stored: the expected bytes below have no
    // place for them.
    e.network->sections->back()->servedZones = std::vector<std::int32_t>{0};

    // The braces give the fields not named below their initial values, so the comparison does not
    // depend on leftover memory.
    SectionImage image{};
    image.number = 1;
    setFieldText(image.name, "Участок №1");
    image.length = 4.5;
    image.diameter = 20;
    // In order: object count 1, header, zone count 1, the zone, network marker 0 (a network
    // follows), rukavIndex 2 and a further 0, section count 1, the section, fitting count 1, the
    // fitting, and child count 0.
    const std::string expected = int32Bytes(1) + imageBytes(e.header) + int32Bytes(1) +
                                 imageBytes(e.zones[0]) + int32Bytes(0) + int32Bytes(2) + int32Bytes(0) +
                                 int32Bytes(1) + imageBytes(image) + int32Bytes(1) +
                                 imageBytes(fiting(0, 1, 0, 0.5)) + int32Bytes(0);
    EXPECT_EQ(writeObjects(list), expected);
    // The sum is 712 bytes, where the 8 stands for the two integers after the network marker.
    // Spelling it out catches a record whose size changes, which the comparison above would miss
    // because both sides use the same structs.
    EXPECT_EQ(expected.size(), 4u + 408 + 4 + 168 + 4 + 8 + 4 + 80 + 4 + 24 + 4);
}

// The size is worked out without writing, so it has to follow each change to writeNetwork.
// Starting from an empty string makes out.size() the network's own share.
TEST(ObjectFile, StoredNetworkSizeIsWhatTheWriterAppends) {
    for (const ObjectEntry& e : sampleList()) {
        if (!e.network)
            continue;
        std::string out;
        writeNetwork(out, *e.network);
        EXPECT_EQ(storedNetworkSize(*e.network), out.size());
    }
}

// Equal bytes show that nothing stored was lost. The field checks after that catch values which
// reader and writer might misplace in the same way.
TEST(ObjectFile, RoundTripIsByteExact) {
    const std::string bytes = writeObjects(sampleList());
    const ObjectList read = readObjects(bytes);
    EXPECT_EQ(writeObjects(read), bytes);

    ASSERT_EQ(read.size(), 6u);
    EXPECT_EQ(fieldText(read[1].header.objectName), "Склад");
    EXPECT_TRUE(read[0].zones.empty());
    ASSERT_EQ(read[1].zones.size(), 2u);
    EXPECT_EQ(fieldText(read[1].zones[1].name), "Зона 2");
    EXPECT_EQ(read[1].zones[1].length, 5);
    EXPECT_FALSE(read[0].network);
    EXPECT_FALSE(read[2].network);
    EXPECT_FALSE(read[5].network);
    // Absent and empty top-level lists are stored alike and come back absent.
    ASSERT_TRUE(read[3].network && read[4].network);
    EXPECT_FALSE(read[3].network->sections.has_value());
    EXPECT_FALSE(read[4].network->sections.has_value());

    const BatareyRecord& net = *read[1].network;
    EXPECT_EQ(net.rukavIndex, 1);
    const SectionRecord& collector = *net.sections->front();
    EXPECT_EQ(collector.number, kCollectorNumber);
    const SectionRecord& one = *collector.children->front();
    ASSERT_EQ(one.children->size(), 2u);
    const SectionRecord& two = *one.children->front();
    EXPECT_FALSE(two.fittings.has_value()); // stored empty, read back absent
    EXPECT_FALSE(two.children.has_value());
    const SectionRecord& three = *one.children->back();
    EXPECT_EQ(three.heightDiff, -0.5);
    EXPECT_EQ(three.nozzlesBelow, 1);
    ASSERT_EQ(three.fittings->size(), 1u);
    EXPECT_EQ((*three.fittings)[0].zoneIndex, 0);
    EXPECT_EQ((*three.fittings)[0].characteristic, 0.031);
    // The layout has no bytes for served zones, so a section that was read has none.
    EXPECT_FALSE(three.servedZones.has_value());
}

// The bytes come from disk and not from today's writer, so a layout change made in reader and
// writer together, which the round trips would let through, fails here.
TEST(ObjectFile, GoldenFileReadsAndRewritesUnchanged) {
    const auto golden = readWholeFile(VELKOR_TEST_DATA "/objects/two-objects.vlk");
    // Fatal on purpose: the contents are dereferenced on the next line.
    ASSERT_TRUE(golden.has_value());
    const ObjectList list = readObjects(*golden);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(fieldText(list[0].header.customer), "ООО «Газ»");
    EXPECT_EQ(list[0].header.moduleCount, 3);
    EXPECT_EQ(list[0].header.hydraulicsDone, 1);
    ASSERT_EQ(list[0].zones.size(), 1u);
    EXPECT_EQ(list[0].zones[0].nozzleArea, 0.0001);
    const SectionRecord& collector = *list[0].network->sections->front();
    EXPECT_EQ(collector.number, kCollectorNumber);
    EXPECT_EQ(fieldText(collector.children->front()->name), "Участок №1");
    EXPECT_EQ((*collector.children->front()->fittings)[0].characteristic, 0.5);
    EXPECT_TRUE(list[1].zones.empty());
    EXPECT_FALSE(list[1].network);
    EXPECT_EQ(writeObjects(list), *golden);
    // Written without the inputs of the pressure-relief opening: their bytes are the zeros that read as
    // "not given".
    EXPECT_EQ(list[0].zones[0].pressureLimit, 0.0);
    EXPECT_EQ(list[0].zones[0].openArea, 0.0);
}

// The two inputs of the pressure-relief opening sit at zone offsets 80 and 88, the 8 bytes after them stay
// zero, and they read back as written.
TEST(ObjectFile, TheReliefOpeningsInputsInTheZonesReservedBytes) {
    ObjectList list;
    ObjectEntry& e = list.emplace_back(makeObject("Объект"));
    e.zones = {makeZone("Зона 1", 10, 1)};
    e.zones[0].pressureLimit = 750.5;
    e.zones[0].openArea = 0.125;
    const std::string bytes = writeObjects(list);
    // The first zone starts at 416, after the object count, one header and the zone count; the two
    // inputs are therefore at file offsets 496 and 504, and the zero bytes at 512.
    const std::size_t zone = 4 + 408 + 4;
    double limit = 0, area = 0;
    // Copied out with memcpy because the string's buffer promises no alignment for a double at
    // this offset.
    std::memcpy(&limit, bytes.data() + zone + 80, 8);
    std::memcpy(&area, bytes.data() + zone + 88, 8);
    EXPECT_EQ(limit, 750.5);
    EXPECT_EQ(area, 0.125);
    EXPECT_EQ(bytes.substr(zone + 96, 8), std::string(8, '\0'));
    const ObjectList back = readObjects(bytes);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].zones[0].pressureLimit, 750.5);
    EXPECT_EQ(back[0].zones[0].openArea, 0.125);
    EXPECT_EQ(writeObjects(back), bytes);
}

TEST(ObjectFile, TextsAtFullLengthRoundTrip) {
    ObjectList list;
    ObjectEntry& e = list.emplace_back();
    auto repeat = [](std::string_view piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    // Each text fills its field but for the terminator. The fields hold one byte per character, so
    // 100 letters "Ж" take 100 bytes and the terminator sits at index 100, as checked at the end.
    const std::string contractNo = repeat("№", 15), date = "31.12.2099", customer100 = repeat("Ж", 100),
                      name50 = repeat("я", 50), address = repeat("A", 100), section30 = repeat("Ю", 30);
    setFieldText(e.header.contractNo, contractNo);
    setFieldText(e.header.contractDate, date);
    setFieldText(e.header.customer, customer100);
    setFieldText(e.header.objectName, name50);
    setFieldText(e.header.objectAddress, address);
    e.zones = {makeZone(name50, 1, 1)};
    e.network = std::make_unique<BatareyRecord>();
    e.network->sections.emplace();
    e.network->sections->push_back(makeSection(1, section30));

    const std::string bytes = writeObjects(list);
    const ObjectList read = readObjects(bytes);
    EXPECT_EQ(writeObjects(read), bytes);
    const ObjectRecord& h = read[0].header;
    EXPECT_EQ(fieldText(h.contractNo), contractNo);
    EXPECT_EQ(fieldText(h.contractDate), date);
    EXPECT_EQ(fieldText(h.customer), customer100);
    EXPECT_EQ(fieldText(h.objectName), name50);
    EXPECT_EQ(fieldText(h.objectAddress), address);
    EXPECT_EQ(fieldText(read[0].zones[0].name), name50);
    EXPECT_EQ(fieldText(read[0].network->sections->front()->name), section30);
    // Each text keeps its terminator.
    EXPECT_EQ(h.contractNo[15], '\0');
    EXPECT_EQ(h.contractDate[10], '\0');
    EXPECT_EQ(h.customer[100], '\0');
    EXPECT_EQ(h.objectName[50], '\0');
    EXPECT_EQ(h.objectAddress[100], '\0');
}

// A negative count is not an error everywhere: for sections, fittings and children it reads as an
// empty list, while for objects and zones DamagedCountsFail expects a refusal.
TEST(ObjectFile, NegativeCountsAndMarkersReadAsTheFormatSays) {
    // One object: a network marker of -5 means no network.
    std::string noNet = int32Bytes(1) + std::string(408, '\0') + int32Bytes(0) + int32Bytes(-5);
    ObjectList read = readObjects(noNet);
    EXPECT_FALSE(read[0].network);

    // A marker of 7 means a network follows; negative section and fitting counts give empty lists.
    std::string net = int32Bytes(1) + std::string(408, '\0') + int32Bytes(0) + int32Bytes(7) +
                      int32Bytes(-1) + int32Bytes(0) + int32Bytes(1) + std::string(80, '\0') +
                      int32Bytes(-3) + int32Bytes(-2);
    read = readObjects(net);
    ASSERT_TRUE(read[0].network);
    // A negative count leaves a list that is present and empty, whereas a stored 0 reads back as
    // absent. Code that walks a tree has to cope with both.
    const SectionRecord& s = *read[0].network->sections->front();
    ASSERT_TRUE(s.fittings.has_value());
    EXPECT_TRUE(s.fittings->empty());
    ASSERT_TRUE(s.children.has_value());
    EXPECT_TRUE(s.children->empty());
    // Marker 0 already announces a network; the -1 after it is the rukavIndex, and -9 is the
    // section count.
    std::string negativeTop = int32Bytes(1) + std::string(408, '\0') + int32Bytes(0) + int32Bytes(0) +
                              int32Bytes(-1) + int32Bytes(0) + int32Bytes(-9);
    read = readObjects(negativeTop);
    ASSERT_TRUE(read[0].network->sections.has_value());
    EXPECT_TRUE(read[0].network->sections->empty());
}

// An empty reasonPart is found in any message, so it asks only that a VelkorError is thrown. An
// exception of another type is not caught and fails the test.
void expectDamaged(const std::string& bytes, const std::string& reasonPart) {
    try {
        readObjects(bytes);
        ADD_FAILURE() << "accepted a damaged file: " << reasonPart;
    } catch (const VelkorError& e) {
        EXPECT_NE(std::string(e.what()).find(reasonPart), std::string::npos) << e.what();
    }
}

// Cuts the file at each length from 0 to one byte short. The message depends on where the cut
// falls, so none is asked for.
TEST(ObjectFile, EveryTruncationFails) {
    const std::string bytes = writeObjects(sampleList());
    for (std::size_t n = 0; n < bytes.size(); ++n)
        expectDamaged(bytes.substr(0, n), ""); // cut short, or a count the rest cannot hold
}

TEST(ObjectFile, DamagedCountsFail) {
    const std::string header(408, '\0');
    // The smallest object: 408 bytes of header, no zones and no network, 416 bytes in all.
    const std::string object = header + int32Bytes(0) + int32Bytes(-1);
    // Everything that comes before the section count of a network, so a case can put its own count
    // straight after it.
    const std::string netHead = header + int32Bytes(0) + int32Bytes(0) + int32Bytes(-1) + int32Bytes(0);
    // Times the size of any record here, this count no longer fits in 32 bits, so a size check
    // done in 32-bit arithmetic would go wrong on it.
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::string bytes;
        const char* reason;
    };
    // Each case must get past the earlier checks to reach its own. The integers after a bad count
    // serve that: header, zone count and a closing -1 still make the 416 bytes of a smallest
    // object, so the complaint is about zones and not about the number of objects. The zone case
    // with 167 bytes is one short of a 168-byte zone.
    const Case cases[] = {
        {int32Bytes(1) + header + int32Bytes(0) + int32Bytes(0) + int32Bytes(-1), "файл кончается"},
        {int32Bytes(-1), "отрицательное число объектов (-1)"},
        {int32Bytes(std::numeric_limits<std::int32_t>::min()), "отрицательное число объектов"},
        {int32Bytes(huge) + object, "число объектов (2147483647) больше"},
        // Two objects announced, room for one.
        {int32Bytes(2) + object + std::string(100, '\0'), "число объектов (2) больше"},
        {int32Bytes(1) + header + int32Bytes(-2) + int32Bytes(-1), "отрицательное число зон (-2)"},
        {int32Bytes(1) + header + int32Bytes(huge) + int32Bytes(-1), "число зон (2147483647) больше"},
        {int32Bytes(1) + header + int32Bytes(1) + std::string(167, '\0'), "число зон (1) больше"},
        {int32Bytes(1) + netHead + int32Bytes(huge), "число участков (2147483647) больше"},
        {int32Bytes(1) + netHead + int32Bytes(1) + std::string(80, '\0') + int32Bytes(huge) + int32Bytes(0),
         "число фитингов (2147483647) больше"},
    };
    for (const Case& c : cases)
        expectDamaged(c.bytes, c.reason);
}

TEST(ObjectFile, NestingUpToTheLimitReadsAndBeyondFails) {
    const ObjectList deep = readObjects(test::deepChainFile(kMaxSectionDepth));
    const SectionRecord* s = deep[0].network->sections->front().get();
    // The top-level section counts as level 1, so a chain at the limit has kMaxSectionDepth
    // sections, not one more.
    int levels = 1;
    // The deepest section's child count of 0 reads back as an absent list, which ends the walk;
    // front() is never called on an empty one.
    while (s->children) {
        s = s->children->front().get();
        ++levels;
    }
    EXPECT_EQ(levels, kMaxSectionDepth);
    // The deepest readable tree copies, writes and reads back; its copy and it release cleanly.
    const ObjectEntry copy = copyObject(deep[0]);
    ObjectList again;
    again.push_back(copyObject(copy));
    EXPECT_EQ(writeObjects(again), test::deepChainFile(kMaxSectionDepth));

    // One level too many finds an off-by-one in the limit. The chain of 100000 needs the refusal
    // to come during the descent, before recursion could use up the stack.
    expectDamaged(test::deepChainFile(kMaxSectionDepth + 1), "глубже 1000");
    expectDamaged(test::deepChainFile(100000), "глубже 1000");

    // A tree grown deeper in memory is refused by the writer rather than saved unreadable.
    ObjectList tooDeep;
    tooDeep.emplace_back().network = test::makeChain(kMaxSectionDepth + 1);
    EXPECT_THROW(writeObjects(tooDeep), VelkorError);
}

// A file large enough that its networks are read into blocks made ready ahead of the reader: every
// object comes back as it was written, and a file cut short at its very end still fails as a whole.
TEST(ObjectFile, LargeFileRoundTripIsByteExact) {
    ObjectList list;
    // The objects differ on purpose: one in seven has no network, and the others get 0 to 4 extra
    // sections by i % 5, so networks of unequal size follow each other.
    for (int i = 0; i < 12000; ++i) {
        ObjectEntry& e = list.emplace_back(makeObject("Объект " + std::to_string(i)));
        e.zones.push_back(makeZone("Зона 1", 10 + i, 4));
        if (i % 7 == 3)
            continue;
        e.network = makeNetwork();
        SectionRecord& collector = *e.network->sections->front();
        collector.length = i;
        for (int k = 0; k < i % 5; ++k)
            addSection(collector, makeSection(10 + k, "Участок", 0.5 * i, 20, {fiting(k, i)}));
    }
    const std::string bytes = writeObjects(list);
    ASSERT_GT(bytes.size(), std::size_t{12} << 20); // well above the size read with helpers
    // Counted while list is alive, as it still is at the last check, so the difference shows what
    // the reads left behind and not what list holds.
    const std::size_t blocksBefore = SectionPool::blocksHeld();
    {
        const ObjectList read = readObjects(bytes);
        ASSERT_EQ(read.size(), list.size());
        // The last object: 11999 % 7 is 1, so it does have a network, and its collector's length
        // carries its own number, which would show objects put in the wrong order.
        EXPECT_EQ(read[11999].network->sections->front()->length, 11999);
        EXPECT_EQ(writeObjects(read), bytes);
    }
    expectDamaged(bytes.substr(0, bytes.size() - 1), "кончается");
    // Whatever the reads did not keep is given back, but for the blocks kept for the next read.
    EXPECT_LE(SectionPool::blocksHeld(), blocksBefore + 64);
}

// Copies are compared through their written bytes, which cover header, zones and the whole section
// tree at once.
TEST(ObjectFile, DeepCopyIsIndependent) {
    test::TempDir dir;
    ObjectList list = sampleList();
    ObjectEntry copy = copyObject(list[1]);
    // The list is built by a lambda because an entry owns its network through a unique_ptr and
    // cannot be copied into an initializer list.
    const std::string before = writeObjects([&] {
        ObjectList one;
        one.push_back(copyObject(copy));
        return one;
    }());
    auto bytesOf = [](const ObjectEntry& e) {
        ObjectList one;
        one.push_back(copyObject(e));
        return writeObjects(one);
    };
    EXPECT_EQ(bytesOf(list[1]), before);

    // Edit the source everywhere, save it, release it: the copy does not move.
    list[1].header.totalMass = 1;
    list[1].zones[0].length = 99;
    list[1].network->rukavIndex = 5;
    SectionRecord& one = *list[1].network->sections->front()->children->front();
    (*one.fittings)[0].count = 8;
    one.children->pop_back();
    saveObjects(dir / "objects.vlk", list);
    releaseObject(list[1]);
    EXPECT_TRUE(list[1].zones.empty());
    EXPECT_FALSE(list[1].network);
    EXPECT_EQ(bytesOf(copy), before);

    // And the other way round.
    ObjectList fresh = sampleList();
    ObjectEntry second = copyObject(fresh[1]);
    const std::string source = bytesOf(fresh[1]);
    second.zones.push_back(makeZone("Ещё", 1, 1));
    second.network->sections->front()->children.reset();
    releaseObject(second);
    EXPECT_EQ(bytesOf(fresh[1]), source);

    const ObjectEntry none = copyObject(fresh[0]);
    EXPECT_FALSE(none.network);
}

TEST(ObjectFile, LoadAndSave) {
    test::TempDir dir;
    const auto path = dir / "objects.vlk";
    EXPECT_TRUE(loadObjects(path).empty()); // missing file: empty list

    saveObjects(path, sampleList());
    // Compares an optional with a string, so a file that could not be read counts as unequal.
    EXPECT_EQ(readWholeFile(path), writeObjects(sampleList()));
    EXPECT_EQ(writeObjects(loadObjects(path)), writeObjects(sampleList()));

    // Announces three objects and holds none.
    ASSERT_TRUE(writeFileAtomically(dir / "bad.vlk", int32Bytes(3)));
    try {
        loadObjects(dir / "bad.vlk");
        ADD_FAILURE() << "damaged file accepted";
    } catch (const VelkorError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Файл объектов \"" + (dir / "bad.vlk").string() + "\" поврежден: "),
                  std::string::npos)
            << message;
        // The whole message, path and reason, has to stay on one line.
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

// Permission bits do not stop root, hence the run through runAsUser. The lambda reports by number:
// 1 the rights could not be set, 2 the save was not refused, 3 the old file changed, 0 all well.
TEST(ObjectFile, FailedSaveReportsAndKeepsTheOldFile) {
    const int status = test::runAsUser([] {
        test::TempDir dir;
        const auto path = dir / "objects.vlk";
        saveObjects(path, {});
        // Neither the folder nor the file takes the new bytes.
        if (::chmod(path.c_str(), 0400) != 0 || ::chmod(dir.path().c_str(), 0500) != 0)
            return 1;
        bool refused = false;
        try {
            saveObjects(path, sampleList());
        } catch (const VelkorError&) {
            refused = true;
        }
        ::chmod(dir.path().c_str(), 0700);
        // The folder's rights were given back before this point whatever the save did, so that its
        // contents can be deleted again.
        if (!refused)
            return 2;
        return readWholeFile(path) == int32Bytes(0) ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

TEST(ObjectFile, SaveCutShortByTheFileSizeLimitKeepsTheOldFile) {
    // A limit on the file size stops the write half way, for root as for anyone.
    test::TempDir dir;
    const auto path = dir / "objects.vlk";
    saveObjects(path, sampleList());
    const std::string before = *readWholeFile(path);
    ObjectList big;
    for (int i = 0; i < 50; ++i)
        big.push_back(copyObject(sampleList()[1]));
    // The new file must be larger than the limit set below, or the save would succeed and the test
    // would prove nothing.
    ASSERT_GT(writeObjects(big).size(), before.size() + 4096);

    // By default SIGXFSZ ends the process. Ignored, it leaves the write to fail with an error that
    // saveObjects can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without privileges.
    limited.rlim_cur = before.size() + 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The outcome is kept in a flag and checked after the limit is lifted, since a fatal assertion
    // in between would leave the limit on for the tests that follow.
    bool failed = false;
    try {
        saveObjects(path, big);
    } catch (const VelkorError& e) {
        failed = true;
        EXPECT_NE(std::string(e.what()).find("Не удалось записать файл объектов"), std::string::npos);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Restored after the limit, so that no write can meet the default action while the limit is
    // still low.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(readWholeFile(path), before);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1); // no temporary file left behind
}

// Saving does not create missing folders, not even for an empty list.
TEST(ObjectFile, SaveIntoAMissingFolderFails) {
    test::TempDir dir;
    EXPECT_THROW(saveObjects(dir / "no" / "objects.vlk", {}), VelkorError);
}

TEST(ObjectFile, ObjectsOneAtATimeAreTheLoadedList) {
    test::TempDir dir;
    const ObjectList list = sampleList();
    saveObjects(dir / "objects.vlk", list);
    ObjectList seen;
    // The callback gets a const reference, and entries cannot be copied by assignment, so each is
    // kept through copyObject.
    forEachObject(writeObjects(list), [&](const ObjectEntry& e) { seen.push_back(copyObject(e)); });
    EXPECT_EQ(writeObjects(seen), writeObjects(list));
    seen.clear();
    visitObjects(dir / "objects.vlk", [&](const ObjectEntry& e) { seen.push_back(copyObject(e)); });
    EXPECT_EQ(writeObjects(seen), writeObjects(list));

    // A missing file has no objects; a damaged one fails before any object is handed on.
    int handed = 0;
    visitObjects(dir / "missing.vlk", [&](const ObjectEntry&) { ++handed; });
    std::string damaged = writeObjects(list);
    // The last object has no network, so the lost byte belongs to its marker and the five objects
    // before it are whole.
    damaged.resize(damaged.size() - 1);
    ASSERT_TRUE(writeFileAtomically(dir / "damaged.vlk", damaged));
    try {
        visitObjects(dir / "damaged.vlk", [&](const ObjectEntry&) { ++handed; });
        ADD_FAILURE() << "a damaged file was read";
    } catch (const VelkorError& e) {
        EXPECT_EQ(std::string(e.what()), "Файл объектов \"" + (dir / "damaged.vlk").string() +
                                             "\" поврежден: файл кончается раньше, чем его записи");
    }
    // Still 0 after both the missing and the damaged file: visitObjects has to find the damage
    // before its first call.
    EXPECT_EQ(handed, 0);
    // forEachObject hands on what came before the damage, then fails as readObjects does.
    EXPECT_THROW(forEachObject(damaged, [&](const ObjectEntry&) { ++handed; }), VelkorError);
    // Five of the six objects arrive before the exception, so a caller of forEachObject must be
    // ready to drop work already done.
    EXPECT_EQ(handed, static_cast<int>(list.size()) - 1);
}

// A network read from a file takes every edit the editor makes, and outlives the list it was read with.
TEST(ObjectFile, LoadedNetworkTakesEditsAndOutlivesItsList) {
    ObjectList list = readObjects(writeObjects(sampleList()));
    std::unique_ptr<BatareyRecord> network = std::move(list[1].network);
    // Destroys everything else that was read along with the network. Its sections must stay valid,
    // even where the reader placed several networks in common storage.
    list.clear();
    SectionRecord& collector = *network->sections->front();
    SectionRecord& one = *collector.children->front();
    ASSERT_EQ(one.children->size(), 2u);
    // Appending 4 and removing the first child turns the children 2 and 3 into 3 and 4.
    addSection(one, makeSection(4, "Участок №4", 1, 15, {fiting(0, 1, 1)}));
    ASSERT_TRUE(removeSection(one, *one.children->front()));
    // Adds at the end and removes at the front, so the section still has two fittings, now with
    // indexes 3 and 4.
    one.fittings->push_back(fiting(4, 1));
    one.fittings->erase(one.fittings->begin());
    collector.fittings = std::vector<FitingUse>{fiting(2, 3), fiting(1, 1)};

    ObjectList again;
    ObjectEntry& e = again.emplace_back(makeObject("Склад"));
    e.network = std::move(network);
    // Written and read once more, so the edits are checked as stored and not just as they stand in
    // memory.
    const ObjectList back = readObjects(writeObjects(again));
    const SectionRecord& c = *back[0].network->sections->front();
    ASSERT_EQ(c.fittings->size(), 2u);
    EXPECT_EQ((*c.fittings)[1].fitingIndex, 1);
    const SectionRecord& o = *c.children->front();
    ASSERT_EQ(o.fittings->size(), 2u);
    EXPECT_EQ((*o.fittings)[0].fitingIndex, 3);
    EXPECT_EQ((*o.fittings)[1].fitingIndex, 4);
    ASSERT_EQ(o.children->size(), 2u);
    EXPECT_EQ((*o.children)[0]->number, 3);
    EXPECT_EQ((*o.children)[1]->number, 4);
    EXPECT_EQ((*o.children)[1]->fittings->front().zoneIndex, 1);
}

} // namespace
} // namespace velkor
