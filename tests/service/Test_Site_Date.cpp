// The site's date texts, read into wall clock and zone, and from there into instants.

#include "U_Site_Date.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Stands for an offset the text doesn't give, which is not the same as 0, the offset of UTC.
constexpr std::optional<int> Local = std::nullopt;

struct T_Date_Case {
    std::string Text;
    // nullopt: the text does not parse.
    std::optional<T_Site_Date> Date;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// T_Date_Case. It makes a failed case show its text.
void PrintTo(const T_Date_Case& c, std::ostream* os) {
    *os << '"' << c.Text << '"';
}

// The offset is in minutes, positive east of UTC: "-0530" is -(5 * 60 + 30) = -330.
T_Site_Date Date(int y, int mo, int d, int h, int mi, int s, int ms, std::optional<int> offset) {
    return {y, mo, d, h, mi, s, ms, offset};
}

class Site_Date_Test : public ::testing::TestWithParam<T_Date_Case> {};

// Checks the parsed fields first, then the two conversions built on them, so a wrong field shows
// up as itself and not just as a wrong instant.
TEST_P(Site_Date_Test, ReadAsWritten) {
    const T_Date_Case& c = GetParam();
    const std::optional<T_Site_Date> got = Parse_Site_Date(c.Text);
    // Fatal, because everything below reads both dates. Once this holds, a missing result means
    // that the case expects none.
    ASSERT_EQ(got.has_value(), c.Date.has_value());
    if (!got)
        return;
    EXPECT_EQ(got->Year, c.Date->Year);
    EXPECT_EQ(got->Month, c.Date->Month);
    EXPECT_EQ(got->Day, c.Date->Day);
    EXPECT_EQ(got->Hour, c.Date->Hour);
    EXPECT_EQ(got->Minute, c.Date->Minute);
    EXPECT_EQ(got->Second, c.Date->Second);
    EXPECT_EQ(got->Millisecond, c.Date->Millisecond);
    EXPECT_EQ(got->Offset_Minutes, c.Date->Offset_Minutes);

    // The instant, against the C library's own calendar.
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so December 2026 is 126 and 11.
    fields.tm_year = got->Year - 1900;
    fields.tm_mon = got->Month - 1;
    fields.tm_mday = got->Day;
    fields.tm_hour = got->Hour;
    fields.tm_min = got->Minute;
    fields.tm_sec = got->Second;
    // timegm reads the fields as UTC, whatever zone the machine is in, and carries what overflows:
    // second 60 of 2024-02-29T23:59:60 becomes midnight on 1 March. Dates before 1970 give
    // negative values.
    const std::int64_t wall = std::int64_t{::timegm(&fields)} * 1000 + got->Millisecond;
    EXPECT_EQ(Wall_Clock_Ms(*got), wall);
    // The offset is subtracted to get from wall clock to UTC. 14:37:05 at -330 minutes is
    // 19,800,000 ms later in UTC, 20:07:05. Without an offset there is no instant to give, though
    // the wall clock value still exists.
    if (got->Offset_Minutes)
        EXPECT_EQ(Utc_Ms(*got), wall - std::int64_t{*got->Offset_Minutes} * 60000);
    else
        EXPECT_EQ(Utc_Ms(*got), std::nullopt);
}

// Rules the rows pin down: a fraction is read to the millisecond, so ".123456" is 123 and ",5" is
// 500; missing seconds are 0; a two-digit year 26 is 2026 and 70 is 1970, while three digits are
// refused. A date without a time is refused, and so is text after the zone, unless it is a closed
// comment in brackets. That is why "+0100 (CET)" passes and a bare "CET" does not.
INSTANTIATE_TEST_SUITE_P(
    Texts, Site_Date_Test,
    ::testing::Values(
        // ISO 8601, as the notifications carry it.
        T_Date_Case{"2026-12-16T14:37:05Z", Date(2026, 12, 16, 14, 37, 5, 0, 0)},
        T_Date_Case{"2026-12-16t14:37:05z", Date(2026, 12, 16, 14, 37, 5, 0, 0)},
        T_Date_Case{"2026-12-16T14:37:05.123456Z", Date(2026, 12, 16, 14, 37, 5, 123, 0)},
        T_Date_Case{"2026-12-16T14:37:05,5+01:00", Date(2026, 12, 16, 14, 37, 5, 500, 60)},
        T_Date_Case{"2026-12-16T14:37:05-0530", Date(2026, 12, 16, 14, 37, 5, 0, -330)},
        T_Date_Case{"2026-12-16T14:37+09", Date(2026, 12, 16, 14, 37, 0, 0, 540)},
        T_Date_Case{"2026-12-16T14:37:05", Date(2026, 12, 16, 14, 37, 5, 0, Local)},
        T_Date_Case{"2026-12-01 07:13", Date(2026, 12, 1, 7, 13, 0, 0, Local)},
        T_Date_Case{"  2024-02-29T23:59:60Z\n", Date(2024, 2, 29, 23, 59, 60, 0, 0)},
        T_Date_Case{"1969-07-20T20:17:40Z", Date(1969, 7, 20, 20, 17, 40, 0, 0)},
        // RFC 822 and 2822, as the feed carries it.
        T_Date_Case{"Wed, 16 Dec 2026 14:37:05 +0000", Date(2026, 12, 16, 14, 37, 5, 0, 0)},
        T_Date_Case{"16 Dec 2026 14:37:05 GMT", Date(2026, 12, 16, 14, 37, 5, 0, 0)},
        T_Date_Case{"wed, 16 DEC 2026 14:37 ut", Date(2026, 12, 16, 14, 37, 0, 0, 0)},
        T_Date_Case{"Mon, 6 Jul 26 09:05:00 EDT", Date(2026, 7, 6, 9, 5, 0, 0, -240)},
        T_Date_Case{"Thu, 1 Jan 70 00:00:00 PST", Date(1970, 1, 1, 0, 0, 0, 0, -480)},
        T_Date_Case{"Sat, 03 Jan 1998 22:05:00 -0330", Date(1998, 1, 3, 22, 5, 0, 0, -210)},
        T_Date_Case{"Tue,\t1 Dec 2026  10:00:00 +0100 (CET)", Date(2026, 12, 1, 10, 0, 0, 0, 60)},
        T_Date_Case{"1 Mar 2026 10:00:00 CST", Date(2026, 3, 1, 10, 0, 0, 0, -360)},
        T_Date_Case{"1 Mar 2026 10:00:00 MDT", Date(2026, 3, 1, 10, 0, 0, 0, -360)},
        T_Date_Case{"1 Mar 2026 10:00:00", Date(2026, 3, 1, 10, 0, 0, 0, Local)},
        // Neither.
        T_Date_Case{"", std::nullopt}, T_Date_Case{"   ", std::nullopt},
        T_Date_Case{"yesterday", std::nullopt}, T_Date_Case{"2026-12-16", std::nullopt},
        T_Date_Case{"2026-02-29T10:00:00Z", std::nullopt},
        T_Date_Case{"2026-13-01T10:00:00Z", std::nullopt},
        T_Date_Case{"2026-12-16T24:00:00Z", std::nullopt},
        T_Date_Case{"2026-12-16T14:60:00Z", std::nullopt},
        T_Date_Case{"2026-12-16T14:37:05+24:00", std::nullopt},
        T_Date_Case{"2026-12-16T14:37:05Z and more", std::nullopt},
        T_Date_Case{"2026-12-16T14:37:05.Z", std::nullopt},
        T_Date_Case{"26-12-16T14:37:05Z", std::nullopt},
        T_Date_Case{"Wed, 32 Dec 2026 14:37:05 +0000", std::nullopt},
        T_Date_Case{"Wed, 16 Dez 2026 14:37:05 +0000", std::nullopt},
        T_Date_Case{"Wed 16 Dec 2026 14:37:05 +0000", std::nullopt},
        T_Date_Case{"Xyz, 16 Dec 2026 14:37:05 +0000", std::nullopt},
        T_Date_Case{"16 Dec 226 14:37:05 +0000", std::nullopt},
        T_Date_Case{"16 Dec 2026 14:37:05 CET", std::nullopt},
        T_Date_Case{"16 Dec 2026 14:37:05 +000", std::nullopt},
        T_Date_Case{"16 Dec 2026 14:37:05 +0000 (unclosed", std::nullopt},
        T_Date_Case{"16 Dec 2026", std::nullopt}));

} // namespace
