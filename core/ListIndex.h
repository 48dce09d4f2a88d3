#pragma once

#include "core/Errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The message of a position outside its list (a damaged object file or reference book), with the list
// named ("список зон", "список фитингов", ...).
inline std::string listIndexMessage(std::string_view listName, std::int64_t index) {
    return "Индекс списка вне допустимого диапазона (" + std::to_string(index) +
           "): " + std::string(listName);
}

// The names of the lists in those messages.
inline constexpr const char* kAgentListName = "список ГОТВ";
inline constexpr const char* kModuleListName = "список модулей";
inline constexpr const char* kHoseListName = "список рукавов высокого давления";
inline constexpr const char* kFitingListName = "список фитингов";
inline constexpr const char* kZoneListName = "список зон";

// Throws VelkorError with listIndexMessage. Out of line and cold, so that the checks of the calculations'
// inner loops build no message in their own frames: they stay small enough to inline and need no stack
// guard of their own.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] inline void throwListIndex(std::string_view listName,
                                                                        std::int64_t index) {
    throw VelkorError(listIndexMessage(listName, index));
}

// The element at `index` of `list`; a position outside the list throws VelkorError with
// listIndexMessage. Indexes read from files go through this wherever they are used; nothing is
// allocated unless the index is refused (the calculations call it inside their loops).
template <class T> T& itemAt(std::vector<T>& list, std::int64_t index, std::string_view listName) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size())
        throwListIndex(listName, index);
    return list[static_cast<std::size_t>(index)];
}

template <class T>
const T& itemAt(const std::vector<T>& list, std::int64_t index, std::string_view listName) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size())
        throwListIndex(listName, index);
    return list[static_cast<std::size_t>(index)];
}

} // namespace velkor
