/*
 * Checks the hash, the Base64 coding and the password scrambling against known vectors, round
 * trips and a step-by-step recomputation of the key. The inputs lean on what breaks string code:
 * empty text, NUL bytes, bytes above 127 and malformed stored values. The scrambling is recomputed
 * with the multiplier and addend of the build configuration, so the test follows whatever values
 * the build was given.
 */
#include "U_PW.h"

#include "Build_Config.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(FNV1a_Hash, PublishedVectors) {
    struct {
        std::string text;
        std::uint32_t hash;
    } cases[] = {
        {"", 2166136261u},
        {"a", 0xe40c292cu},
        {"foobar", 0xbf9cf968u},
        {"\0"s, 0x050c5d1fu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FNV1a_Hash(c.text), c.hash) << "text of length " << c.text.size();
}

TEST(FNV1a_Hash, InPartsEqualsInOneGo) {
    // The poll hashes a large reply a part at a time; every cut must give the published hash.
    const std::string text = "foobar\0\xff"s;
    // The bound is inclusive so that both ends are tried: cut 0 continues from the hash of
    // nothing, and cut 8 continues with nothing. The text is 8 bytes long, NUL included, which
    // makes nine cuts.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::string_view all(text);
        EXPECT_EQ(FNV1a_Hash_Continued(FNV1a_Hash(all.substr(0, cut)), all.substr(cut)),
                  FNV1a_Hash(text))
            << "cut at " << cut;
    }
    EXPECT_EQ(FNV1a_Hash_Continued(FNV1a_Hash("foo"), "bar"), 0xbf9cf968u);
}

TEST(Base64, EncodesTheRfcVectorsWithPadding) {
    struct {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00"s, "//4A"},
    };
    // Each pair is checked in both directions. The last one, ff fe 00, splits into the 6-bit
    // values 63, 63, 56 and 0, giving "//4A": it covers '/' and a trailing zero byte that must
    // survive.
    for (const auto& c : cases) {
        EXPECT_EQ(Base64_Encode(c.bytes), c.text);
        EXPECT_EQ(Base64_Decode(c.text), c.bytes);
    }
}

TEST(PW_Encode, RoundTripsAnyBytes) {
    const std::string cases[] = {
        "",
        "\0"s,
        "\xff"s,
        "a",
        "ab",
        "abc",
        "abcd",
        "\0\xff"s,
        "\xff\0\xff\0"s,
        "pässwörd:with colon",
        std::string(257, '\0'),
        std::string(100, '\xff'),
    };
    for (const auto& p : cases) {
        std::string stored = PW_Encode(p);
        // The stored form must stay on one line. The 257-byte case encodes to 344 characters, long
        // enough to expose an encoder that wraps its lines.
        EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(PW_Decode(stored), p) << "stored as " << stored;
    }
}

TEST(PW_Encode, PadsByLength) {
    // Each started group of 3 bytes takes 4 characters, so 1, 2 and 3 bytes give 4 characters with
    // two, one and no '=', and 4 bytes give 8.
    EXPECT_EQ(PW_Encode(""), "");
    std::string one = PW_Encode("x"), two = PW_Encode("xy"), three = PW_Encode("xyz");
    ASSERT_EQ(one.size(), 4u);
    EXPECT_EQ(one.substr(2), "==");
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two.substr(3), "=");
    EXPECT_NE(two[2], '=');
    ASSERT_EQ(three.size(), 4u);
    EXPECT_EQ(three.find('='), std::string::npos);
    EXPECT_EQ(PW_Encode("wxyz").size(), 8u);
}

TEST(Scramble, FollowsTheRunningKey) {
    const std::uint16_t k = 0xA51C;
    std::string s = Scramble("AB", k);
    ASSERT_EQ(s.size(), 2u);
    // The first byte meets the initial key's high byte only.
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 'A' ^ (k >> 8));
    // The key then takes the scrambled byte: add, multiply, add, each modulo 65536.
    unsigned c1 = static_cast<unsigned char>(s[0]);
    // The cast above matters because a plain char may be signed, and 0xE4 would then be added as a
    // negative number. Here 0xA51C + 0xE4 gives 0xA600; the mask after each step keeps the key to
    // 16 bits, as the wider unsigned would not wrap by itself.
    unsigned key = (k + c1) & 0xFFFF;
    key = (key * FENNATROPE_PW_MULTIPLIER) & 0xFFFF;
    key = (key + FENNATROPE_PW_ADDEND) & 0xFFFF;
    EXPECT_EQ(static_cast<unsigned char>(s[1]), 'B' ^ (key >> 8));
    EXPECT_EQ(Unscramble(s, k), "AB");
    // Equal characters at different places scramble differently.
    std::string same = Scramble("aaaa", k);
    EXPECT_FALSE(same[0] == same[1] && same[1] == same[2] && same[2] == same[3]);
}

TEST(PW_Decode, MalformedStoredValuesDecodeWithoutError) {
    const std::string cases[] = {
        "!!!",       "abc", "a=b=", "====", "Zg", "\xc3\xa9t\xc3\xa9", std::string(5000, '*'),
        "Zm9v\nYmFy"};
    // Just the absence of an exception is checked; what such values decode to is left open.
    for (const auto& stored : cases)
        EXPECT_NO_THROW(PW_Decode(stored)) << stored;
    // Skipped characters do not shift the data that surrounds them.
    EXPECT_EQ(Base64_Decode("Zm9v\r\nYmFy"), "foobar");
}
