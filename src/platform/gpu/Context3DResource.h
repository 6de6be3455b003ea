#pragma once

#include <memory>

namespace platform {

class Context3D;

// What a context shares with every object it made: which context that was, and whether it still
// works. A lost or disposed context clears `alive`, which turns all its objects inert.
struct Context3DLink {
    explicit Context3DLink(const Context3D* owner) noexcept : context(owner) {}
    const Context3D* context;  // identity only; objects never call back through it
    bool alive = true;
};

// Base of every object a Context3D makes (programs, buffers, textures). After dispose(), or once
// its context is lost or disposed, the object is inert: dispose() does nothing and every other
// operation throws Error 3694 "The object was disposed by an earlier call of dispose() on it.".
class Context3DResource {
public:
    Context3DResource(const Context3DResource&) = delete;
    Context3DResource& operator=(const Context3DResource&) = delete;

    void dispose() noexcept;
    // True after dispose() or once the context is gone.
    bool isDisposed() const noexcept { return mDisposed || !mLink->alive; }
    bool belongsTo(const Context3D& context) const noexcept { return mLink->context == &context; }
    // Number of the object within its context (1, 2, ...), for diagnostics and recordings.
    int id() const noexcept { return mId; }

    static constexpr int DISPOSED_ID = 3694;

protected:
    Context3DResource(std::shared_ptr<const Context3DLink> link, int id) noexcept : mLink(std::move(link)), mId(id) {}
    ~Context3DResource() = default;

    void requireUsable() const;
    // Frees what the implementation holds; called once, by dispose() on a working object.
    virtual void release() noexcept = 0;

private:
    std::shared_ptr<const Context3DLink> mLink;
    int mId;
    bool mDisposed = false;
};

}  // namespace platform
