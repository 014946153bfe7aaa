// Stored password encoding and the reply hash. Byte strings throughout: std::string holds bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A running-key byte scrambler; Unscramble(Scramble(p, k), k) == p for every p and k.
std::string Scramble(std::string_view plain, std::uint16_t initial_key);
std::string Unscramble(std::string_view scrambled, std::uint16_t initial_key);

// The stored form of a password: Base64 of its scrambled bytes, with the build's initial key.
std::string PW_Encode(std::string_view password);
// Never fails: a stored value that is not Base64 decodes to some other byte string.
std::string PW_Decode(std::string_view stored);

std::uint32_t FNV1a_Hash(std::string_view bytes);
// The hash of a text read in parts: hash is FNV1a_Hash of the parts before bytes, so that
// FNV1a_Hash_Continued(FNV1a_Hash(a), b) == FNV1a_Hash(a + b).
std::uint32_t FNV1a_Hash_Continued(std::uint32_t hash, std::string_view bytes);

// RFC 4648 standard alphabet, "=" padding, one line.
std::string Base64_Encode(std::string_view bytes);
// Characters outside the alphabet are skipped; the first "=" ends the data.
std::string Base64_Decode(std::string_view text);
