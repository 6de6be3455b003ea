#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/display/Quad.h"
#include "platform/geom/Point.h"

namespace platform {
class Bitmap;
}  // namespace platform

namespace vovuvuzo {

class Texture;

// A quad that shows a texture. Its vertex data holds the rectangle of the texture's frame size with
// texture coordinates 0..1; what is drawn is a cached copy that the texture has adjusted (positions
// moved by a trim frame, coordinates mapped into the texture's region of its base), rebuilt after
// each change. The image does not own its texture.
//
// A container does not call render for an image of exactly this class without a blend mode, mask
// or filter of its own: it hands it to RenderSupport::batchImageFromTop, and QuadBatch writes its
// vertices (see QuadBatch.h for where).
class Image : public Quad {
public:
    // Raises platform::ArgumentError "Texture cannot be null".
    explicit Image(std::shared_ptr<Texture> texture);

    static std::shared_ptr<Image> fromBitmap(const platform::Bitmap& bitmap, bool generateMipMaps = true,
                                             double scale = 1.0);

    // Sizes the quad to the texture's frame, or to the texture when it has none.
    void readjustSize();
    void setTexCoords(int vertexID, const platform::Point& coords);
    void setTexCoordsTo(int vertexID, double u, double v);
    platform::Point& getTexCoords(int vertexID, platform::Point& result) const;
    platform::Point getTexCoords(int vertexID) const;

    const std::shared_ptr<Texture>& texture() const noexcept { return mTexture; }
    // Takes over the texture's alpha mode; the size stays (see readjustSize). Raises
    // platform::ArgumentError "Texture cannot be null".
    void setTexture(std::shared_ptr<Texture> value);
    const std::string& smoothing() const noexcept { return *mSmoothing; }
    // Raises platform::ArgumentError "Invalid smoothing mode: <value>" for an unknown name.
    void setSmoothing(std::string_view value);

    // The texture-adjusted copy of the vertices, rebuilt first when the vertices changed. Defined
    // here so that a caller that knows the object is an Image reads it without a call.
    const VertexData& drawnVertexData() const override {
        if (mVertexDataCacheInvalid) rebuildVertexDataCache();
        return mVertexDataCache;
    }
    void render(RenderSupport& support, double parentAlpha) override;

    std::string_view className() const noexcept override { return "Image"; }

protected:
    void onVertexDataChanged() override;

private:
    Image(std::shared_ptr<Texture> texture, double width, double height);
    void rebuildVertexDataCache() const;

    std::shared_ptr<Texture> mTexture;
    const std::string* mSmoothing;
    mutable VertexData mVertexDataCache;
    mutable bool mVertexDataCacheInvalid = true;
};

}  // namespace vovuvuzo
