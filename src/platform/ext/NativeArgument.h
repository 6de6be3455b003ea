#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// One argument of a call from the game to a native function: a UTF-8 string or an unsigned 32-bit
// integer. A string argument refers to the caller's text, which lives for the call; a native
// function that keeps it copies it. Natives read arguments through NativeExtensions' readers.
class NativeArgument {
public:
    NativeArgument(std::string_view text) noexcept : mValue(text) {}
    NativeArgument(const std::string& text) noexcept : mValue(std::string_view(text)) {}
    NativeArgument(const char* text) noexcept : mValue(std::string_view(text)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool> && sizeof(T) <= sizeof(std::uint32_t))
    NativeArgument(T number) noexcept : mValue(static_cast<std::uint32_t>(number)) {}

    const std::string_view* string() const noexcept { return std::get_if<std::string_view>(&mValue); }
    const std::uint32_t* uint32() const noexcept { return std::get_if<std::uint32_t>(&mValue); }

private:
    std::variant<std::string_view, std::uint32_t> mValue;
};

}  // namespace platform
