#pragma once

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vovuvuzo {

namespace execute_detail {

// The parameter list a callable declares, read from its type: plain functions, function pointers,
// and classes with exactly one non-template call operator (lambdas, mutable lambdas,
// std::function).
template <class Signature>
struct Parameters;

template <class R, class... P>
struct Parameters<R(P...)> {
    using Types = std::tuple<P...>;
};
template <class R, class... P>
struct Parameters<R(P...) noexcept> : Parameters<R(P...)> {};
template <class R, class... P>
struct Parameters<R (*)(P...)> : Parameters<R(P...)> {};
template <class R, class... P>
struct Parameters<R (*)(P...) noexcept> : Parameters<R(P...)> {};
template <class R, class C, class... P>
struct Parameters<R (C::*)(P...)> : Parameters<R(P...)> {};
template <class R, class C, class... P>
struct Parameters<R (C::*)(P...) const> : Parameters<R(P...)> {};
template <class R, class C, class... P>
struct Parameters<R (C::*)(P...) noexcept> : Parameters<R(P...)> {};
template <class R, class C, class... P>
struct Parameters<R (C::*)(P...) const noexcept> : Parameters<R(P...)> {};

template <class F>
concept HasSingleCallOperator = requires { &F::operator(); };

template <class F>
struct CallableParameters : Parameters<F> {};
template <HasSingleCallOperator F>
struct CallableParameters<F> : Parameters<decltype(&F::operator())> {};

template <class F>
concept DeclaresParameters = requires { typename CallableParameters<F>::Types; };

template <class T>
struct IsStdFunction : std::false_type {};
template <class Signature>
struct IsStdFunction<std::function<Signature>> : std::true_type {};

// Null function pointers, empty std::function objects and nullptr itself do nothing.
template <class F>
bool isNull([[maybe_unused]] const F& callback) noexcept {
    if constexpr (std::is_same_v<F, std::nullptr_t>) {
        return true;
    } else if constexpr (std::is_pointer_v<F> || IsStdFunction<F>::value) {
        return !callback;
    } else {
        return false;
    }
}

// Argument I of the call: the caller's argument when there is one, else a default-constructed
// value of the parameter's type (the C++ form of null).
template <std::size_t I, class Params, class Args>
decltype(auto) argumentAt([[maybe_unused]] Args& args) {
    if constexpr (I < std::tuple_size_v<Args>) {
        return std::get<I>(std::move(args));
    } else {
        return std::remove_cvref_t<std::tuple_element_t<I, Params>>{};
    }
}

template <class Params, class F, class Args, std::size_t... I>
void callWith(F& callback, Args& args, std::index_sequence<I...>) {
    std::invoke(callback, argumentAt<I, Params>(args)...);
}

}  // namespace execute_detail

// Calls `callback` with exactly as many arguments as it declares: missing ones are filled with
// default-constructed values of the parameter types, extra ones are not passed. The result is
// discarded. A null callback (nullptr, a null function pointer, an empty std::function) does
// nothing. The parameter count is read from the callable's type, so the callable must have one
// signature (no generic lambdas or overloaded call operators).
template <class Callback, class... Args>
void execute(Callback&& callback, Args&&... args) {
    using F = std::decay_t<Callback>;
    if constexpr (!std::is_same_v<F, std::nullptr_t>) {
        static_assert(execute_detail::DeclaresParameters<F>,
                      "execute needs a callable with one fixed parameter list");
        if (execute_detail::isNull<F>(callback)) return;
        using Params = typename execute_detail::CallableParameters<F>::Types;
        auto forwarded = std::forward_as_tuple(std::forward<Args>(args)...);
        execute_detail::callWith<Params>(callback, forwarded, std::make_index_sequence<std::tuple_size_v<Params>>{});
    }
}

}  // namespace vovuvuzo
