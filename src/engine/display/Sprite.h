#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "platform/geom/Rectangle.h"

namespace vovuvuzo {

class QuadBatch;

// The plain concrete container. On request it compiles its whole subtree into quad batches
// (flattening) and from then on draws only those, one draw call each, until it is flattened again
// or unflattened. An optional clip rectangle in local coordinates limits what is drawn, what is
// hit and the reported bounds.
class Sprite : public DisplayObjectContainer {
public:
    Sprite() = default;
    ~Sprite() override;

    // Requests a compile at the next render and broadcasts "flatten" to the subtree, so that its
    // objects can bring themselves up to date first. With ignoreChildOrder the compiled batches may
    // be merged regardless of child order.
    void flatten(bool ignoreChildOrder = false);
    // Disposes the compiled batches; the children are drawn again.
    void unflatten();
    // True when compiled batches exist or a compile is requested.
    bool isFlattened() const noexcept;

    // The sprite's own rectangle (changing it changes the clipping), or null.
    platform::Rectangle* clipRect() noexcept { return mClipRect ? &*mClipRect : nullptr; }
    const platform::Rectangle* clipRect() const noexcept { return mClipRect ? &*mClipRect : nullptr; }
    // Copies the rectangle (null removes clipping); the caller's object is not kept.
    void setClipRect(const platform::Rectangle* value);
    // The bounds of the clip rectangle in the target space; null without a clip rectangle.
    const platform::Rectangle* getClipRect(const DisplayObject* targetSpace, platform::Rectangle& result) const;
    std::optional<platform::Rectangle> getClipRect(const DisplayObject* targetSpace) const;

    // The container's bounds cut to the clip rectangle.
    platform::Rectangle& getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const override;
    // A point outside the clip rectangle (right and bottom edges included) hits nothing.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    void render(RenderSupport& support, double parentAlpha) override;
    // Disposes the compiled batches, then the children and the sprite.
    void dispose() override;

    std::string_view className() const noexcept override { return "Sprite"; }

private:
    void disposeFlattenedContents();
    void renderFlattened(RenderSupport& support, double parentAlpha);
    void compileFlattenedContents(RenderSupport& support, std::vector<std::shared_ptr<QuadBatch>>& batches);

    std::optional<std::vector<std::shared_ptr<QuadBatch>>> mFlattenedContents;
    bool mFlattenRequested = false;
    bool mFlattenOptimized = false;
    std::optional<platform::Rectangle> mClipRect;
};

}  // namespace vovuvuzo
