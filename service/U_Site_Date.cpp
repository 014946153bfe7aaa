/*
 * Turns a date text into fields and the fields into milliseconds. Parse_Site_Date trims the text,
 * picks one of two grammars by its fifth character and gives that parser a cursor, which has to
 * reach the very end of the text for the date to count. The parsers settle the form and the
 * offset; the ranges of the calendar and clock fields are checked once afterwards, for both. A
 * text without a zone keeps its offset empty all the way to Utc_Ms, which then gives no instant.
 * The conversions to milliseconds check no ranges themselves.
 */
#include "U_Site_Date.h"

#include <array>
#include <cstddef>

namespace {

// A cursor over the text; every reader advances only when it matches.
class T_Cursor {
public:
    explicit T_Cursor(std::string_view text) : Text(text) {}

    bool At_End() const { return Pos == Text.size(); }
    // The '\0' past the end matches no digit, letter, blank or sign, so the readers built on Peek
    // stop there without a bounds check of their own.
    char Peek() const { return At_End() ? '\0' : Text[Pos]; }
    // c must not be '\0': at the end of the text it would match and move Pos past the size, after
    // which At_End no longer holds.
    bool Take(char c) {
        if (Peek() != c)
            return false;
        ++Pos;
        return true;
    }
    // Blanks and tabs; true when there was at least one.
    bool Skip_Blanks() {
        const std::size_t from = Pos;
        while (Peek() == ' ' || Peek() == '\t')
            ++Pos;
        return Pos > from;
    }
    // Exactly count digits.
    std::optional<int> Digits(std::size_t count) {
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!Is_Digit(Peek()))
                return std::nullopt;
            value = value * 10 + (Text[Pos++] - '0');
        }
        return value;
    }
    // As many digits as there are in a row, from min to max of them; the count in *count.
    std::optional<int> Digits_Between(std::size_t min, std::size_t max, std::size_t* count) {
        // The whole run is measured before anything is consumed, so a run that is too long fails
        // instead of being cut: with 1 to 2 digits allowed, "123" is refused, not read as 12.
        std::size_t n = 0;
        while (Pos + n < Text.size() && Is_Digit(Text[Pos + n]))
            ++n;
        if (n < min || n > max)
            return std::nullopt;
        if (count)
            *count = n;
        return Digits(n);
    }
    // A run of ASCII letters.
    std::string_view Word() {
        const std::size_t from = Pos;
        while (Is_Letter(Peek()))
            ++Pos;
        return Text.substr(from, Pos - from);
    }

    static bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
    static bool Is_Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

private:
    std::string_view Text;
    std::size_t Pos = 0;
};

bool Same_Letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    return true;
}

