#include "U_News.h"

#include "U_Id_Sets.h"
#include "U_Key_Set.h"
#include "U_List_Models.h"
#include "U_Read_Marks.h"
#include "U_Web_Address.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// The longest line of a body; desktops cut more anyway.
constexpr qsizetype Body_Chars = 160;

QString Line_Of(const std::string& text) {
    return Site_Text(text).simplified();
}

QString Cut(QString line) {
    if (line.size() > Body_Chars)
        line = line.left(Body_Chars - 1) + u'\u2026';
    return line;
}

QString Page_Of(const std::string& address) {
    return Is_Web_Address(address) ? QString::fromUtf8(address) : QString();
}

QString More_Line(std::size_t more) {
    return QCoreApplication::translate("News", "and %1 more").arg(more);
}

// The records of a list ordered by id. The site lists the newest first: the ids usually come in
// order already, one way or the other, and then a look at each is enough.
std::vector<const T_Notification_Record*> By_Id(const T_Notification_Array& list) {
    std::vector<const T_Notification_Record*> out;
    out.reserve(list.size());
    for (const T_Notification_Record& r : list)
        out.push_back(&r);
    auto id_less = [](const auto* a, const auto* b) { return a->Id < b->Id; };
    auto id_greater = [](const auto* a, const auto* b) { return a->Id > b->Id; };
    if (std::is_sorted(out.begin(), out.end(), id_greater))
        std::reverse(out.begin(), out.end());
    else if (!std::is_sorted(out.begin(), out.end(), id_less))
        std::sort(out.begin(), out.end(), id_less);
    return out;
}

struct T_Changes {
    std::size_t Count = 0;
    // The first edited record in the new list's order; nullptr when only removals changed it.
    const T_Notification_Record* First_Edited = nullptr;
};

// Records of before that are gone, and records whose id stayed but whose content did not.
T_Changes Changes(const T_Notification_Array& before, const T_Notification_Array& now) {
    T_Changes changes;
    // Usually the same ids in the same order: the lists are compared as they lie in memory.
    if (before.size() == now.size() &&
        std::equal(before.begin(), before.end(), now.begin(),
                   [](const auto& a, const auto& b) { return a.Id == b.Id; })) {
        for (std::size_t i = 0; i < now.size(); ++i)
            if (before[i] != now[i]) {
                ++changes.Count;
                if (!changes.First_Edited)
                    changes.First_Edited = &now[i];
            }
        return changes;
    }
    const auto old_records = By_Id(before);
    const auto new_records = By_Id(now);
    auto o = old_records.begin();
    auto n = new_records.begin();
    while (o != old_records.end()) {
        if (n == new_records.end() || (*o)->Id < (*n)->Id) {
            ++changes.Count;
            ++o;
        } else if ((*n)->Id < (*o)->Id) {
            ++n;
        } else {
            if (**o != **n) {
                ++changes.Count;
                // Pointers into one array: the lesser comes first in the list.
                if (!changes.First_Edited || std::less<>()(*n, changes.First_Edited))
                    changes.First_Edited = *n;
            }
            ++o;
            ++n;
        }
    }
    return changes;
}

bool Same_Product(const T_RSS_Record& a, const T_RSS_Record& b) {
    return a.link == b.link && a.pubDate == b.pubDate;
}

// How many products came on top of the list of before, when that is all that changed (the
// usual feed: the newest on top, the oldest dropping off the end); nullopt for anything else.
std::optional<std::size_t> Products_On_Top(const T_RSS_Array& now, const T_RSS_Array& before) {
    if (before.empty())
        return now.size();
    std::size_t top = 0;
    while (top < now.size() && !Same_Product(now[top], before.front()))
        ++top;
    if (top == now.size())
        return std::nullopt;
    const std::size_t kept = now.size() - top;
    for (std::size_t i = 0; i < kept; ++i)
        if (i == before.size() || !Same_Product(now[top + i], before[i]))
            return std::nullopt;
    // What went off the end may have come back on top; usually both are a few.
    const std::size_t gone = before.size() - kept;
    if (top * gone > 10000)
        return std::nullopt;
    for (std::size_t i = 0; i < top; ++i)
        for (std::size_t j = kept; j < before.size(); ++j)
            if (Same_Product(now[i], before[j]))
                return std::nullopt;
    return top;
}

} // namespace

