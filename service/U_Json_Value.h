// Members of a parsed reply as the web API's readers take them: the first member of a name
// counts, and a number that is no 32-bit integer reads as 0.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string_view>

// The value of the first member called name; null when obj is no object or lacks it.
const rapidjson::Value* Find_Member(const rapidjson::Value* obj, std::string_view name);

// Integers in range as they are, fractions truncated toward zero; anything else, a missing
// value included, reads as 0.
std::int32_t Read_Int32(const rapidjson::Value* v);
