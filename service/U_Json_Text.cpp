#include "U_Json_Text.h"

#include <cstdint>
#include <cstring>

namespace {

// The code unit of a "\uXXXX" escape at body[at]; -1 when there is none there.
long Unicode_Escape_At(std::string_view body, std::size_t at) {
    if (at + 6 > body.size() || body[at] != '\\' || body[at + 1] != 'u')
        return -1;
    long unit = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        char c = body[k];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

} // namespace

bool Is_Well_Formed_UTF8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // ASCII runs, the common case, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Lead byte: how many continuation bytes follow and the range the first one must lie in
        // (that range rules out overlong forms, surrogates and values past U+10FFFF).
        std::ptrdiff_t n;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c == 0xE0) {
            n = 2;
            lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            n = 2;
        } else if (c == 0xED) {
            n = 2;
            hi = 0x9F;
        } else if (c == 0xF0) {
            n = 3;
            lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            n = 3;
        } else if (c == 0xF4) {
            n = 3;
            hi = 0x8F;
        } else {
            return false;
        }
        if (end - p <= n || p[1] < lo || p[1] > hi)
            return false;
        for (std::ptrdiff_t k = 2; k <= n; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += n + 1;
    }
    return true;
}

std::string Lone_Surrogates_As_Bytes(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    bool in_string = false;
    std::size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        if (c == '"') {
            in_string = !in_string;
        } else if (c == '\\' && in_string) {
            long unit = Unicode_Escape_At(body, i);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                long next = Unicode_Escape_At(body, i + 6);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    out.append(body.substr(i, 12));
                    i += 12;
                } else {
                    out += static_cast<char>(0xE0 | (unit >> 12));
                    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (unit & 0x3F));
                    i += 6;
                }
                continue;
            }
            // Any other escape is copied whole, so an escaped quote or backslash is never
            // taken for the end of the string or the start of an escape.
            out.append(body.substr(i, 2));
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}
