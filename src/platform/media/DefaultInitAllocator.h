#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

// An allocator whose containers leave new elements of a trivial type unset when no value is given
// (resize(n) does not zero them): for buffers that are written in full right after they grow, such
// as the pixels a picture decoder writes, where zero-filling first would only cost time.
template <class T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    DefaultInitAllocator() noexcept = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        std::construct_at(place, std::forward<Args>(args)...);
    }
};

}  // namespace platform
