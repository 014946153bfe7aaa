// What "New notification!" and "New data!" say below their summaries: the newest of what came,
// how many more came with it, and the page their Open action opens. Never an empty body, and
// never a blank line: when the newest item's texts cannot be read, or nothing new came, the body
// says how many changed or are listed.
#pragma once

#include "U_API_Parse.h"
#include "U_RSSReader.h"

#include <QString>

#include <cstdint>
#include <vector>

struct T_News {
    QString Body;
    // Empty when there is no web page to open.
    QString Open_Url;
};

// now: the new list, newest first, as the site sends it. known: the ids the user has been told of
// before, sorted (Sorted_Ids); before: the list shown until now, when there was one, against
// which a reply without new ids counts its changes.
T_News Notifications_News(const T_Notification_Array& now, const std::vector<std::int32_t>& known,
                          const T_Notification_Array* before);

// now: the feed's new list, in the feed's order (newest first). A product is new or changed
// when its link and date together were not in before (nullptr or empty: every one is).
T_News Products_News(const T_RSS_Array& now, const T_RSS_Array* before);
