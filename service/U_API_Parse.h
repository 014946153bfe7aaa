// Reading the web API's replies: the notification records and the three JSON reply bodies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One notification. Strings hold UTF-8 bytes; Url keeps the reply's bytes as they are, the
// others are empty when the reply's bytes are not well-formed UTF-8.
struct T_Notification_Record {
    std::string Url;
    std::int32_t Id = 0;
    std::string Created_At;
    std::string Sender;
    std::string Msg_Txt;
    std::string Absolute_Url;

    bool operator==(const T_Notification_Record&) const = default;
};

using T_Notification_Array = std::vector<T_Notification_Record>;

// Each reads the first complete JSON value of the body and ignores what follows it; nullopt when
// the body does not begin with a JSON value. A missing member, or one of another JSON type,
// reads as 0 or as the empty string.

// The notifications reply; nullopt also when its top level is not an array.
std::optional<T_Notification_Array> Parse_Notifications_Body(std::string_view body);
// Member "api_version" of the version reply.
std::optional<std::int32_t> Parse_API_Version_Body(std::string_view body);

struct T_Profile {
    std::string Nickname; // empty when not well-formed UTF-8
    std::string Email;    // the reply's bytes as they are
};
std::optional<T_Profile> Parse_Profile_Body(std::string_view body);

// A reply body in which every high-surrogate escape ("\ud83d") inside a string that is not
// followed by a low-surrogate escape is replaced by the three bytes that code unit has in UTF-8's
// form (not well-formed UTF-8). RapidJSON takes a lone low surrogate that way but refuses a lone
// high one, and with it the whole reply; after this both read the same: the member holding one
// is text that is not UTF-8. The readers above fall back on it when the parser stops there.
std::string Lone_Surrogates_As_Bytes(std::string_view body);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool Is_Well_Formed_UTF8(std::string_view text);
