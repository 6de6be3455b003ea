#pragma once

#include <memory>
#include <optional>

#include "engine/textures/Texture.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

namespace vovuvuzo {

// A rectangular region of another texture (its parent), without copying pixels; the region may
// hold the picture turned by a quarter turn, and a trim frame may place the stored pixels inside
// a larger logical picture. Drawing properties come from the root concrete texture; texture
// coordinates are mapped through every sub-texture of the chain. Immutable once made.
class SubTexture : public Texture {
public:
    // The region is in the parent's points (the whole parent without one); the frame in points
    // relative to this texture's top left. Raises platform::ArgumentError "Texture cannot be null"
    // for a null parent. A frame that does not enclose the texture is traced as unsupported.
    SubTexture(std::shared_ptr<Texture> parent, const platform::Rectangle* region = nullptr, bool ownsParent = false,
               const platform::Rectangle* frame = nullptr, bool rotated = false);

    const std::shared_ptr<Texture>& parent() const noexcept { return mParent; }
    bool ownsParent() const noexcept { return mOwnsParent; }
    bool rotated() const noexcept { return mRotated; }
    const platform::Rectangle& region() const noexcept { return mRegion; }
    // Maps this texture's coordinates (0..1 across the displayed picture) to the parent's.
    const platform::Matrix& transformationMatrix() const noexcept { return mTransformationMatrix; }
    // The region in the parent's texture coordinates, with non-negative width and height.
    platform::Rectangle clipping() const;

    // Checks the range, and that a texture with a frame is used on exactly one quad (platform::
    // ArgumentError "Textures with a frame can only be used on quads"), before changing anything.
    void adjustVertexData(VertexData& vertexData, int vertexID, int count) override;
    // platform::RangeError when the pairs reach past the array; nothing is changed then.
    void adjustTexCoords(std::span<double> texCoords, int startIndex = 0, int stride = 0, int count = -1) override;

    // Disposes the parent when it owns it.
    void dispose() override;
    const platform::Rectangle* frame() const noexcept override { return mFrame ? &*mFrame : nullptr; }
    bool repeat() const noexcept override;
    double width() const noexcept override { return mWidth; }
    double height() const noexcept override { return mHeight; }
    double nativeWidth() const noexcept override { return mWidth * scale(); }
    double nativeHeight() const noexcept override { return mHeight * scale(); }
    double scale() const noexcept override { return mParent->scale(); }
    const std::shared_ptr<platform::TextureBase>& base() const noexcept override;
    ConcreteTexture* root() const noexcept override { return mRoot; }
    const std::string& format() const noexcept override { return mParent->format(); }
    bool mipMapping() const noexcept override { return mParent->mipMapping(); }
    bool premultipliedAlpha() const noexcept override { return mParent->premultipliedAlpha(); }

private:
    // The matrix from this texture's coordinates to the root's.
    platform::Matrix& rootMatrix(platform::Matrix& result) const noexcept;

    std::shared_ptr<Texture> mParent;
    // The root of the chain, which the parent keeps alive; the chain never changes.
    ConcreteTexture* mRoot;
    bool mOwnsParent;
    platform::Rectangle mRegion;
    std::optional<platform::Rectangle> mFrame;
    bool mRotated;
    double mWidth;
    double mHeight;
    platform::Matrix mTransformationMatrix;
};

}  // namespace vovuvuzo
