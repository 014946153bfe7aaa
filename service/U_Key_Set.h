// Sets of ids and keys as sorted vectors: one block for a hundred thousand keys, where a hash set
// would allocate a node each. A list's keys keep their repeats (one per record); a set has none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

// Sorts keys in place, repeats kept. The site lists the newest first, so the keys usually come
// in order already, one way or the other, and then a look at each is enough.
template <class T_Key> void Sort_Keys(std::vector<T_Key>& keys) {
    if (std::is_sorted(keys.begin(), keys.end(), std::greater<>()))
        std::reverse(keys.begin(), keys.end());
    else if (!std::is_sorted(keys.begin(), keys.end()))
        std::sort(keys.begin(), keys.end());
}

// The set of a sorted list's keys: each once.
template <class T_Key> std::vector<T_Key> Key_Set_Of(std::vector<T_Key> sorted) {
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

template <class T_Key> bool Has_Key(const std::vector<T_Key>& sorted, T_Key key) {
    return std::binary_search(sorted.begin(), sorted.end(), key);
}

// The keys of a set that a sorted list holds too (each once), in one pass over both.
template <class T_Key>
std::vector<T_Key> Keys_Listed(const std::vector<T_Key>& set, const std::vector<T_Key>& sorted) {
    std::vector<T_Key> out;
    out.reserve(std::min(set.size(), sorted.size()));
    std::set_intersection(set.begin(), set.end(), sorted.begin(), sorted.end(),
                          std::back_inserter(out));
    return out;
}

// Hands each entry of a sorted list (repeats too) that the set lacks to take, in one pass over
// both.
template <class T_Key, class T_Take>
void For_Each_Not_In(const std::vector<T_Key>& sorted, const std::vector<T_Key>& set, T_Take take) {
    auto known = set.begin();
    for (const T_Key& key : sorted) {
        while (known != set.end() && *known < key)
            ++known;
        if (known == set.end() || *known != key)
            take(key);
    }
}

// How many entries of a sorted list (repeats counted) the set lacks.
template <class T_Key>
std::size_t Count_Not_In(const std::vector<T_Key>& sorted, const std::vector<T_Key>& set) {
    std::size_t count = 0;
    For_Each_Not_In(sorted, set, [&](const T_Key&) { ++count; });
    return count;
}

// The entries of a sorted list (repeats kept) that the set lacks.
template <class T_Key>
std::vector<T_Key> Keys_Not_In(const std::vector<T_Key>& sorted, const std::vector<T_Key>& set) {
    std::vector<T_Key> out;
    For_Each_Not_In(sorted, set, [&](const T_Key& key) { out.push_back(key); });
    return out;
}
