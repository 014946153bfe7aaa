#include "U_List_Dates.h"

#include "U_Site_Date.h"

#include <algorithm>

namespace {

// The span of the table: dates outside it take the offset of its nearer end.
const QDateTime Table_From(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc());
const QDateTime Table_To(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc());

// A piece of a date format: a field ("dd", "yyyy"), a quoted literal, or one other character.
struct T_Format_Piece {
    QString Text;
    bool Field = false;
    QChar Letter;
};

std::vector<T_Format_Piece> Pieces_Of(const QString& format) {
    std::vector<T_Format_Piece> pieces;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype end = i + 1;
        if (c == u'\'') {
            // Up to the closing quote; two quotes in a row stand for one.
            while (end < format.size()) {
                if (format[end] == u'\'' && (end + 1 >= format.size() || format[end + 1] != u'\''))
                    break;
                end += format[end] == u'\'' ? 2 : 1;
            }
            end = std::min(end + 1, format.size());
            pieces.push_back({format.mid(i, end - i), false, {}});
        } else if (c.isLetter() && c.unicode() < 0x80) {
            while (end < format.size() && format[end] == c)
                ++end;
            pieces.push_back({format.mid(i, end - i), true, c});
        } else {
            pieces.push_back({QString(c), false, {}});
        }
        i = end;
    }
    return pieces;
}

} // namespace

// ---- T_Zone_Table -------------------------------------------------------------------------

T_Zone_Table::T_Zone_Table() : T_Zone_Table(QTimeZone::systemTimeZone()) {}

T_Zone_Table::T_Zone_Table(const QTimeZone& zone) {
    if (!zone.isValid())
        return;
    Before = zone.offsetFromUtc(Table_From);
    for (const QTimeZone::OffsetData& change : zone.transitions(Table_From, Table_To)) {
        Changes_Ms.push_back(change.atUtc.toMSecsSinceEpoch());
        Offsets.push_back(change.offsetFromUtc);
    }
}

int T_Zone_Table::Offset_At(std::int64_t utc_ms) const {
    const auto after = std::upper_bound(Changes_Ms.begin(), Changes_Ms.end(), utc_ms);
    return after == Changes_Ms.begin()
               ? Before
               : Offsets[static_cast<std::size_t>(after - Changes_Ms.begin() - 1)];
}

std::int64_t T_Zone_Table::Utc_Of_Wall(std::int64_t wall_ms) const {
    // The offset at the wall clock read as UTC is off by at most one change; a second look
    // from the instant it gives settles it.
    const std::int64_t guess = wall_ms - std::int64_t{Offset_At(wall_ms)} * 1000;
    return wall_ms - std::int64_t{Offset_At(guess)} * 1000;
}

QDateTime T_Zone_Table::Wall_At(std::int64_t utc_ms) const {
    return QDateTime::fromMSecsSinceEpoch(utc_ms + std::int64_t{Offset_At(utc_ms)} * 1000,
                                          QTimeZone::utc());
}

std::int64_t Instant_Of(std::string_view text, const T_Zone_Table& zone) {
    const std::optional<T_Site_Date> date = Parse_Site_Date(text);
    if (!date)
        return No_Instant;
    if (const std::optional<std::int64_t> utc = Utc_Ms(*date))
        return *utc;
    return zone.Utc_Of_Wall(Wall_Clock_Ms(*date));
}

// ---- T_Date_Style -------------------------------------------------------------------------

T_Date_Style::T_Date_Style(const QLocale& locale)
    : Locale(locale), Day_Month(Day_Month_Format(locale)) {}

QString T_Date_Style::Text(std::int64_t instant, const QDate& today,
                           const T_Zone_Table& zone) const {
    const QDateTime wall = zone.Wall_At(instant);
    const QDate date = wall.date();
    if (date == today)
        return Locale.toString(wall.time(), QLocale::ShortFormat);
    if (date.year() == today.year())
        return Locale.toString(date, Day_Month);
    return Locale.toString(date, QLocale::ShortFormat);
}

QStringList T_Date_Style::Widest_Samples() const {
    // Two-digit days and hours, each month's name, before and after noon: the widest of each
    // kind is among them.
    QStringList samples;
    for (int hour : {10, 12, 22, 23})
        samples << Locale.toString(QTime(hour, 58, 58), QLocale::ShortFormat);
    for (int month = 1; month <= 12; ++month) {
        const QDate date(2028, month, 28);
        samples << Locale.toString(date, Day_Month) << Locale.toString(date, QLocale::ShortFormat);
    }
    return samples;
}

QString T_Date_Style::Day_Month_Format(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    std::vector<T_Format_Piece> pieces = Pieces_Of(format);
    auto is_year = [](const T_Format_Piece& p) { return p.Field && p.Letter == u'y'; };
    const auto year = std::find_if(pieces.begin(), pieces.end(), is_year);
    if (year == pieces.end())
        return format;
    auto is_field = [](const T_Format_Piece& p) { return p.Field; };
    const auto next = std::find_if(year + 1, pieces.end(), is_field);
    const auto before = std::find_if(std::make_reverse_iterator(year), pieces.rend(), is_field);
    if (next != pieces.end() || before == pieces.rend()) {
        // The year leads (or stands between the others): it goes with what separates it from the
        // next field.
        pieces.erase(year, next);
    } else {
        // The year ends the date: it goes with the separators before it and whatever follows
        // it, but a dot after the month stays, as in "16.12.".
        const auto after_field = before.base();
        const bool dot = after_field != pieces.end() && after_field->Text == u".";
        pieces.erase(after_field, pieces.end());
        if (dot)
            pieces.push_back({QStringLiteral("."), false, {}});
    }
    QString out;
    for (const T_Format_Piece& p : pieces)
        out += p.Text;
    return out.isEmpty() ? format : out;
}
