/*
 * Turns a password into its stored text and back, and hashes byte strings. PW_Encode scrambles,
 * then writes Base64; PW_Decode undoes the two in reverse order. The running key is fed with
 * scrambled bytes, which both directions have at hand, so they pass through the same keys.
 * Changing a build constant can make values already stored decode to other bytes, without an
 * error.
 */
#include "U_PW.h"

#include "Build_Config.h"

#include <array>

namespace {

constexpr std::uint16_t Key_Multiplier = FENNATROPE_PW_MULTIPLIER;
constexpr std::uint16_t Key_Addend = FENNATROPE_PW_ADDEND;
constexpr std::uint16_t Initial_Key = FENNATROPE_PW_KEY;

// Each step is taken modulo 65536, in the order the stored form was defined with; uint16_t
// arithmetic promotes to int, so the casts after each operation keep that order exact.
inline std::uint16_t Next_Key(std::uint16_t key, unsigned char scrambled) {
    std::uint16_t k = static_cast<std::uint16_t>(key + scrambled);
    // Widened first: 65535 * 65535 = 4294836225 would overflow a 32-bit int.
    k = static_cast<std::uint16_t>(static_cast<std::uint32_t>(k) * Key_Multiplier);
    return static_cast<std::uint16_t>(k + Key_Addend);
}

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> Make_Decode_Table() {
    std::array<signed char, 256> table{};
    // 0 is the value of 'A', so characters outside the alphabet need -1.
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr auto Decode_Table = Make_Decode_Table();

} // namespace

std::string Scramble(std::string_view plain, std::uint16_t initial_key) {
    std::string out(plain.size(), '\0');
    std::uint16_t key = initial_key;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Only the key's high byte meets the text: with key 0x1234, 'A' (0x41) becomes 0x53.
        auto c = static_cast<unsigned char>(static_cast<unsigned char>(plain[i]) ^ (key >> 8));
        out[i] = static_cast<char>(c);
        key = Next_Key(key, c);
    }
    return out;
}

std::string Unscramble(std::string_view scrambled, std::uint16_t initial_key) {
    std::string out(scrambled.size(), '\0');
    std::uint16_t key = initial_key;
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        auto c = static_cast<unsigned char>(scrambled[i]);
        out[i] = static_cast<char>(c ^ (key >> 8));
        // Fed with the plain byte instead, the keys could part from Scramble's after the first
        // byte.
        key = Next_Key(key, c);
    }
    return out;
}

std::string PW_Encode(std::string_view password) {
    return Base64_Encode(Scramble(password, Initial_Key));
}

std::string PW_Decode(std::string_view stored) {
    return Unscramble(Base64_Decode(stored), Initial_Key);
}

std::uint32_t FNV1a_Hash(std::string_view bytes) {
    return FNV1a_Hash_Continued(2166136261u, bytes);
}

std::uint32_t FNV1a_Hash_Continued(std::uint32_t hash, std::string_view bytes) {
    // unsigned char keeps a byte of 128 or more from sign-extending into the hash's upper bits.
    for (unsigned char b : bytes)
        hash = (hash ^ b) * 16777619u;
    return hash;
}

std::string Base64_Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                          static_cast<unsigned char>(bytes[i + 1]) << 8 |
                          static_cast<unsigned char>(bytes[i + 2]);
        out += Alphabet[v >> 18 & 63];
        out += Alphabet[v >> 12 & 63];
        out += Alphabet[v >> 6 & 63];
        out += Alphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One byte left, 'A' (0x41), gives the values 16 and 16, so "QQ=="; two left give three
        // characters and one "=".
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += Alphabet[v >> 18 & 63];
        out += Alphabet[v >> 12 & 63];
        out += rest == 2 ? Alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64_Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (unsigned char ch : text) {
        if (ch == '=')
            break;
        int v = Decode_Table[ch];
        if (v < 0)
            continue;
        // At most 6 bits wait from earlier characters, so the mask drops only bits already written
        // out. Bits short of a byte at the end are lost: "QQ" gives 'A' and leaves 4.
        bits = (bits << 6 | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return out;
}
