// Checks of the web API's reply text below the JSON parser: UTF-8 and surrogate escapes.
#pragma once

#include <string>
#include <string_view>

// A reply body in which every high-surrogate escape ("\ud83d") inside a string that is not
// followed by a low-surrogate escape is replaced by the three bytes that code unit has in UTF-8's
// form (not well-formed UTF-8). RapidJSON takes a lone low surrogate that way but refuses a lone
// high one, and with it the whole reply; after this both read the same: the member holding one
// is text that is not UTF-8. The reply readers fall back on it when the parser stops there.
std::string Lone_Surrogates_As_Bytes(std::string_view body);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool Is_Well_Formed_UTF8(std::string_view text);
