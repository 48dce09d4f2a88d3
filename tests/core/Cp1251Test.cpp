/*
 * Checks text conversion between UTF-8 and Windows-1251, and the fixed-size char fields that hold
 * the converted bytes. toCp1251 throws where representableInCp1251 answers false, while fromCp1251
 * accepts every byte. The converter outlives a call, so one test mixes refused and good texts.
 */
#include "core/Cp1251.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

TEST(Cp1251, RussianTextRoundTripsThroughWindows1251) {
    const std::string utf8 = "Тройник, радиальный отвод №1 ёЁ";
    const std::string bytes = toCp1251(utf8);
    EXPECT_EQ(bytes.size(), 31u);                           // one byte a character
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xD2);  // Т
    // "Тройник, " fills indexes 0 to 8, "радиальный " 9 to 19 and "отвод " 20 to 25, which puts №
    // at 26.
    EXPECT_EQ(static_cast<unsigned char>(bytes[26]), 0xB9); // №
    EXPECT_EQ(fromCp1251(bytes), utf8);
}

TEST(Cp1251, CharacterOutsideTheCodePageIsAnError) {
    EXPECT_THROW(toCp1251("Zone 漢"), VelkorError);
    // The euro sign is in the code page, so the check mark alone causes the refusal.
    EXPECT_FALSE(representableInCp1251("€ ok ✓"));
    EXPECT_TRUE(representableInCp1251("€ ok"));
    EXPECT_THROW(toCp1251(std::string("\xff\xfe", 2)), VelkorError); // not UTF-8
}

TEST(Cp1251, EveryByteDecodes) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = fromCp1251(all);
    EXPECT_NE(utf8.find("\xEF\xBF\xBD"), std::string::npos); // 0x98 has no character
    EXPECT_NE(utf8.find("я"), std::string::npos);
}

TEST(Cp1251, EveryByteIsOneCharacterAndComesBackAsItself) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = fromCp1251(byte);
        all += byte;
        // The replacement character has no code in Windows-1251, so this byte cannot make the trip
        // back.
        if (b == 0x98) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD");
            continue;
        }
        EXPECT_EQ(toCp1251(utf8), byte) << b;
        // One character: the length its lead byte announces.
        ASSERT_FALSE(utf8.empty());
        const auto lead = static_cast<unsigned char>(utf8[0]);
        // For example, 0x41 stays one byte, 0xDF (Я) becomes D0 AF and 0xB9 (№) becomes E2 84 96.
        EXPECT_EQ(utf8.size(), lead < 0x80 ? 1u : lead < 0xE0 ? 2u : 3u) << b;
    }
    // A whole text decodes as its bytes one after another, 0x98 included.
    std::string joined;
    for (const char c : all)
        joined += fromCp1251(std::string_view(&c, 1));
    EXPECT_EQ(fromCp1251(all), joined);
    // The literal is split because a hex escape would take the digit 1 as part of \xB9.
    EXPECT_EQ(fromCp1251("\xC7\xEE\xED\xE0 \xB9"
                         "1"),
              "Зона №1");
}

TEST(Cp1251, AFailedConversionLeavesTheNextOneWhole) {
    // The converter is kept between texts: a refusal in the middle of a character must not spoil it.
    for (const std::string& bad :
         {std::string("\xD0", 1), std::string("Зона \xE2\x82"), std::string("漢字")}) {
        // The inputs are a lone lead byte, good text ending two bytes into a three-byte character,
        // and valid UTF-8 outside the code page.
        EXPECT_THROW(toCp1251(bad), VelkorError);
        EXPECT_FALSE(representableInCp1251(bad));
        EXPECT_EQ(toCp1251("Зона"), "\xC7\xEE\xED\xE0");
        EXPECT_TRUE(representableInCp1251("ёЁ"));
    }
}

TEST(Cp1251, FieldWithoutTerminatorReadsToItsEnd) {
    char field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(fieldText(field), "abcd");
    char shorter[6] = {'a', 0, 'x', 'y', 0, 0};
    EXPECT_EQ(fieldText(shorter), "a");
}

TEST(Cp1251, SetFieldTextZeroFillsAndCutsAtTheFieldSize) {
    char field[6];
    // A nonzero fill proves that the trailing zeros are written by setFieldText.
    std::memset(field, 0x55, sizeof field);
    setFieldText(field, "Зона");
    EXPECT_EQ(std::string(field, 6), std::string("\xC7\xEE\xED\xE0\0\0", 6));
    setFieldText(field, "Длинная зона");
    // Five letters fit, as the sixth byte stays zero for the terminator.
    EXPECT_EQ(std::string(field, 6), std::string("\xC4\xEB\xE8\xED\xED\0", 6));
}

} // namespace
} // namespace velkor
