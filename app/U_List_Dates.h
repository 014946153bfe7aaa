// The lists' dates as the user reads them: the site's texts turned into instants once per list,
// and shown in the desktop's time zone and locale, shorter the nearer they are.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

// What a text that is no date stands at: such rows show the text as it came and sort last.
constexpr std::int64_t No_Instant = std::numeric_limits<std::int64_t>::min();

// A time zone as a table of its offsets. Converting through QDateTime's local time costs
// microseconds a date, seconds for a hundred thousand; a look-up in the table, nanoseconds.
class T_Zone_Table {
public:
    // The desktop's zone, as QDateTime's local time follows it.
    T_Zone_Table();
    explicit T_Zone_Table(const QTimeZone& zone);

    // Seconds east of UTC at the instant (milliseconds since 1970 UTC).
    int Offset_At(std::int64_t utc_ms) const;
    // The instant of a wall clock in this zone, given as if it were UTC. A wall clock that the
    // zone skips (the hour a summer time begins) counts from the offset before the change.
    std::int64_t Utc_Of_Wall(std::int64_t wall_ms) const;
    // The wall clock of the zone at the instant, as a UTC date-time that holds its fields.
    QDateTime Wall_At(std::int64_t utc_ms) const;

private:
    // Offsets from each change on, in order of the changes; Before holds before the first.
    std::vector<std::int64_t> Changes_Ms;
    std::vector<int> Offsets;
    int Before = 0;
};

// The instant of a date text of the site (ISO 8601 or RFC 822); No_Instant when it is none.
// A text without a zone is read in the zone given.
std::int64_t Instant_Of(std::string_view text, const T_Zone_Table& zone);

// How the lists write an instant: the time alone for today, day and month for another day of
// this year, the locale's short date otherwise.
class T_Date_Style {
public:
    explicit T_Date_Style(const QLocale& locale = QLocale());

    // today: the date of now in the zone.
    QString Text(std::int64_t instant, const QDate& today, const T_Zone_Table& zone) const;
    // The widest texts the style writes, one of each kind: what a date column must hold.
    QStringList Widest_Samples() const;

    // The locale's short date without its year ("dd.MM.yy" gives "dd.MM.", "M/d/yy" gives "M/d").
    static QString Day_Month_Format(const QLocale& locale);

private:
    QLocale Locale;
    QString Day_Month;
};
