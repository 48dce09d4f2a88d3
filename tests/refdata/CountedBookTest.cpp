// The book formats on bytes: count line, 0x0A expansion, whole records, absurd counts.
#include "refdata/RefBooks.h"

#include "RefdataTestSupport.h"

#include <climits>
#include <gtest/gtest.h>

namespace velkor {
namespace {

using test::imageOf;
using test::imagesOf;

// The empty braces zero the unused tail of the name and the fields not set below. The name must
// fit its array with the closing zero, since strcpy does not measure it.
BalonRecord module(const char* name, std::int32_t gasType, std::int32_t capacity) {
    BalonRecord r{};
    std::strcpy(r.name, name);
    r.gasType = gasType;
    r.capacity = capacity;
    r.workPressure = 15;
    r.releaseTime = 60;
    r.residualAgent = 0.25;
    r.equivLength = 3;
    return r;
}

// None of these inputs holds record bytes, so just the reading of the count matters. Blanks, tabs
// and a minus sign may come before the digits, but a plus sign or anything between the digits and
// the line end makes the count 0. In "3\r\r\n" one carriage return belongs to the line end and the
// other is such a stray character. Too large a value stops at the nearest int limit instead of
// wrapping.
TEST(CountedBook, CountLineReadings) {
    struct Case {
        std::string file;
        std::int32_t count;
    };
    const Case cases[] = {
        {"3\r\n", 3},
        {"  -2\r\n", -2},
        {"\t7\n", 7},
        {"0\r\n", 0},
        {"", 0},
        {"\r\n", 0},
        {"abc\r\n", 0},
        {"+3\r\n", 0},
        {"3 \r\n", 0},
        {"3x\r\n", 0},
        {"-\r\n", 0},
        {"12", 12},
        {"00000000000000000000005\r\n", 5},
        {"99999999999999999999\r\n", INT_MAX},
        {"-99999999999999999999\r\n", INT_MIN},
        {"3\r\r\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCountedBook(c.file, 8).count, c.count) << "count line: " << c.file;
}

// Decoding has to take away exactly one carriage return before each line feed: the second record
// grows from four bytes to six on disk and must shrink back to four, not to two.
TEST(CountedBook, EveryLineFeedIsStoredAsCarriageReturnLineFeed) {
    struct Case {
        std::string record;  // 4-byte record image
        std::string encoded; // as stored after the count line
    };
    const Case cases[] = {
        {std::string("ab\nc", 4), "ab\r\nc"},
        {std::string("\r\n\r\n", 4), "\r\r\n\r\r\n"},     // 0x0D 0x0A is stored as 0x0D 0x0D 0x0A
        {std::string("\r\x1a\r\x1a", 4), "\r\x1a\r\x1a"}, // lone 0x0D and 0x1A stay as they are
        {std::string("\n\n\n\n", 4), "\r\n\r\n\r\n\r\n"},
        {std::string("xyz\r", 4), "xyz\r"},
    };
    for (const auto& c : cases) {
        const std::string file = encodeCountedBook(1, c.record);
        EXPECT_EQ(file, "1\r\n" + c.encoded);
        const CountedBook back = parseCountedBook(file, 4);
        EXPECT_EQ(back.count, 1);
        EXPECT_EQ(back.recordBytes, c.record);
    }
}

// The 0x0D closes the first record and the 0x0A opens the second, so the pair spans the record
// border. The first record takes 4 bytes on disk and the second 5, which is why records cannot be
// cut out of the file before it is decoded.
TEST(CountedBook, ARecordEndingInCarriageReturnBeforeOneStartingWithLineFeed) {
    const std::string images = std::string("abc\r") + std::string("\nxyz");
    const std::string file = encodeCountedBook(2, images);
    EXPECT_EQ(file, "2\r\nabc\r\r\nxyz");
    EXPECT_EQ(parseCountedBook(file, 4).recordBytes, images);
}

// The capacities 13, 26 and 10 are the bytes 0x0D, 0x1A and 0x0A. A reader that took 0x1A for the
// end of the file, as Windows text mode does, or that lost a byte would drop or shift the records
// behind, so plain modules follow the awkward ones in both lists.
TEST(CountedBook, ModulesWithCapacity13And26SurviveWithEverythingAfterThem) {
    const std::vector<BalonRecord> list1 = {module("A", 1, 13), module("B", 1, 26), module("C", 1, 10),
                                            module("D", 1, 40)};
    const std::vector<BalonRecord> list2 = {module("E", 2, 0x0D0A), module("F", 2, 80)};
    const BookRecords<BalonRecord> back = parseBalonBook(encodeBalonBook(list1, list2));
    ASSERT_EQ(back.count, 6);
    ASSERT_EQ(back.records.size(), 6u);
    EXPECT_EQ(imagesOf(back.records), imagesOf(list1) + imagesOf(list2));
}

TEST(CountedBook, ShortFileLoadsOnlyTheWholeRecordsItHolds) {
    std::vector<RukavRecord> list(3);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(list[i].name, sizeof list[i].name, "hose %d", i);
        list[i].length = 10 + i; // 0x0A in the first record
    }
    const std::string file = encodeRukavBook(list);
    // The whole file is 3 + 65 + 64 + 64 = 196 bytes. A cut at 67 leaves no whole record, 68
    // leaves one, 131 still one, 132 two and 196 three. Comparing the cut with 3 + 65 first keeps
    // the unsigned subtraction from wrapping.
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        const BookRecords<RukavRecord> back = parseRukavBook(std::string_view(file).substr(0, cut));
        // Each record is 64 bytes, the first one 65 on disk; the count line takes 3 bytes.
        const std::size_t whole = cut < 3 + 65 ? 0 : 1 + (cut - 3 - 65) / 64;
        ASSERT_EQ(back.records.size(), std::min<std::size_t>(whole, 3)) << "cut at " << cut;
        for (std::size_t i = 0; i < back.records.size(); ++i)
            EXPECT_EQ(imageOf(back.records[i]), imageOf(list[i]));
    }
}

// The count is reported as written, but memory must follow the bytes present: 336 in the file, of
// which two records of 160 are kept and the 4 of "tail" are dropped. Reserving by the count would
// ask for over 300 GB.
TEST(CountedBook, AbsurdCountNeverAllocatesBeyondTheFile) {
    const std::string record(160, 'x');
    const std::string file = "2147483647\r\n" + record + record + "tail";
    const CountedBook book = parseCountedBook(file, 160);
    EXPECT_EQ(book.count, INT_MAX);
    EXPECT_EQ(book.recordBytes.size(), 320u);
    EXPECT_LE(book.recordBytes.capacity(), file.size() + 32); // the string's own slack at most
    EXPECT_EQ(parseGotvBook(file).records.size(), 2u);
}

// A whole 72-byte record follows each line, so an empty result comes from the count alone. The
// parser adds no factory records for a count of 0; that is left to the load.
TEST(CountedBook, NegativeAndZeroCountsTakeNoRecords) {
    const std::string record(72, 'r');
    for (const char* line : {"-1\r\n", "0\r\n", "-2147483648\r\n", "junk\r\n"}) {
        const BookRecords<FitingRecord> book = parseFitingBook(line + record);
        EXPECT_TRUE(book.records.empty()) << line;
    }
}

TEST(CountedBook, RecordsBeyondTheCountAreIgnored) {
    const std::string file = "1\r\n" + std::string(16, 'a') + std::string(8, 'b');
    EXPECT_EQ(parseCountedBook(file, 8).recordBytes, std::string(8, 'a'));
}

// The count is passed apart from the sizes so that a test can make the two disagree. The 80 filler
// bytes stand where the password block lies.
std::string diametrFile(std::int32_t count, const std::vector<double>& sizes) {
    std::string out(reinterpret_cast<const char*>(&count), 4);
    out += std::string(80, '\x07');
    for (double d : sizes)
        out.append(reinterpret_cast<const char*>(&d), 8);
    return out;
}

// The count survives once its 4 bytes are there, even if the block behind it is cut. The full file
// is 4 + 80 + 24 = 108 bytes; without its last byte 23 remain for records, which makes two whole
// ones.
TEST(DiametrBook, CountBlockAndRecords) {
    struct Case {
        std::string file;
        std::int32_t count;
        std::vector<double> sizes;
    };
    const std::string three = diametrFile(3, {15, 20, 25});
    const Case cases[] = {
        {three, 3, {15, 20, 25}},
        {diametrFile(2, {15, 20, 25}), 2, {15, 20}},         // records past the count are ignored
        {diametrFile(INT_MAX, {15, 20}), INT_MAX, {15, 20}}, // absurd count
        {diametrFile(-5, {15, 20}), -5, {}},                 // negative count
        {diametrFile(0, {15}), 0, {}},                       // 0: the load supplies the factory sizes
        {three.substr(0, three.size() - 1), 3, {15, 20}},    // last record cut off
        {three.substr(0, 84), 3, {}},                        // block only
        {three.substr(0, 50), 3, {}},                        // cut inside the block
        {three.substr(0, 3), 0, {}},                         // count unreadable
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        const BookRecords<DiametrRecord> book = parseDiametrBook(c.file);
        EXPECT_EQ(book.count, c.count) << c.file.size();
        ASSERT_EQ(book.records.size(), c.sizes.size()) << c.file.size();
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(book.records[i].diameter, c.sizes[i]); // exact: bytes copied
    }
}

// The pattern gives 80 different bytes, with 0x0A at index 0 and 0x0D at index 37. Any line-end
// translation would change the block or push the file past its 100 bytes.
TEST(DiametrBook, EncodeKeepsTheBlockExactly) {
    std::string block(80, '\0');
    for (int i = 0; i < 80; ++i)
        block[i] = static_cast<char>(i * 7 + 10); // 0x0A included: this file translates nothing
    const std::vector<DiametrRecord> list = {{10}, {32.5}};
    const std::string file = encodeDiametrBook(list, block);
    ASSERT_EQ(file.size(), 4u + 80u + 16u);
    EXPECT_EQ(file.substr(0, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(file.substr(4, 80), block);
    EXPECT_EQ(file.substr(84), imagesOf(list));
}

// The types are mixed so that the order within each list is tested too. Types 0 and -7 show that
// the second list takes whatever is not 1, so no module is lost.
TEST(BalonSplit, GasTypeOneGoesToTheFirstListEverythingElseToTheSecond) {
    const std::vector<BalonRecord> in = {module("c1", 2, 1), module("l1", 1, 2), module("x", 0, 3),
                                         module("l2", 1, 4), module("n", -7, 5)};
    std::vector<BalonRecord> list1, list2;
    splitBalon(in, list1, list2);
    ASSERT_EQ(list1.size(), 2u);
    ASSERT_EQ(list2.size(), 3u);
    EXPECT_STREQ(list1[0].name, "l1");
    EXPECT_STREQ(list1[1].name, "l2");
    EXPECT_STREQ(list2[0].name, "c1");
    EXPECT_STREQ(list2[1].name, "x");
    EXPECT_STREQ(list2[2].name, "n");
}

} // namespace
} // namespace velkor
