#include "U_Xml_Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <vector>

namespace {

// ---- Encodings --------------------------------------------------------------------------------

// How the bytes of a document are turned into UTF-8.
struct T_Source_Encoding {
    // False: the document names an encoding that cannot be read.
    bool Readable = true;
    // The iconv name to decode from; empty when the bytes are UTF-8 already.
    std::string From;
    // Bytes of a byte order mark to leave out before decoding.
    std::size_t Skip = 0;
};

bool Is_Xml_Space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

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

// ---- Entity references ------------------------------------------------------------------------

bool Is_Name_Start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool Is_Name_Char(unsigned char c) {
    return Is_Name_Start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Finds the entity references of a UTF-8 document that it does not declare. pugixml keeps such
// a reference as literal text, so this looks at the bytes before they are parsed, with the same
// idea of where text and attribute values are as pugixml's: comments, CDATA sections,
// processing instructions and the DOCTYPE hold no references.
class T_Reference_Check {
public:
    explicit T_Reference_Check(std::string_view text)
        : Begin(text.data()), End(text.data() + text.size()) {}

    bool All_Declared() {
        const char* at = Begin;
        // Markup is only looked at up to the next "&", so a document without one costs a
        // single search.
        const char* amp = Find(at, End, '&');
        while (amp) {
            const char* lt = Find(at, amp, '<');
            if (!lt) {
                if (!Allowed(amp))
                    return false;
                at = amp + 1;
                amp = Find(at, End, '&');
                continue;
            }
            at = Skip_Markup(lt);
            if (!at)
                return false;
            if (amp < at)
                amp = Find(at, End, '&');
        }
        return true;
    }

private:
    const char* Begin;
    const char* End;
    // Names of the general entities the DOCTYPE declares, sorted once it has been read: a
    // document may declare a million of them and refer to them a million times.
    std::vector<std::string_view> Declared;
    bool Doctype_Seen = false;

    static const char* Find(const char* from, const char* to, char c) {
        return from < to ? static_cast<const char*>(std::memchr(from, c, to - from)) : nullptr;
    }

    bool Starts(const char* at, std::string_view s) const {
        return static_cast<std::size_t>(End - at) >= s.size() &&
               std::memcmp(at, s.data(), s.size()) == 0;
    }

    // Just past the first occurrence of s at or after from; End when there is none.
    const char* After(const char* from, std::string_view s) const {
        const char* hit = std::search(from, End, s.begin(), s.end());
        return hit == End ? End : hit + s.size();
    }

    // Whether the "&" at amp may stand there. A character reference may; so may a "&" that does
    // not start a name followed by ";", which pugixml keeps as text. An entity reference may
    // when it names one of the five predefined entities or one the DOCTYPE declares.
    bool Allowed(const char* amp) const {
        const char* s = amp + 1;
        if (s == End || *s == '#' || !Is_Name_Start(static_cast<unsigned char>(*s)))
            return true;
        const char* n = s + 1;
        while (n < End && Is_Name_Char(static_cast<unsigned char>(*n)))
            ++n;
        if (n == End || *n != ';')
            return true;
        std::string_view name(s, static_cast<std::size_t>(n - s));
        for (std::string_view predefined : {"amp", "lt", "gt", "quot", "apos"})
            if (name == predefined)
                return true;
        return std::binary_search(Declared.begin(), Declared.end(), name);
    }

    // Past the markup that starts at lt; nullptr when an attribute value in it holds a
    // reference that is not allowed, or when it is a second DOCTYPE (no XML document has two,
    // and each would cost another sort of the names).
    const char* Skip_Markup(const char* lt) {
        if (Starts(lt, "<!--"))
            return After(lt + 4, "-->");
        if (Starts(lt, "<![CDATA["))
            return After(lt + 9, "]]>");
        if (Starts(lt, "<?"))
            return After(lt + 2, "?>");
        if (Starts(lt, "<!")) {
            if (Doctype_Seen)
                return nullptr;
            Doctype_Seen = true;
            return Skip_Doctype(lt);
        }
        char quote = 0;
        for (const char* s = lt + 1; s < End; ++s) {
            if (quote) {
                if (*s == quote)
                    quote = 0;
                else if (*s == '&' && !Allowed(s))
                    return nullptr;
            } else if (*s == '"' || *s == '\'') {
                quote = *s;
            } else if (*s == '>') {
                return s + 1;
            }
        }
        return End;
    }

    // Walks the DOCTYPE the way pugixml skips it (nested "<!" groups, quoted strings,
    // comments, processing instructions and ignored sections), noting each "<!ENTITY name".
    const char* Skip_Doctype(const char* lt) {
        std::size_t depth = 0;
        const char* s = lt + 2;
        while (s < End) {
            if (Starts(s, "<![")) {
                s = Skip_Ignored_Section(s);
            } else if (Starts(s, "<!--")) {
                s = After(s + 4, "-->");
            } else if (Starts(s, "<?")) {
                s = After(s + 2, "?>");
            } else if (Starts(s, "<!")) {
                Note_Entity(s + 2);
                s += 2;
                ++depth;
            } else if (*s == '"' || *s == '\'') {
                const char* close = Find(s + 1, End, *s);
                s = close ? close + 1 : End;
            } else if (*s == '>') {
                ++s;
                if (depth == 0)
                    break;
                --depth;
            } else {
                ++s;
            }
        }
        std::sort(Declared.begin(), Declared.end());
        return s;
    }

    const char* Skip_Ignored_Section(const char* s) {
        std::size_t depth = 0;
        s += 3;
        while (s < End) {
            if (Starts(s, "<![")) {
                s += 3;
                ++depth;
            } else if (Starts(s, "]]>")) {
                s += 3;
                if (depth == 0)
                    return s;
                --depth;
            } else {
                ++s;
            }
        }
        return End;
    }

    // s follows "<!": "ENTITY", blanks and a name declare a general entity; "ENTITY %" a
    // parameter entity, which text cannot refer to.
    void Note_Entity(const char* s) {
        if (!Starts(s, "ENTITY"))
            return;
        s += 6;
        if (s == End || !Is_Xml_Space(*s))
            return;
        while (s < End && Is_Xml_Space(*s))
            ++s;
        const char* name = s;
        while (s < End && Is_Name_Char(static_cast<unsigned char>(*s)))
            ++s;
        if (s > name)
            Declared.emplace_back(name, static_cast<std::size_t>(s - name));
    }
};

// What pugixml is given. XML has no NUL character, and pugixml takes one for the end of the
// text: read in place and from a copy it then came to different ends of the same document.
bool Loadable(std::string_view utf8) {
    return utf8.find('\0') == std::string_view::npos && T_Reference_Check(utf8).All_Declared();
}

bool Parsed(pugi::xml_document& document, const pugi::xml_parse_result& result) {
    if (!result)
        document.reset();
    return static_cast<bool>(result);
}

} // namespace

bool Xml_Load_In_Place(pugi::xml_document& document, std::string& text) {
    document.reset();
    T_Source_Encoding encoding = Source_Encoding(text);
    if (!encoding.Readable)
        return false;
    if (!encoding.From.empty()) {
        std::string utf8;
        if (!To_Utf8(std::string_view(text).substr(encoding.Skip), encoding.From.c_str(), utf8))
            return false;
        text.swap(utf8);
    }
    if (!Loadable(text))
        return false;
    return Parsed(document, document.load_buffer_inplace(text.data(), text.size(),
                                                         Xml_Parse_Options, pugi::encoding_utf8));
}

bool Xml_Load(pugi::xml_document& document, std::string_view bytes) {
    document.reset();
    T_Source_Encoding encoding = Source_Encoding(bytes);
    if (!encoding.Readable)
        return false;
    std::string utf8;
    if (!encoding.From.empty()) {
        if (!To_Utf8(bytes.substr(encoding.Skip), encoding.From.c_str(), utf8))
            return false;
        bytes = utf8;
    }
    if (!Loadable(bytes))
        return false;
    return Parsed(document, document.load_buffer(bytes.data(), bytes.size(), Xml_Parse_Options,
                                                 pugi::encoding_utf8));
}

pugi::xml_node Xml_Child_Element(pugi::xml_node node, const char* name) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    return {};
}

bool Xml_Element_Text(pugi::xml_node element, std::string& text) {
    text.clear();
    pugi::xml_node content = element.first_child();
    if (Xml_Starts_With_Text(element)) {
        // Text followed by anything else is mixed content.
        if (content)
            return false;
        text.assign(element.value());
        return true;
    }
    if (!content)
        return true;
    pugi::xml_node_type type = content.type();
    if (content.next_sibling() || (type != pugi::node_pcdata && type != pugi::node_cdata))
        return false;
    text.assign(content.value());
    return true;
}
