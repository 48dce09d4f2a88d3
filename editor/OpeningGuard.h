#pragma once

#include <string>
#include <string_view>

namespace velkor {

// The message of a window that refuses to open after a failed load: Ошибка открытия формы "caption" !
inline std::string openingGuardMessage(std::string_view caption) {
    return "Ошибка открытия формы \"" + std::string(caption) + "\" !";
}

} // namespace velkor
