// Reading the feed and the version file with pugixml: loading a document from the bytes as
// received, the parse options and the rule for the text of a child element. Internal to the feed
// library.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

// Non-validating and without any DTD processing: a DOCTYPE is skipped, so no entity it declares
// is ever expanded and no external entity is fetched; only the five predefined entities and
// character references are decoded. Whitespace-only text is dropped. Comments and processing
// instructions stay in the tree: they are content like any other node, so a comment inside an
// element makes its text unreadable, and a comment in front of the channel takes its place.
//
// Text that is an element's first child is kept as the element's value instead of a node of its
// own (parse_embed_pcdata): a feed item then costs five nodes instead of nine. Everything that
// walks the tree reads through the functions below, which give the same answers as the plain
// tree would.
inline constexpr unsigned int Xml_Parse_Options =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute |
    pugi::parse_comments | pugi::parse_pi | pugi::parse_embed_pcdata;

// Loads a document from its bytes as they came: the bytes are decoded from the encoding the
// document names (a byte order mark, or the XML declaration; UTF-8 when it names none) into
// UTF-8, then parsed with the options above. False, with the document empty, when the encoding
// is one the C library's iconv does not know, when the bytes are not text of that encoding, when
// the document is not well-formed, or when it refers to an entity it does not declare (an
// HTML page's "&nbsp;", say). Declared entities are still never expanded: their references stay
// as written.
//
// This one parses inside text, which it may replace by its UTF-8 form: the document points into
// text and must not outlive it.
bool Xml_Load_In_Place(pugi::xml_document& document, std::string& text);
// This one leaves the bytes alone; the document holds a copy.
bool Xml_Load(pugi::xml_document& document, std::string_view bytes);

// Whether the element's first child is text (kept as its value, see above).
inline bool Xml_Starts_With_Text(pugi::xml_node element) {
    return *element.value() != '\0';
}

// The first child element of node with that exact name; an empty handle when there is none.
pugi::xml_node Xml_Child_Element(pugi::xml_node node, const char* name);

// The text of an element: none (an empty handle) or no content gives "", exactly one text or
// CDATA node gives its text. Any other content (child elements, a comment, several text or CDATA
// parts) cannot be read as text: false, with text emptied.
bool Xml_Element_Text(pugi::xml_node element, std::string& text);

// Xml_Element_Text of Xml_Child_Element(node, name).
inline bool Xml_Child_Text(pugi::xml_node node, const char* name, std::string& text) {
    return Xml_Element_Text(Xml_Child_Element(node, name), text);
}
