#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace diagnostics {

// A developer function of the log console's function panel: a callable that declares 0 to 3
// text parameters. A parameter whose input field was never edited arrives as std::nullopt.
class ConsoleFunction {
public:
    using Argument = std::optional<std::string>;

    ConsoleFunction() = default;

    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, ConsoleFunction>)
    ConsoleFunction(F function) : mLength(declaredLength<F>()) {
        mCall = [function = std::move(function)](const std::vector<Argument>& arguments) mutable {
            call(function, arguments, std::make_index_sequence<declaredLength<F>()>{});
        };
    }

    // The number of parameters the function declares.
    int length() const noexcept { return mLength; }
    explicit operator bool() const noexcept { return static_cast<bool>(mCall); }
    // Calls the function with the first length() arguments (absent ones as std::nullopt).
    void operator()(const std::vector<Argument>& arguments) const {
        if (mCall) mCall(arguments);
    }

private:
    template <class F>
    static constexpr int declaredLength() {
        if constexpr (std::is_invocable_v<F&>) {
            return 0;
        } else if constexpr (std::is_invocable_v<F&, Argument>) {
            return 1;
        } else if constexpr (std::is_invocable_v<F&, Argument, Argument>) {
            return 2;
        } else {
            static_assert(std::is_invocable_v<F&, Argument, Argument, Argument>,
                          "a console function takes 0 to 3 optional text parameters");
            return 3;
        }
    }

    template <class F, std::size_t... I>
    static void call(F& function, const std::vector<Argument>& arguments, std::index_sequence<I...>) {
        function((I < arguments.size() ? arguments[I] : Argument())...);
    }

    int mLength = 0;
    std::function<void(const std::vector<Argument>&)> mCall;
};

}  // namespace diagnostics
