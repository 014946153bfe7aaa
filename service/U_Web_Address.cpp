#include "U_Web_Address.h"

#include "U_Json_Text.h"

#include <algorithm>
#include <cstddef>

namespace {

bool Is_Digit(char c) {
    return c >= '0' && c <= '9';
}

bool Is_Hex(char c) {
    return Is_Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool Is_Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool Is_Ascii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Starts_With_Ignoring_Case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char p, char t) { return p == Lower(t); });
}

// A part of the address as it may be written: blanks, control characters and the characters
// that are always escaped never stand in it, nor those of also_forbidden; "%" starts an escape
// of two hex digits. Bytes past ASCII pass: the browser escapes them itself.
bool Is_Written_Part(std::string_view part, std::string_view also_forbidden = {}) {
    constexpr std::string_view Always_Escaped = "\"<>\\^`{|}\x7f";
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (!Is_Ascii(c))
            continue;
        if (static_cast<unsigned char>(c) <= 0x20 ||
            Always_Escaped.find(c) != std::string_view::npos ||
            also_forbidden.find(c) != std::string_view::npos)
            return false;
        if (c == '%' && (part.size() - i < 3 || !Is_Hex(part[i + 1]) || !Is_Hex(part[i + 2])))
            return false;
    }
    return true;
}

bool Is_Port(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) {
        if (!Is_Digit(c))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535)
            return false;
    }
    return true;
}

// 0 to 255 without a leading zero.
bool Is_Dec_Octet(std::string_view s) {
    if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), Is_Digit))
        return false;
    if (s.size() > 1 && s.front() == '0')
        return false;
    unsigned value = 0;
    for (char c : s)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value <= 255;
}

bool Is_Dotted_Ipv4(std::string_view s) {
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = s.find('.');
        if (dot == std::string_view::npos || !Is_Dec_Octet(s.substr(0, dot)))
            return false;
        s.remove_prefix(dot + 1);
    }
    return Is_Dec_Octet(s);
}

// The groups of one side of "::": how many 16-bit groups they make, or -1. Only the last side
// may end in a dotted IPv4 address, which makes two groups.
int Ipv6_Groups(std::string_view s, bool last_side) {
    if (s.empty())
        return 0;
    int groups = 0;
    for (;;) {
        const std::size_t colon = s.find(':');
        const std::string_view group = s.substr(0, colon);
        if (colon == std::string_view::npos && last_side && Is_Dotted_Ipv4(group))
            return groups + 2;
        if (group.empty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), Is_Hex))
            return -1;
        ++groups;
        if (colon == std::string_view::npos)
            return groups;
        s.remove_prefix(colon + 1);
    }
}

// An IPv6 address, with an optional zone ("%25" and its name).
bool Is_Ipv6(std::string_view s) {
    const std::size_t zone = s.find('%');
    if (zone != std::string_view::npos) {
        if (s.substr(zone, 3) != "%25")
            return false;
        const std::string_view name = s.substr(zone + 3);
        if (name.empty() || name.find("%25") != std::string_view::npos || !Is_Written_Part(name))
            return false;
        s = s.substr(0, zone);
    }
    const std::size_t gap = s.find("::");
    if (gap == std::string_view::npos)
        return Ipv6_Groups(s, true) == 8;
    const int before = Ipv6_Groups(s.substr(0, gap), false);
    const int after = Ipv6_Groups(s.substr(gap + 2), true);
    return before >= 0 && after >= 0 && before + after <= 7;
}

// "v", hex digits, "." and letters, digits and the sub-delimiters of an address.
bool Is_Ip_Future(std::string_view s) {
    if (s.size() < 4 || Lower(s.front()) != 'v')
        return false;
    s.remove_prefix(1);
    const std::size_t dot = s.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == s.size() ||
        !std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(dot), Is_Hex))
        return false;
    constexpr std::string_view Others = "-._~!$&'()*+,;=:";
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(dot) + 1, s.end(), [&](char c) {
        return Is_Letter(c) || Is_Digit(c) || Others.find(c) != std::string_view::npos;
    });
}

// A host name: labels of letters, digits, "-" and "_" between dots, a dot at the end allowed.
// A label of ASCII is at most 63 long and neither starts nor ends with "-". A label in another
// script is left to the browser's IDNA mapping, as long as it is well-formed UTF-8.
bool Is_Host_Name(std::string_view host) {
    // U+FFFD stands for bytes lost on the way, never for a part of a name.
    if (!Is_Well_Formed_UTF8(host) || host.find("\xef\xbf\xbd") != std::string_view::npos)
        return false;
    if (host.back() == '.')
        host.remove_suffix(1);
    for (;;) {
        const std::size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty())
            return false;
        const bool ascii = std::all_of(label.begin(), label.end(), Is_Ascii);
        for (char c : label)
            if (Is_Ascii(c) && !Is_Letter(c) && !Is_Digit(c) && c != '-' && c != '_')
                return false;
        if (ascii && (label.size() > 63 || label.front() == '-' || label.back() == '-'))
            return false;
        if (dot == std::string_view::npos)
            return true;
        host.remove_prefix(dot + 1);
    }
}

// The host of an authority, without user information and port; an empty host is none.
bool Is_Host(std::string_view host) {
    if (host.empty())
        return false;
    if (host.front() != '[')
        return Is_Host_Name(host);
    if (host.size() < 2 || host.back() != ']')
        return false;
    const std::string_view literal = host.substr(1, host.size() - 2);
    return Is_Ip_Future(literal) || Is_Ipv6(literal);
}

bool Is_Authority(std::string_view authority) {
    const std::size_t at = authority.find('@');
    if (at != std::string_view::npos) {
        if (!Is_Written_Part(authority.substr(0, at), "[]"))
            return false;
        authority.remove_prefix(at + 1);
    }
    // The port follows the last ":", unless it stands inside the brackets of an IP literal.
    std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && !authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close > colon)
            colon = std::string_view::npos;
    }
    if (colon != std::string_view::npos && !Is_Port(authority.substr(colon + 1)))
        return false;
    return Is_Host(authority.substr(0, colon));
}

} // namespace

bool Is_Web_Address(std::string_view text) {
    std::size_t scheme = 0;
    if (Starts_With_Ignoring_Case(text, "http:"))
        scheme = 5;
    else if (Starts_With_Ignoring_Case(text, "https:"))
        scheme = 6;
    else
        return false;
    text.remove_prefix(scheme);
    const std::size_t hier_end = text.find_first_of("?#");
    const std::string_view hier = text.substr(0, hier_end);
    if (hier.substr(0, 2) != "//")
        return false;
    const std::size_t path = hier.find('/', 2);
    if (!Is_Authority(hier.substr(2, path == std::string_view::npos ? path : path - 2)))
        return false;
    if (path != std::string_view::npos && !Is_Written_Part(hier.substr(path)))
        return false;
    if (hier_end == std::string_view::npos)
        return true;
    // The query runs to the first "#", the fragment to the end; both may hold "?" and "#".
    std::string_view rest = text.substr(hier_end);
    const std::size_t hash = rest.find('#');
    if (rest.front() == '?' &&
        !Is_Written_Part(rest.substr(1, hash == std::string_view::npos ? hash : hash - 1)))
        return false;
    return hash == std::string_view::npos || Is_Written_Part(rest.substr(hash + 1));
}
