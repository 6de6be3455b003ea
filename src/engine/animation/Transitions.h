#pragma once

#include <functional>
#include <string_view>

namespace vovuvuzo {

// An easing function: takes the linear ratio of a tween's cycle (0 to 1) and answers the eased
// progress.
using TransitionFunction = std::function<double(double)>;

// The registry of easing functions by name, filled with the 17 named below on first use.
class Transitions {
public:
    Transitions() = delete;

    static constexpr std::string_view LINEAR = "linear";
    static constexpr std::string_view EASE_IN = "easeIn";
    static constexpr std::string_view EASE_OUT = "easeOut";
    static constexpr std::string_view EASE_IN_OUT = "easeInOut";
    static constexpr std::string_view EASE_OUT_IN = "easeOutIn";
    static constexpr std::string_view EASE_IN_BACK = "easeInBack";
    static constexpr std::string_view EASE_OUT_BACK = "easeOutBack";
    static constexpr std::string_view EASE_IN_OUT_BACK = "easeInOutBack";
    static constexpr std::string_view EASE_OUT_IN_BACK = "easeOutInBack";
    static constexpr std::string_view EASE_IN_ELASTIC = "easeInElastic";
    static constexpr std::string_view EASE_OUT_ELASTIC = "easeOutElastic";
    static constexpr std::string_view EASE_IN_OUT_ELASTIC = "easeInOutElastic";
    static constexpr std::string_view EASE_OUT_IN_ELASTIC = "easeOutInElastic";
    static constexpr std::string_view EASE_IN_BOUNCE = "easeInBounce";
    static constexpr std::string_view EASE_OUT_BOUNCE = "easeOutBounce";
    static constexpr std::string_view EASE_IN_OUT_BOUNCE = "easeInOutBounce";
    static constexpr std::string_view EASE_OUT_IN_BOUNCE = "easeOutInBounce";

    // The function registered under the name; an empty function when there is none.
    static TransitionFunction getTransition(std::string_view name);
    // Registers the function under the name, replacing an earlier one (a default one too).
    static void registerTransition(std::string_view name, TransitionFunction function);

private:
    // Fills the empty registry with the 17 functions above, in that order.
    static void registerDefaults();

protected:
    static double linear(double ratio) noexcept;
    static double easeIn(double ratio) noexcept;
    static double easeOut(double ratio) noexcept;
    static double easeInOut(double ratio) noexcept;
    static double easeOutIn(double ratio) noexcept;
    static double easeInBack(double ratio) noexcept;
    static double easeOutBack(double ratio) noexcept;
    static double easeInOutBack(double ratio) noexcept;
    static double easeOutInBack(double ratio) noexcept;
    static double easeInElastic(double ratio) noexcept;
    static double easeOutElastic(double ratio) noexcept;
    static double easeInOutElastic(double ratio) noexcept;
    static double easeOutInElastic(double ratio) noexcept;
    static double easeInBounce(double ratio) noexcept;
    static double easeOutBounce(double ratio) noexcept;
    static double easeInOutBounce(double ratio) noexcept;
    static double easeOutInBounce(double ratio) noexcept;
    // The first function over the first half of the ratio and the second over the second half,
    // each squeezed into half of the progress.
    static double easeCombined(double (*first)(double) noexcept, double (*second)(double) noexcept,
                               double ratio) noexcept;
};

}  // namespace vovuvuzo
