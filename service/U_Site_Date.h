// Reading the dates the site writes: the notifications' ISO 8601 texts ("2026-12-16T14:37:05Z")
// and the feed's RFC 822 ones ("Wed, 16 Dec 2026 14:37:05 +0000"). The records keep the texts
// as they came; the lists read them to show and sort by the real instant.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A date and time as a text gives it: the wall clock where it was written, and that place's
// offset from UTC when the text names one.
struct T_Site_Date {
    int Year = 1970;
    int Month = 1; // 1 to 12
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0; // 60 for a leap second
    int Millisecond = 0;
    // Minutes east of UTC. Without one the text is in local time (as ISO 8601 reads a time
    // without a zone): the reader's own zone has to place it.
    std::optional<int> Offset_Minutes;

    bool operator==(const T_Site_Date&) const = default;
};

// Either form, with blanks around it. ISO 8601: "YYYY-MM-DD", "T" or a blank, "hh:mm" with
// optional seconds and a fraction (dot or comma), then "Z", "+hh:mm", "+hhmm", "+hh" or nothing.
// RFC 822/2822: an optional weekday with its comma, the day, the month's English abbreviation, a
// two- or four-digit year (two digits: 1950 to 2049), "hh:mm" with optional seconds, then a
// numeric offset, UT, GMT, Z or a North American zone (EST, EDT, CST, CDT, MST, MDT, PST, PDT),
// an optional comment in parentheses, or no zone at all (local time). nullopt for anything else:
// empty text, other forms, fields out of range (the 30th of February, hour 24, minute 60),
// trailing text.
std::optional<T_Site_Date> Parse_Site_Date(std::string_view text);

// The date's wall clock read as if it were UTC, in milliseconds since 1970-01-01 (negative
// before). For a date with an offset, subtracting the offset gives the instant.
std::int64_t Wall_Clock_Ms(const T_Site_Date& date);

// The instant in milliseconds since 1970-01-01 UTC; nullopt for a date in local time.
std::optional<std::int64_t> Utc_Ms(const T_Site_Date& date);
