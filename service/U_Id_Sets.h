// A notification list's ids as a sorted list (U_Key_Set.h), for what the window compares from one
// list to the next.
#pragma once

#include "U_API_Parse.h"
#include "U_Key_Set.h"

#include <cstdint>
#include <vector>

// The ids of a list, sorted; an id listed twice is there twice.
inline std::vector<std::int32_t> Sorted_Ids(const T_Notification_Array& list) {
    std::vector<std::int32_t> ids;
    ids.reserve(list.size());
    for (const T_Notification_Record& r : list)
        ids.push_back(r.Id);
    Sort_Keys(ids);
    return ids;
}

inline bool Has_Id(const std::vector<std::int32_t>& sorted_ids, std::int32_t id) {
    return Has_Key(sorted_ids, id);
}

// The ids of the first list that the second lacks, in one pass over both.
inline std::vector<std::int32_t> Ids_Not_In(const std::vector<std::int32_t>& sorted_ids,
                                            const std::vector<std::int32_t>& sorted_known) {
    return Keys_Not_In(sorted_ids, sorted_known);
}