bool Is_Leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Days_In_Month(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Is_Leap(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

bool In_Range(const T_Site_Date& d) {
    // The month is tested before the day because Days_In_Month indexes its table with it; the
    // short circuit keeps a month of 0 or 13 away from the array.
    return d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && d.Day <= Days_In_Month(d.Year, d.Month) &&
           d.Hour >= 0 && d.Hour <= 23 && d.Minute >= 0 && d.Minute <= 59 && d.Second >= 0 &&
           d.Second <= 60;
}

// "+hh:mm", "+hhmm" or "+hh" (ISO), or "+hhmm" only (RFC 822).
std::optional<int> Numeric_Offset(T_Cursor& in, bool iso) {
    const char sign = in.Peek();
    if (sign != '+' && sign != '-')
        return std::nullopt;
    in.Take(sign);
    const auto hours = in.Digits(2);
    if (!hours)
        return std::nullopt;
    int minutes = 0;
    // ISO minutes may follow a colon, follow directly or be absent, so "+05" leaves them 0. The
    // RFC form always goes on to the second branch and fails without them. "+0530" gives 5 * 60 +
    // 30 = 330, "-0330" gives -210.
    if (iso && in.Take(':')) {
        const auto m = in.Digits(2);
        if (!m)
            return std::nullopt;
        minutes = *m;
    } else if (!iso || T_Cursor::Is_Digit(in.Peek())) {
        const auto m = in.Digits(2);
        if (!m)
            return std::nullopt;
        minutes = *m;
    }
    if (*hours > 23 || minutes > 59)
        return std::nullopt;
    const int offset = *hours * 60 + minutes;
    return sign == '-' ? -offset : offset;
}

// "hh:mm" and optional ":ss"; with fraction, an optional fraction of the second.
bool Clock(T_Cursor& in, T_Site_Date& d, bool fraction) {
    const auto hour = in.Digits(2);
    if (!hour || !in.Take(':'))
        return false;
    const auto minute = in.Digits(2);
    if (!minute)
        return false;
    d.Hour = *hour;
    d.Minute = *minute;
    // Without a second colon the text has no seconds and the field keeps its default of 0; with
    // one, two digits must follow.
    if (!in.Take(':'))
        return true;
    const auto second = in.Digits(2);
    if (!second)
        return false;
    d.Second = *second;
    if (fraction && (in.Take('.') || in.Take(','))) {
        // Milliseconds from the first three digits; further ones only have to be digits.
        if (!T_Cursor::Is_Digit(in.Peek()))
            return false;
        // The scale runs 100, 10, 1 and then 0, so ".5" gives 500 and ".1234567" gives 123: the
        // later digits are consumed but add nothing, and the value is cut, not rounded.
        int scale = 100;
        while (T_Cursor::Is_Digit(in.Peek())) {
            const int digit = *in.Digits(1);
            d.Millisecond += digit * scale;
            scale /= 10;
        }
    }
    return true;
}

std::optional<T_Site_Date> Parse_Iso(T_Cursor in) {
    T_Site_Date d;
    const auto year = in.Digits(4);
    if (!year || !in.Take('-'))
        return std::nullopt;
    const auto month = in.Digits(2);
    if (!month || !in.Take('-'))
        return std::nullopt;
    const auto day = in.Digits(2);
    if (!day)
        return std::nullopt;
    d.Year = *year;
    d.Month = *month;
    d.Day = *day;
    if (!in.Take('T') && !in.Take('t') && !in.Take(' '))
        return std::nullopt;
    if (!Clock(in, d, true))
        return std::nullopt;
    // "Z" stores an offset of 0, which is not the same as storing none: only the first lets Utc_Ms
    // place the date.
    if (in.Take('Z') || in.Take('z')) {
        d.Offset_Minutes = 0;
    } else if (in.Peek() == '+' || in.Peek() == '-') {
        d.Offset_Minutes = Numeric_Offset(in, true);
        if (!d.Offset_Minutes)
            return std::nullopt;
    }
    in.Skip_Blanks();
    if (!in.At_End())
        return std::nullopt;
    return d;
}

constexpr std::array<std::string_view, 12> Months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> Weekdays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

struct T_Named_Zone {
    std::string_view Name;
    int Offset_Minutes;
};
constexpr std::array<T_Named_Zone, 11> Named_Zones{{{"UT", 0},
                                                    {"GMT", 0},
                                                    {"Z", 0},
                                                    {"EST", -5 * 60},
                                                    {"EDT", -4 * 60},
                                                    {"CST", -6 * 60},
                                                    {"CDT", -5 * 60},
                                                    {"MST", -7 * 60},
                                                    {"MDT", -6 * 60},
                                                    {"PST", -8 * 60},
                                                    {"PDT", -7 * 60}}};

std::optional<T_Site_Date> Parse_Rfc_822(T_Cursor in) {
    T_Site_Date d;
    if (T_Cursor::Is_Letter(in.Peek())) {
        const std::string_view weekday = in.Word();
        bool known = false;
        // The weekday only has to be a known name; whether it agrees with the date is not checked.
        for (std::string_view w : Weekdays)
            known = known || Same_Letters(weekday, w);
        if (!known)
            return std::nullopt;
        in.Skip_Blanks();
        if (!in.Take(','))
            return std::nullopt;
        in.Skip_Blanks();
    }
    const auto day = in.Digits_Between(1, 2, nullptr);
    if (!day || !in.Skip_Blanks())
        return std::nullopt;
    const std::string_view month = in.Word();
    d.Month = 0;
    for (std::size_t i = 0; i < Months.size(); ++i)
        if (Same_Letters(month, Months[i]))
            d.Month = static_cast<int>(i) + 1;
    if (d.Month == 0 || !in.Skip_Blanks())
        return std::nullopt;
    std::size_t year_digits = 0;
    const auto year = in.Digits_Between(2, 4, &year_digits);
    // A three-digit year has no reading here. Of the two-digit ones, "26" becomes 2026 and "85"
    // becomes 1985.
    if (!year || year_digits == 3 || !in.Skip_Blanks())
        return std::nullopt;
    // RFC 2822's reading of a two-digit year.
    d.Year = year_digits == 4 ? *year : *year + (*year < 50 ? 2000 : 1900);
    d.Day = *day;
    if (!Clock(in, d, false))
        return std::nullopt;
    // Remembered because a zone must stand apart from the clock, while a comment or the end of the
    // text may follow it directly.
    const bool blank = in.Skip_Blanks();
    if (in.Peek() == '+' || in.Peek() == '-') {
        if (!blank)
            return std::nullopt;
        d.Offset_Minutes = Numeric_Offset(in, false);
        if (!d.Offset_Minutes)
            return std::nullopt;
    } else if (T_Cursor::Is_Letter(in.Peek())) {
        if (!blank)
            return std::nullopt;
        const std::string_view zone = in.Word();
        for (const T_Named_Zone& z : Named_Zones)
            if (Same_Letters(zone, z.Name))
                d.Offset_Minutes = z.Offset_Minutes;
        // An unknown zone name refuses the whole text; letting it pass would turn the date into
        // local time and shift its instant unnoticed.
        if (!d.Offset_Minutes)
            return std::nullopt;
    }
    in.Skip_Blanks();
    // A comment, as in "+0000 (UTC)".
    if (in.Take('(')) {
        // The first closing parenthesis ends the comment, so a nested one, as in "(a (b))", leaves
        // text behind and the date is refused.
        while (!in.At_End() && in.Peek() != ')')
            in.Take(in.Peek());
        if (!in.Take(')'))
            return std::nullopt;
        in.Skip_Blanks();
    }
    if (!in.At_End())
        return std::nullopt;
    return d;
}

std::string_view Trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
std::int64_t Days_From_Civil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day at its very end; January and
    // February therefore belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is first lowered by 399 to round down:
    // year -1 falls in era -1 and yoe becomes 399, never negative.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before it: 0 for March,
    // 31 for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date has era
    // 4, yoe 369 and doy 306, so doe is 135080 and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

std::optional<T_Site_Date> Parse_Site_Date(std::string_view text) {
    text = Trimmed(text);
    if (text.empty())
        return std::nullopt;
    // Four digits and a dash begin only the ISO form.
    const bool iso = text.size() > 4 && text[4] == '-';
    // The choice is final: a text that fails as ISO is not tried as RFC 822.
    std::optional<T_Site_Date> d = iso ? Parse_Iso(T_Cursor(text)) : Parse_Rfc_822(T_Cursor(text));
    if (!d || !In_Range(*d))
        return std::nullopt;
    return d;
}

std::int64_t Wall_Clock_Ms(const T_Site_Date& d) {
    const std::int64_t days =
        Days_From_Civil(d.Year, static_cast<unsigned>(d.Month), static_cast<unsigned>(d.Day));
    // A leap second carries over by itself: 23:59:60 gives the same count as 00:00:00 on the next
    // day.
    const std::int64_t seconds = ((days * 24 + d.Hour) * 60 + d.Minute) * 60 + d.Second;
    return seconds * 1000 + d.Millisecond;
}

std::optional<std::int64_t> Utc_Ms(const T_Site_Date& d) {
    if (!d.Offset_Minutes)
        return std::nullopt;
    // The offset counts minutes east, where clocks are ahead, so it is taken off: 14:37 at +60 is
    // 13:37 UTC.
    return Wall_Clock_Ms(d) - std::int64_t{*d.Offset_Minutes} * 60000;
}
