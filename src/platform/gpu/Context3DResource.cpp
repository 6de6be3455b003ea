/*
 * Disposes a context object at most once, and makes every other operation throw error 3694 once
 * the object is inert.
 */
#include "platform/gpu/Context3DResource.h"

#include "platform/util/Error.h"

namespace platform {

void Context3DResource::dispose() noexcept {
    if (isDisposed()) return;
    mDisposed = true;
    release();
}

void Context3DResource::requireUsable() const {
    if (isDisposed()) throw Error("The object was disposed by an earlier call of dispose() on it.", DISPOSED_ID);
}

}  // namespace platform
