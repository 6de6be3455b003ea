/*
 * Makes this object the pointer target when it is mouse-enabled and the point lies on its content;
 * otherwise there is no target.
 */
#include "platform/display/InteractiveObject.h"

#include "platform/display/ContextMenu.h"

namespace platform {

InteractiveObject* InteractiveObject::mouseTarget(double x, double y) {
    return mMouseEnabled && hitTestContent(x, y) ? this : nullptr;
}

}  // namespace platform
