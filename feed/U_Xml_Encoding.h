// Finding the encoding of an XML document (the feed, the version file) and decoding its bytes
// into UTF-8 for pugixml. Internal to the feed library.
#pragma once

#include <string>
#include <string_view>

// XML's white space.
inline bool Is_Xml_Space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

enum class T_Xml_Decoding {
    Utf8,      // the bytes are UTF-8 already (a UTF-8 byte order mark stays: pugixml skips it)
    Decoded,   // utf8 holds them, decoded
    Unreadable // an encoding iconv does not know, or bytes that are not text of it
};

// The byte order mark and the first bytes decide the encoding first (as the XML rules for
// finding it say, and as pugixml guesses), then the XML declaration; UTF-8 when it names none.
// A name reaches iconv only when it is an XML encoding name. utf8 is written only for Decoded.
T_Xml_Decoding Xml_To_Utf8(std::string_view bytes, std::string& utf8);
