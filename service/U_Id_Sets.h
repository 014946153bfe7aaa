// Sets of notification ids as sorted vectors: one block for a hundred thousand ids, where a hash
// set would allocate one node each.
#pragma once

#include "U_API_Parse.h"

#include <cstdint>
#include <vector>

// The ids of a list, sorted; an id listed twice is there twice.
std::vector<std::int32_t> Sorted_Ids(const T_Notification_Array& list);
bool Has_Id(const std::vector<std::int32_t>& sorted_ids, std::int32_t id);
// The ids of the first set that the second lacks, in one pass over both.
std::vector<std::int32_t> Ids_Not_In(const std::vector<std::int32_t>& sorted_ids,
                                     const std::vector<std::int32_t>& sorted_known);
