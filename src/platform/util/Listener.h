#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/util/Error.h"
#include "platform/util/LifetimeTracked.h"

namespace platform {

namespace listener_detail {

// Hands a dispatcher argument to a parameter. A parameter that is a reference to a class derived
// from the argument's class receives the argument down-cast (a touch listener taking a TouchEvent&
// registered for events passed as Event&); a mismatch is the runtime's type coercion failure.
template <class Param, class Arg>
decltype(auto) adapt(Arg&& arg) {
    using ParamValue = std::remove_cvref_t<Param>;
    using ArgValue = std::remove_cvref_t<Arg>;
    if constexpr (std::is_convertible_v<Arg&&, Param>) {
        return std::forward<Arg>(arg);
    } else {
        static_assert(std::is_reference_v<Param> && std::is_base_of_v<ArgValue, ParamValue>,
                      "listener parameter cannot take the dispatched argument");
        auto* cast = dynamic_cast<std::remove_reference_t<Param>*>(&arg);
        if (!cast) throw TypeError("Type Coercion failed: cannot convert the event to the listener's type");
        return static_cast<Param>(*cast);
    }
}

template <class Params, std::size_t... I, class Call, class Tuple>
void callWithParams(Call&& call, Tuple&& args, std::index_sequence<I...>) {
    call(adapt<std::tuple_element_t<I, Params>>(std::get<I>(std::forward<Tuple>(args)))...);
}

template <class F, class Tuple, std::size_t... I>
constexpr bool invocableWithFirst(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// The largest k <= N for which F can be called with the first k arguments.
template <class F, class Tuple, std::size_t K = std::tuple_size_v<Tuple>>
constexpr std::size_t declaredParameterCount() {
    if constexpr (invocableWithFirst<F, Tuple>(std::make_index_sequence<K>{})) {
        return K;
    } else {
        static_assert(K > 0, "listener cannot be called with any prefix of the dispatched arguments");
        return declaredParameterCount<F, Tuple, K - 1>();
    }
}

inline std::uint64_t nextSerial() noexcept {
    static std::atomic<std::uint64_t> serial{1};
    return serial++;
}

}  // namespace listener_detail

// A callback with identity, as the runtime's listeners have: two listeners made from the same member
// function of the same object compare equal; a listener made from a free callable equals only its
// own copies. A listener declares how many of the dispatched arguments it takes (0 to all) and is
// called with that many. One made from an object's member function (or bound to an owner) is never
// called after that object has been destroyed.
template <class... Args>
class Listener {
public:
    Listener() = default;

    template <class T, class R, class... P>
    static Listener member(T* object, R (T::*method)(P...)) {
        return makeMember<T, R (T::*)(P...), P...>(object, method);
    }

    template <class T, class R, class... P>
    static Listener member(T* object, R (T::*method)(P...) const) {
        return makeMember<T, R (T::*)(P...) const, P...>(object, method);
    }

    // A free callable; each call of `of` makes a new identity, so keep the listener to remove it.
    template <class F>
    static Listener of(F function) {
        Listener listener;
        listener.bindCallable(std::move(function));
        listener.mKey.serial = listener_detail::nextSerial();
        return listener;
    }

    // A free callable that is skipped once `owner` is destroyed.
    template <class F>
    static Listener of(const LifetimeTracked& owner, F function) {
        Listener listener = of(std::move(function));
        listener.mLifetime = owner.lifetimeToken();
        listener.mTracksLifetime = true;
        return listener;
    }

    // Member listeners are equal only for the same living object: a destroyed object's listener
    // never stands for one of a new object that happens to occupy the same address.
    bool operator==(const Listener& other) const noexcept {
        return mKey == other.mKey && !mLifetime.owner_before(other.mLifetime) &&
               !other.mLifetime.owner_before(mLifetime);
    }
    explicit operator bool() const noexcept { return mMemberCall || mCall; }

    // False once the object the listener calls into has been destroyed.
    bool isAlive() const noexcept {
        return static_cast<bool>(*this) && (!mTracksLifetime || !mLifetime.expired());
    }
    int parameterCount() const noexcept { return mParameterCount; }

    void operator()(Args... args) const {
        if (!isAlive()) return;
        if (mMemberCall) {
            mMemberCall(*this, std::forward<Args>(args)...);
        } else {
            mCall(std::forward<Args>(args)...);
        }
    }

private:
    using ArgTuple = std::tuple<Args...>;

    struct Key {
        const void* object = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> method{};
        const std::type_info* methodType = nullptr;
        std::uint64_t serial = 0;

        bool operator==(const Key& other) const noexcept {
            if (serial != other.serial || object != other.object || method != other.method) return false;
            if (methodType == other.methodType) return true;
            return methodType && other.methodType && *methodType == *other.methodType;
        }
    };

    template <class T, class Method, class... P>
    static Listener makeMember(T* object, Method method) {
        static_assert(std::is_base_of_v<LifetimeTracked, T>, "member listeners need a LifetimeTracked object");
        static_assert(sizeof(Method) <= sizeof(Key::method));
        static_assert(sizeof...(P) <= sizeof...(Args), "listener declares more parameters than are dispatched");
        Listener listener;
        listener.mMemberCall = &callMember<T, Method, P...>;
        listener.mParameterCount = static_cast<int>(sizeof...(P));
        listener.mObject = object;
        listener.mKey.object = static_cast<const void*>(object);
        std::memcpy(listener.mKey.method.data(), &method, sizeof(Method));
        listener.mKey.methodType = &typeid(Method);
        listener.mLifetime = object->lifetimeToken();
        listener.mTracksLifetime = true;
        return listener;
    }

    // Member listeners keep the object and method in the listener itself (no std::function), so
    // copying one into a listener list never allocates.
    template <class T, class Method, class... P>
    static void callMember(const Listener& listener, Args... args) {
        Method method;
        std::memcpy(&method, listener.mKey.method.data(), sizeof(Method));
        T* object = static_cast<T*>(listener.mObject);
        listener_detail::callWithParams<std::tuple<P...>>(
            [&](auto&&... picked) { (object->*method)(std::forward<decltype(picked)>(picked)...); },
            std::forward_as_tuple(std::forward<Args>(args)...), std::make_index_sequence<sizeof...(P)>{});
    }

    template <class F>
    void bindCallable(F function) {
        constexpr std::size_t count = listener_detail::declaredParameterCount<F, ArgTuple>();
        mParameterCount = static_cast<int>(count);
        mCall = [function = std::move(function)](Args... args) mutable {
            std::apply([&](auto&&... all) { callFirst<count>(function, std::forward<decltype(all)>(all)...); },
                       std::forward_as_tuple(std::forward<Args>(args)...));
        };
    }

    template <std::size_t Count, class F, class... A>
    static void callFirst(F& function, A&&... all) {
        auto tuple = std::forward_as_tuple(std::forward<A>(all)...);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            function(std::get<I>(std::move(tuple))...);
        }(std::make_index_sequence<Count>{});
    }

    void (*mMemberCall)(const Listener&, Args...) = nullptr;
    void* mObject = nullptr;
    std::function<void(Args...)> mCall;
    Key mKey;
    std::weak_ptr<const void> mLifetime;
    bool mTracksLifetime = false;
    int mParameterCount = 0;
};

}  // namespace platform
