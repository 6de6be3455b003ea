#pragma once

#include <cstdint>
#include <string>

#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/util/NativeEventDispatcher.h"

typedef struct _cairo cairo_t;  // as cairo.h declares it; only the renderer needs the whole header

namespace platform {

class DisplayObjectContainer;
class InteractiveObject;
class Stage;

// A node of the native display list, the runtime's own display layer above the GPU view (the
// engine's overlay and fatal-error screen, the launch picture, the log field, the console, the
// profiler). Position and scale place it in its parent; alpha and visibility apply to it and
// everything below it. Drawn with Cairo by DisplayListRenderer. Parents own their children
// (std::shared_ptr); the parent pointer is a back-pointer cleared on removal.
//
// Events: an object raises "addedToStage" when it (or an ancestor) is added under the stage and
// "removedFromStage" just before it leaves it; every object with an "enterFrame" listener hears
// "enterFrame" once per frame, on the stage or not. Bubbling events pass from an object to its
// parents. Main thread only.
class DisplayObject : public NativeEventDispatcher {
public:
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";

    ~DisplayObject() override;

    double x() const noexcept { return mX; }
    double y() const noexcept { return mY; }
    double scaleX() const noexcept { return mScaleX; }
    double scaleY() const noexcept { return mScaleY; }
    double alpha() const noexcept { return mAlpha; }
    bool visible() const noexcept { return mVisible; }
    const std::string& name() const noexcept { return mName; }
    void setX(double value) noexcept;
    void setY(double value) noexcept;
    void setScaleX(double value) noexcept;
    void setScaleY(double value) noexcept;
    void setAlpha(double value) noexcept;
    void setVisible(bool value) noexcept;
    void setName(std::string name) { mName = std::move(name); }

    // The size of the object's content as its parent sees it (content bounds times scale).
    virtual double width() const;
    virtual double height() const;
    // Scales the object so that its width (height) becomes the value; nothing for empty content.
    virtual void setWidth(double value);
    virtual void setHeight(double value);

    // Bounds of what the object draws, in its own coordinates (empty rectangle when nothing).
    virtual Rectangle contentBounds() const = 0;
    // Position and scale as a matrix from the object's coordinates into its parent's.
    Matrix transformationMatrix() const noexcept;

    DisplayObjectContainer* parent() const noexcept { return mParent; }
    // The native stage the object is on (through its parents), null when it is on none.
    Stage* stage() const noexcept;

    // A point of the stage in the object's coordinates, and back (through every parent's position
    // and scale; the topmost ancestor counts as the stage).
    Point globalToLocal(const Point& point) const noexcept;
    Point localToGlobal(const Point& point) const noexcept;
    // The pointer's last position on the stage in the object's coordinates (0, 0 off the stage).
    double mouseX() const noexcept;
    double mouseY() const noexcept;

    // Whether the point (in the object's coordinates) lies on what the object draws.
    virtual bool hitTestContent(double x, double y) const;
    // The object that takes a mouse event at the point (in the object's coordinates): this or a
    // descendant, or null where nothing interactive and mouse-enabled lies under the point.
    virtual InteractiveObject* mouseTarget(double /*x*/, double /*y*/) { return nullptr; }

    // Draws the object's own content in its coordinates (children are the renderer's business).
    virtual void drawContent(cairo_t* cairo) const = 0;
    // Whether drawing the object's own content may give a different picture with nothing in the
    // display list changed (a bitmap's pixels can change without the list knowing).
    virtual bool drawsExternalContent() const noexcept { return false; }

    // A counter that changes whenever anything that the display list draws changes.
    static std::uint64_t revision() noexcept;
    // Called by everything that changes what the display list draws.
    static void invalidate() noexcept;

    // Raises "enterFrame" on every object that listens for it, other than stages (each stage raises
    // its own), in the order they started listening. Objects that start listening meanwhile wait
    // for the next frame; an error escaping a listener is traced and the others still hear it.
    static void dispatchEnterFrameToListeners();

protected:
    DisplayObject() = default;

    NativeEventDispatcher* bubbleParent() const noexcept override;
    void listenedTypeChanged(const std::string& type, bool listened) override;

private:
    friend class DisplayObjectContainer;

    template <class T>
    void change(T& field, T value) noexcept {
        if (field == value) return;
        field = value;
        invalidate();
    }

    DisplayObjectContainer* mParent = nullptr;
    bool mHearsEnterFrame = false;
    std::string mName;
    double mX = 0.0;
    double mY = 0.0;
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    double mAlpha = 1.0;
    bool mVisible = true;
};

}  // namespace platform
