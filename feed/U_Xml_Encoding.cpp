#include "U_Xml_Encoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace {

// How the bytes of a document are turned into UTF-8.
struct T_Source_Encoding {
    // False: the document names an encoding that cannot be read.
    bool Readable = true;
    // The iconv name to decode from; empty when the bytes are UTF-8 already.
    std::string From;
    // Bytes of a byte order mark to leave out before decoding.
    std::size_t Skip = 0;
};

char Ascii_Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Starts_With_Ignoring_Case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return Ascii_Upper(a) == Ascii_Upper(b); });
}

bool Equal_Ignoring_Case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Starts_With_Ignoring_Case(a, b);
}

// The value of the XML declaration's encoding; nullopt when there is no declaration or it names
// no encoding.
std::optional<std::string_view> Declared_Encoding(std::string_view text) {
    if (text.substr(0, 5) != "<?xml" || text.size() < 6 || !Is_Xml_Space(text[5]))
        return std::nullopt;
    std::size_t close = text.find("?>");
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = text.substr(6, close - 6);
    // Pseudo-attributes: a name, "=" and a quoted value, blanks around each.
    auto skip_blanks = [&] {
        while (!rest.empty() && Is_Xml_Space(rest.front()))
            rest.remove_prefix(1);
    };
    for (;;) {
        skip_blanks();
        std::size_t name_end = 0;
        while (name_end < rest.size() && rest[name_end] != '=' && !Is_Xml_Space(rest[name_end]))
            ++name_end;
        std::string_view name = rest.substr(0, name_end);
        rest.remove_prefix(name_end);
        skip_blanks();
        if (name.empty() || rest.empty() || rest.front() != '=')
            return std::nullopt;
        rest.remove_prefix(1);
        skip_blanks();
        if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
            return std::nullopt;
        std::size_t value_end = rest.find(rest.front(), 1);
        if (value_end == std::string_view::npos)
            return std::nullopt;
        std::string_view value = rest.substr(1, value_end - 1);
        rest.remove_prefix(value_end + 1);
        if (name == "encoding")
            return value;
    }
}

// An XML encoding name: a letter, then letters, digits, ".", "_" and "-". Nothing else reaches
// iconv (its names also take suffixes such as "//IGNORE" that would change what it does).
bool Is_Encoding_Name(std::string_view name) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty() || !letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

// The byte order mark and the first bytes decide first (as the XML rules for finding the
// encoding say, and as pugixml guesses); then the declaration.
T_Source_Encoding Source_Encoding(std::string_view text) {
    auto b = [&](std::size_t i) {
        return i < text.size() ? static_cast<int>(static_cast<unsigned char>(text[i])) : -1;
    };
    const int b0 = b(0), b1 = b(1), b2 = b(2), b3 = b(3);
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF)
        return {}; // pugixml skips the mark itself
    if (b0 == 0 && b1 == 0 && b2 == 0xFE && b3 == 0xFF)
        return {true, "UTF-32BE", 4};
    if (b0 == 0xFF && b1 == 0xFE && b2 == 0 && b3 == 0)
        return {true, "UTF-32LE", 4};
    if (b0 == 0xFE && b1 == 0xFF)
        return {true, "UTF-16BE", 2};
    if (b0 == 0xFF && b1 == 0xFE)
        return {true, "UTF-16LE", 2};
    if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == '<')
        return {true, "UTF-32BE", 0};
    if (b0 == '<' && b1 == 0 && b2 == 0 && b3 == 0)
        return {true, "UTF-32LE", 0};
    if (b0 == 0 && b1 == '<')
        return {true, "UTF-16BE", 0};
    if (b0 == '<' && b1 == 0)
        return {true, "UTF-16LE", 0};

    std::optional<std::string_view> name = Declared_Encoding(text);
    if (!name)
        return {};
    if (!Is_Encoding_Name(*name))
        return {false, {}, 0};
    if (Equal_Ignoring_Case(*name, "UTF-8") || Equal_Ignoring_Case(*name, "UTF8"))
        return {};
    // A sixteen- or thirty-two-bit name on bytes that are plainly eight-bit contradicts itself;
    // the bytes win, as they always have.
    for (std::string_view wide :
         {"UTF-16", "UTF16", "UTF-32", "UTF32", "UCS-2", "UCS2", "UCS-4", "UCS4"})
        if (Starts_With_Ignoring_Case(*name, wide))
            return {};
    return {true, std::string(*name), 0};
}

// Decodes bytes of the named encoding into UTF-8. False when iconv does not know the name or the
// bytes are not text of that encoding (an invalid or a cut-off sequence).
bool To_Utf8(std::string_view bytes, const char* from, std::string& out) {
    iconv_t cd = ::iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.assign(bytes.size() + bytes.size() / 2 + 64, '\0');
    // iconv takes a non-const input pointer but does not write through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    std::size_t done = 0;
    bool ok = true;
    for (bool flushing = false;;) {
        char* to = out.data() + done;
        std::size_t to_left = out.size() - done;
        // The last call with no input ends a stateful encoding's shift sequence.
        std::size_t r = flushing ? ::iconv(cd, nullptr, nullptr, &to, &to_left)
                                 : ::iconv(cd, &in, &in_left, &to, &to_left);
        done = out.size() - to_left;
        if (r != static_cast<std::size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;
        } else if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            ok = false;
            break;
        }
    }
    ::iconv_close(cd);
    out.resize(done);
    return ok;
}

} // namespace

T_Xml_Decoding Xml_To_Utf8(std::string_view bytes, std::string& utf8) {
    const T_Source_Encoding encoding = Source_Encoding(bytes);
    if (!encoding.Readable)
        return T_Xml_Decoding::Unreadable;
    if (encoding.From.empty())
        return T_Xml_Decoding::Utf8;
    if (!To_Utf8(bytes.substr(encoding.Skip), encoding.From.c_str(), utf8))
        return T_Xml_Decoding::Unreadable;
    return T_Xml_Decoding::Decoded;
}
