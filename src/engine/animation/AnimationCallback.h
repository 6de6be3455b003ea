#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/utils/Execute.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

namespace animation_callback_detail {

template <std::size_t>
using ValueSlot = platform::Value;

template <class Parameters>
struct TakesValues : std::false_type {};
template <class... P>
struct TakesValues<std::tuple<P...>>
    : std::bool_constant<(std::is_constructible_v<P, const platform::Value&> && ...)> {};

}  // namespace animation_callback_detail

// A function, function pointer or class with one call operator, whose parameters (none, or any
// number) all take a platform::Value.
template <class F>
concept ValueCallable = (std::is_function_v<std::remove_pointer_t<F>> || execute_detail::HasSingleCallOperator<F>) &&
                        animation_callback_detail::TakesValues<typename execute_detail::CallableParameters<F>::Types>::value;

// The callback of a tween or a delayed call. It is called with the elements of an argument array as
// its arguments: a parameter without an element receives undefined, elements beyond the declared
// parameters are not passed. An empty callback (default, nullptr, a null function pointer or an
// empty std::function) does nothing. Copies share the callable, so copying never allocates, and a
// call keeps the callable and its arguments alive even when the callback replaces itself.
class AnimationCallback {
public:
    AnimationCallback() noexcept = default;
    AnimationCallback(std::nullptr_t) noexcept {}

    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, AnimationCallback> && ValueCallable<std::decay_t<F>>)
    AnimationCallback(F&& function) {
        using Function = std::decay_t<F>;
        if (execute_detail::isNull<Function>(function)) return;
        mInvoker = std::make_shared<const Bound<Function>>(std::forward<F>(function));
    }

    explicit operator bool() const noexcept { return static_cast<bool>(mInvoker); }

    void operator()(const platform::ValueArray& arguments = {}) const {
        if (!mInvoker) return;
        const std::shared_ptr<const Invoker> invoker = mInvoker;
        invoker->invoke(arguments);
    }

private:
    struct Invoker {
        Invoker() = default;
        Invoker(const Invoker&) = delete;
        Invoker& operator=(const Invoker&) = delete;
        virtual ~Invoker() = default;
        virtual void invoke(const platform::ValueArray& arguments) const = 0;
    };

    template <class Function>
    struct Bound final : Invoker {
        using Parameters = typename execute_detail::CallableParameters<Function>::Types;

        explicit Bound(Function bound) : function(std::move(bound)) {}

        void invoke(const platform::ValueArray& arguments) const override {
            call(arguments, std::make_index_sequence<std::tuple_size_v<Parameters>>{});
        }

        template <std::size_t... I>
        void call(const platform::ValueArray& arguments, std::index_sequence<I...>) const {
            // The values are copied first: the callback may reset the array they come from.
            std::tuple<animation_callback_detail::ValueSlot<I>...> values{argumentAt(arguments, I)...};
            std::invoke(function, std::get<I>(values)...);
        }

        static platform::Value argumentAt(const platform::ValueArray& arguments, std::size_t index) {
            return index < arguments.size() ? arguments[index] : platform::Value::undefined();
        }

        mutable Function function;
    };

    std::shared_ptr<const Invoker> mInvoker;
};

}  // namespace vovuvuzo
