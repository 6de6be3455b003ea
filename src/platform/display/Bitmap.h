#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"
#include "platform/media/BitmapData.h"

namespace platform {

// A display object that shows a BitmapData at its pixel size (scaled by the object's scale);
// with smoothing a scaled bitmap is filtered bilinearly, else by nearest pixel. Nothing shows
// without bitmap data or once it is disposed.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr, bool smoothing = false);

    const std::shared_ptr<BitmapData>& bitmapData() const noexcept { return mBitmapData; }
    void setBitmapData(std::shared_ptr<BitmapData> bitmapData);
    bool smoothing() const noexcept { return mSmoothing; }
    void setSmoothing(bool smoothing) noexcept;

    Rectangle contentBounds() const override;
    void drawContent(cairo_t* cairo) const override;
    bool drawsExternalContent() const noexcept override { return static_cast<bool>(mBitmapData); }

private:
    bool hasPixels() const noexcept { return mBitmapData && !mBitmapData->isDisposed(); }

    std::shared_ptr<BitmapData> mBitmapData;
    bool mSmoothing;
};

}  // namespace platform
