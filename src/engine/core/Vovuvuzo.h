#pragma once

#include <cstdint>
#include <memory>

#include "engine/events/EventDispatcher.h"
#include "platform/geom/Rectangle.h"

namespace platform {
class Context3D;
}  // namespace platform

namespace vovuvuzo {

class Stage;

// The engine object: it owns the stage at the top of the display tree, covers a viewport of the
// native stage and draws through a GPU context. One engine at a time is current; code reached from
// a frame finds the stage, the context and the content scale factor through `current()`.
//
// This class holds what the display tree reads from the engine: the stage, the viewport and the
// back-buffer size derived from it, and the GPU context, which stays null until the engine
// obtains one.
class Vovuvuzo : public EventDispatcher {
public:
    // Makes a stage of the viewport's size (truncated to whole points) with the given colour.
    explicit Vovuvuzo(const platform::Rectangle& viewPort, std::uint32_t stageColor = 0);
    // An engine that is current stops being current.
    ~Vovuvuzo() override;

    // The current engine, null when there is none.
    static Vovuvuzo* current() noexcept;
    void makeCurrent() noexcept;

    const std::shared_ptr<Stage>& stage() const noexcept { return mStage; }
    // The GPU context, null while the engine has none.
    platform::Context3D* context() const noexcept { return mContext.get(); }
    const platform::Rectangle& viewPort() const noexcept { return mViewPort; }

    // The back buffer covers the viewport; its size in points and its pixels per point.
    int backBufferWidth() const noexcept;
    int backBufferHeight() const noexcept;
    int backBufferPixelsPerPoint() const noexcept;
    // Back-buffer pixels per stage point.
    double contentScaleFactor() const noexcept;

private:
    std::shared_ptr<Stage> mStage;
    std::shared_ptr<platform::Context3D> mContext;
    platform::Rectangle mViewPort;
    double mNativeStageContentScaleFactor = 1.0;
};

}  // namespace vovuvuzo
