#pragma once

#include "core/Errors.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velkor {

// Objects refer to reference records and zones by their position in a list, and a damaged or outdated
// file can hold any position. The old program stopped such a lookup with its toolkit's list index
// failure; these helpers give the same message in Russian instead of reading outside the list.

inline VelkorError listIndexError(long long index) {
    return VelkorError("Индекс списка вне допустимого диапазона (" + std::to_string(index) + ")");
}

// The record at `index`, or VelkorError with the list index message when the list has none there.
template <typename T> const T& listItem(const std::vector<T>& list, long long index) {
    if (index < 0 || static_cast<unsigned long long>(index) >= list.size())
        throw listIndexError(index);
    return list[static_cast<std::size_t>(index)];
}

template <typename T> T& listItem(std::vector<T>& list, long long index) {
    if (index < 0 || static_cast<unsigned long long>(index) >= list.size())
        throw listIndexError(index);
    return list[static_cast<std::size_t>(index)];
}

} // namespace velkor
