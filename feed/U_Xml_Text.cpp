#include "U_Xml_Text.h"

#include "U_Xml_Encoding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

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
    std::string utf8;
    const T_Xml_Decoding decoding = Xml_To_Utf8(text, utf8);
    if (decoding == T_Xml_Decoding::Unreadable)
        return false;
    if (decoding == T_Xml_Decoding::Decoded)
        text.swap(utf8);
    if (!Loadable(text))
        return false;
    return Parsed(document, document.load_buffer_inplace(text.data(), text.size(),
                                                         Xml_Parse_Options, pugi::encoding_utf8));
}

bool Xml_Load(pugi::xml_document& document, std::string_view bytes) {
    document.reset();
    std::string utf8;
    const T_Xml_Decoding decoding = Xml_To_Utf8(bytes, utf8);
    if (decoding == T_Xml_Decoding::Unreadable)
        return false;
    if (decoding == T_Xml_Decoding::Decoded)
        bytes = utf8;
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
