#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/geom/Point.h"

namespace vovuvuzo {
class DisplayObject;
}  // namespace vovuvuzo

namespace yolt {

class An;

// A registry of the objects handed to it and of each object's latest animation controller. Each
// operation finishes the object's previous controller and returns a new controller over the object
// at its current position, which the caller sets up and starts; when that controller completes,
// the object leaves the registry. The registry holds its objects weakly. The grid, index and total
// arguments are not used. Held by std::shared_ptr (the controllers' callbacks refer to it weakly).
class ZembAnimation : public std::enable_shared_from_this<ZembAnimation> {
public:
    using Callback = std::function<void()>;

    // Whether the operations trace; on unless turned off.
    static bool verbose() noexcept { return sVerbose; }
    static void setVerbose(bool value) noexcept { sVerbose = value; }

    std::shared_ptr<An> show(const std::shared_ptr<vovuvuzo::DisplayObject>& object, const platform::Point& grid,
                             int index, int total);
    // The callback runs when the returned controller completes.
    std::shared_ptr<An> hide(const std::shared_ptr<vovuvuzo::DisplayObject>& object, const platform::Point& grid,
                             int index, int total, Callback callback = nullptr);
    // x and y only appear in the trace.
    std::shared_ptr<An> change(const std::shared_ptr<vovuvuzo::DisplayObject>& object, double x, double y,
                               const platform::Point& grid);

private:
    struct Entry {
        std::weak_ptr<vovuvuzo::DisplayObject> object;
        std::shared_ptr<An> controller;
    };

    std::shared_ptr<An> renew(const std::shared_ptr<vovuvuzo::DisplayObject>& object, Callback callback);
    void registerObject(const std::shared_ptr<vovuvuzo::DisplayObject>& object);
    bool isRegistered(const vovuvuzo::DisplayObject& object) const noexcept;
    void unregister(const vovuvuzo::DisplayObject* object, const An* controller);
    void dropDeadObjects();

    static inline bool sVerbose = true;

    std::vector<std::weak_ptr<vovuvuzo::DisplayObject>> mRegistered;
    std::map<const vovuvuzo::DisplayObject*, Entry> mControllers;
};

}  // namespace yolt
