#include "engine/core/Vovuvuzo.h"

#include "engine/display/Stage.h"
#include "platform/gpu/Context3D.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

Vovuvuzo* sCurrent = nullptr;

}  // namespace

Vovuvuzo::Vovuvuzo(const platform::Rectangle& viewPort, std::uint32_t stageColor)
    : mStage(std::make_shared<Stage>(platform::toInt32(viewPort.width), platform::toInt32(viewPort.height), stageColor)),
      mViewPort(viewPort) {}

Vovuvuzo::~Vovuvuzo() {
    if (sCurrent == this) sCurrent = nullptr;
}

Vovuvuzo* Vovuvuzo::current() noexcept {
    return sCurrent;
}

void Vovuvuzo::makeCurrent() noexcept {
    sCurrent = this;
}

int Vovuvuzo::backBufferWidth() const noexcept {
    return platform::toInt32(mViewPort.width);
}

int Vovuvuzo::backBufferHeight() const noexcept {
    return platform::toInt32(mViewPort.height);
}

int Vovuvuzo::backBufferPixelsPerPoint() const noexcept {
    return platform::toInt32(mNativeStageContentScaleFactor);
}

double Vovuvuzo::contentScaleFactor() const noexcept {
    return mViewPort.width * mNativeStageContentScaleFactor / mStage->stageWidth();
}

}  // namespace vovuvuzo