T_News Notifications_News(const T_Notification_Array& now, const std::vector<std::int32_t>& known,
                          const T_Notification_Array* before) {
    // Usually a few ids are new, or none: only the records that hold one are looked up.
    const std::vector<std::int32_t> fresh = Ids_Not_In(Sorted_Ids(now), known);
    std::vector<const T_Notification_Record*> arrived;
    if (!fresh.empty())
        for (const T_Notification_Record& r : now)
            if (Has_Id(fresh, r.Id))
                arrived.push_back(&r);

    T_News news;
    if (!arrived.empty()) {
        const T_Notification_Record& newest = *arrived.front();
        const QString sender = Line_Of(newest.Sender);
        const QString text = Line_Of(newest.Msg_Txt);
        const QString line = sender.isEmpty() ? text
                             : text.isEmpty() ? sender
                                              : sender + QStringLiteral(": ") + text;
        if (line.isEmpty()) {
            news.Body = arrived.size() == 1
                            ? QCoreApplication::translate("News", "1 new notification")
                            : QCoreApplication::translate("News", "%1 new notifications")
                                  .arg(arrived.size());
        } else {
            news.Body = Cut(line);
            if (arrived.size() > 1)
                news.Body += u'\n' + More_Line(arrived.size() - 1);
        }
        news.Open_Url = Page_Of(newest.Absolute_Url);
        return news;
    }

    const T_Changes changes = before ? Changes(*before, now) : T_Changes{};
    if (changes.Count == 1)
        news.Body = QCoreApplication::translate("News", "1 notification changed");
    else if (changes.Count > 1)
        news.Body =
            QCoreApplication::translate("News", "%1 notifications changed").arg(changes.Count);
    else if (now.empty())
        news.Body = QCoreApplication::translate("News", "No notifications");
    else if (now.size() == 1)
        news.Body = QCoreApplication::translate("News", "1 notification, none new");
    else
        news.Body =
            QCoreApplication::translate("News", "%1 notifications, none new").arg(now.size());
    if (changes.First_Edited)
        news.Open_Url = Page_Of(changes.First_Edited->Absolute_Url);
    return news;
}

T_News Products_News(const T_RSS_Array& now, const T_RSS_Array* before) {
    static const T_RSS_Array none;
    const T_RSS_Record* newest = nullptr;
    std::size_t count = 0;
    if (const auto on_top = Products_On_Top(now, before ? *before : none)) {
        count = *on_top;
        newest = count > 0 ? &now.front() : nullptr;
    } else {
        // Changes further down: every product is looked up among those of before, by the same
        // number that tells the read ones apart (a hundred thousand of them are one block to
        // sort, where strings would be as many allocations).
        std::vector<std::uint64_t> known;
        known.reserve(before->size());
        for (const T_RSS_Record& r : *before)
            known.push_back(Product_Read_Key(r.link, r.pubDate));
        Sort_Keys(known);
        for (const T_RSS_Record& r : now) {
            if (Has_Key(known, Product_Read_Key(r.link, r.pubDate)))
                continue;
            if (!newest)
                newest = &r;
            ++count;
        }
    }

    T_News news;
    if (newest) {
        const QString title = Line_Of(newest->title);
        if (title.isEmpty()) {
            news.Body =
                count == 1
                    ? QCoreApplication::translate("News", "1 new or changed product")
                    : QCoreApplication::translate("News", "%1 new or changed products").arg(count);
        } else {
            news.Body = Cut(title);
            if (count > 1)
                news.Body += u'\n' + More_Line(count - 1);
        }
        news.Open_Url = Page_Of(newest->link);
    } else if (now.empty()) {
        news.Body = QCoreApplication::translate("News", "No products");
    } else if (now.size() == 1) {
        news.Body = QCoreApplication::translate("News", "1 product, none new");
    } else {
        news.Body = QCoreApplication::translate("News", "%1 products, none new").arg(now.size());
    }
    return news;
}
