#pragma once

#include <stdexcept>
#include <string>

namespace velkor {

// A failure that carries the message the user sees (in UTF-8).
class VelkorError final : public std::runtime_error {
public:
    explicit VelkorError(const std::string& message) : std::runtime_error(message) {}
};

// The text shown for a failure without a message of its own.
inline constexpr const char* kUnknownError = "Unknown ERROR";

} // namespace velkor
