// Reading the web API's replies: the notification records and the three JSON reply bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The same reading a few elements at a time, so that a caller on the event loop's thread can let
// the loop run between the steps of a large reply. The body must stay as it is until the reading
// has ended. Whatever the steps, the result is Parse_Notifications_Body's.
class T_Notifications_Reading {
public:
    explicit T_Notifications_Reading(std::string_view body);
    ~T_Notifications_Reading();
    T_Notifications_Reading(const T_Notifications_Reading&) = delete;
    T_Notifications_Reading& operator=(const T_Notifications_Reading&) = delete;

    // Reads up to count more elements of the list (at least one); true once the reading has
    // ended, and every later call does nothing.
    bool Step(std::size_t count);
    // The list, once Step has returned true; nullopt when the body is not a JSON array.
    std::optional<T_Notification_Array> Take_Result();

private:
    struct T_State;
    std::unique_ptr<T_State> State;
};
// Member "api_version" of the version reply.
std::optional<std::int32_t> Parse_API_Version_Body(std::string_view body);

struct T_Profile {
    std::string Nickname; // empty when not well-formed UTF-8
    std::string Email;    // the reply's bytes as they are
};
std::optional<T_Profile> Parse_Profile_Body(std::string_view body);
