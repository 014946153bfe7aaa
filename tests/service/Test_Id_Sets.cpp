/*
 * Runs tables of id lists through Sorted_Ids, Has_Id and Ids_Not_In. Sorted_Ids takes a
 * notification list, which List_Of builds from bare ids, and its result is what Has_Id searches.
 * Ids_Not_In is given two ascending lists and returns the ids of the first that the second lacks.
 */
#include "U_Id_Sets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using T_Ids = std::vector<std::int32_t>;

// Only Id is set; the other fields keep their defaults.
T_Notification_Array List_Of(const T_Ids& ids) {
    T_Notification_Array list;
    for (std::int32_t id : ids) {
        list.emplace_back();
        list.back().Id = id;
    }
    return list;
}

struct T_Sort_Case {
    const char* Name;
    T_Ids Listed;
    T_Ids Sorted;
};

class Sorted_Ids_Test : public ::testing::TestWithParam<T_Sort_Case> {};

struct T_Difference_Case {
    const char* Name;
    T_Ids Ids;
    T_Ids Known;
    T_Ids Not_Known;
};

class Ids_Not_In_Test : public ::testing::TestWithParam<T_Difference_Case> {};

} // namespace

TEST_P(Sorted_Ids_Test, AscendingWhateverTheListedOrder) {
    const T_Ids sorted = Sorted_Ids(List_Of(GetParam().Listed));
    EXPECT_EQ(sorted, GetParam().Sorted);
    for (std::int32_t id : GetParam().Listed)
        EXPECT_TRUE(Has_Id(sorted, id)) << id;
    // No case lists 4. In the filled lists it falls between 3 and 7, so a search that settles for
    // the nearest id would fail here.
    EXPECT_FALSE(Has_Id(sorted, 4));
}

// Sorting keeps duplicates: {7, 3, 7} gives {3, 7, 7}.
INSTANTIATE_TEST_SUITE_P(Orders, Sorted_Ids_Test,
                         ::testing::Values(T_Sort_Case{"Empty", {}, {}},
                                           T_Sort_Case{"NewestFirst", {9, 7, 3, -2}, {-2, 3, 7, 9}},
                                           T_Sort_Case{"OldestFirst", {-2, 3, 7, 9}, {-2, 3, 7, 9}},
                                           T_Sort_Case{"Mixed", {7, -2, 9, 3}, {-2, 3, 7, 9}},
                                           T_Sort_Case{"Twice", {7, 3, 7}, {3, 7, 7}}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_P(Ids_Not_In_Test, TheIdsTheKnownSetLacks) {
    EXPECT_EQ(Ids_Not_In(GetParam().Ids, GetParam().Known), GetParam().Not_Known);
}

// In Interleaved, 1 and 6 are known, which leaves -5, 4 and 9. An unknown id listed twice is
// returned twice.
INSTANTIATE_TEST_SUITE_P(
    Sets, Ids_Not_In_Test,
    ::testing::Values(T_Difference_Case{"NothingKnown", {1, 2}, {}, {1, 2}},
                      T_Difference_Case{"AllKnown", {1, 2}, {0, 1, 2, 3}, {}},
                      T_Difference_Case{"Interleaved", {-5, 1, 4, 6, 9}, {1, 2, 6, 10}, {-5, 4, 9}},
                      T_Difference_Case{"PastTheLastKnown", {3, 8, 9}, {3}, {8, 9}},
                      T_Difference_Case{"TwiceListed", {2, 2, 5}, {5}, {2, 2}}),
    [](const auto& test) { return std::string(test.param.Name); });
