#include "U_Id_Sets.h"

#include <algorithm>
#include <functional>

std::vector<std::int32_t> Sorted_Ids(const T_Notification_Array& list) {
    std::vector<std::int32_t> ids;
    ids.reserve(list.size());
    for (const T_Notification_Record& r : list)
        ids.push_back(r.Id);
    // The site lists the newest first: the ids usually come in order already, one way or the
    // other, and then a look at each is enough.
    if (std::is_sorted(ids.begin(), ids.end(), std::greater<>()))
        std::reverse(ids.begin(), ids.end());
    else if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    return ids;
}

bool Has_Id(const std::vector<std::int32_t>& sorted_ids, std::int32_t id) {
    return std::binary_search(sorted_ids.begin(), sorted_ids.end(), id);
}

std::vector<std::int32_t> Ids_Not_In(const std::vector<std::int32_t>& sorted_ids,
                                     const std::vector<std::int32_t>& sorted_known) {
    std::vector<std::int32_t> out;
    auto known = sorted_known.begin();
    for (std::int32_t id : sorted_ids) {
        while (known != sorted_known.end() && *known < id)
            ++known;
        if (known == sorted_known.end() || *known != id)
            out.push_back(id);
    }
    return out;
}
