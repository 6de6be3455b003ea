#include "toolkit/animation/ZembAnimation.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/display/DisplayObject.h"
#include "platform/app/Trace.h"
#include "toolkit/animation/An.h"
#include "toolkit/utils/TraceText.h"

namespace yolt {

namespace {

std::string nameOf(const vovuvuzo::DisplayObject& object) {
    return object.name().value_or("null");
}

}  // namespace

std::shared_ptr<An> ZembAnimation::show(const std::shared_ptr<vovuvuzo::DisplayObject>& object,
                                        const platform::Point&, int, int) {
    if (sVerbose) platform::trace("[ZembAnimation] " + nameOf(*object) + " show()");
    return renew(object, nullptr);
}

std::shared_ptr<An> ZembAnimation::hide(const std::shared_ptr<vovuvuzo::DisplayObject>& object,
                                        const platform::Point&, int, int, Callback callback) {
    if (sVerbose) platform::trace("[ZembAnimation] " + nameOf(*object) + " hide()");
    return renew(object, std::move(callback));
}

std::shared_ptr<An> ZembAnimation::change(const std::shared_ptr<vovuvuzo::DisplayObject>& object, double x, double y,
                                          const platform::Point&) {
    if (sVerbose) {
        platform::trace("[ZembAnimation] " + nameOf(*object) +
                        tracetext::joined({" change:", tracetext::number(object->x()), tracetext::number(object->y()),
                                           "to", tracetext::number(x), tracetext::number(y)}));
    }
    return renew(object, nullptr);
}

std::shared_ptr<An> ZembAnimation::renew(const std::shared_ptr<vovuvuzo::DisplayObject>& object, Callback callback) {
    dropDeadObjects();
    // The previous controller is finished first: its completion takes the object out of the
    // registry, which the new controller then puts it back into.
    const auto previous = mControllers.find(object.get());
    if (previous != mControllers.end()) {
        const std::shared_ptr<An> finishing = previous->second.controller;
        finishing->stop();
    }
    registerObject(object);
    const auto controller = std::make_shared<An>(object);
    mControllers.insert_or_assign(object.get(), Entry{object, controller});
    controller->onComplete = [registry = weak_from_this(), key = object.get(),
                              self = std::weak_ptr<An>(controller), callback = std::move(callback)] {
        if (const auto alive = registry.lock()) alive->unregister(key, self.lock().get());
        if (callback) callback();
    };
    return controller;
}

void ZembAnimation::registerObject(const std::shared_ptr<vovuvuzo::DisplayObject>& object) {
    if (!isRegistered(*object)) mRegistered.push_back(object);
}

bool ZembAnimation::isRegistered(const vovuvuzo::DisplayObject& object) const noexcept {
    return std::any_of(mRegistered.begin(), mRegistered.end(),
                       [&](const auto& entry) { return entry.lock().get() == &object; });
}

// Only the controller stored for the object clears the entry: an earlier controller whose tween
// escaped its stop (still in its delay) completes later and must not drop its successor.
void ZembAnimation::unregister(const vovuvuzo::DisplayObject* object, const An* controller) {
    const auto entry = mControllers.find(object);
    if (entry == mControllers.end() || entry->second.controller.get() != controller) return;
    mControllers.erase(entry);
    std::erase_if(mRegistered, [&](const auto& registered) { return registered.lock().get() == object; });
}

// An address can be reused once its object is gone, so entries of destroyed objects are dropped
// before any lookup.
void ZembAnimation::dropDeadObjects() {
    std::erase_if(mControllers, [](const auto& entry) { return entry.second.object.expired(); });
    std::erase_if(mRegistered, [](const auto& entry) { return entry.expired(); });
}

}  // namespace yolt
