/*
 * Builds a textured quad from a shared texture: it sizes the quad to the texture's frame, or to
 * the texture when there is none, and spans texture coordinates 0..1 over the four vertices. Each
 * vertex edit here and in Quad calls onVertexDataChanged, which only marks the texture-adjusted
 * cache stale, and drawnVertexData rebuilds the cache when it is next read. Setters note a scene
 * change before storing a value, and render hands the texture and smoothing name to the render
 * support.
 */
#include "engine/display/Image.h"

#include <utility>

#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/SceneChanges.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

// Throws before any dereference, so the constructor and setTexture reject null with one message.
const std::shared_ptr<Texture>& requireTexture(const std::shared_ptr<Texture>& texture) {
    if (!texture) throw platform::ArgumentError("Texture cannot be null");
    return texture;
}

// With a frame 32 wide over a texture 30 wide this returns 32; with no frame, 30.
double displayedWidth(const Texture& texture) noexcept {
    const platform::Rectangle* const frame = texture.frame();
    return frame ? frame->width : texture.width();
}

double displayedHeight(const Texture& texture) noexcept {
    const platform::Rectangle* const frame = texture.frame();
    return frame ? frame->height : texture.height();
}

}  // namespace

// The texture is copied into the delegate rather than moved, because the size arguments read it
// too and argument order is unspecified.
Image::Image(std::shared_ptr<Texture> texture)
    : Image(texture, displayedWidth(*requireTexture(texture)), displayedHeight(*requireTexture(texture))) {}

// The default smoothing is the interned name, so later comparisons can go by address; the cache
// takes the vertex data's alpha mode.
Image::Image(std::shared_ptr<Texture> texture, double width, double height)
    : Quad(width, height, 0xFFFFFF, texture->premultipliedAlpha()),
      mTexture(std::move(texture)),
      mSmoothing(&TextureSmoothing::intern(TextureSmoothing::BILINEAR)),
      mVertexDataCache(4, mVertexData.premultipliedAlpha()) {
    // Vertex order matches Quad's positions, so these coordinates cover the whole texture until
    // the texture remaps the cached copy.
    mVertexData.setTexCoords(0, 0.0, 0.0);
    mVertexData.setTexCoords(1, 1.0, 0.0);
    mVertexData.setTexCoords(2, 0.0, 1.0);
    mVertexData.setTexCoords(3, 1.0, 1.0);
}

std::shared_ptr<Image> Image::fromBitmap(const platform::Bitmap& bitmap, bool generateMipMaps, double scale) {
    return std::make_shared<Image>(Texture::fromBitmap(bitmap, generateMipMaps, false, scale));
}

// Only positions are rewritten, so texture coordinates and colours stay; a change is always noted,
// even when the size is the same.
void Image::readjustSize() {
    const double width = displayedWidth(*mTexture);
    const double height = displayedHeight(*mTexture);
    mVertexData.setPosition(0, 0.0, 0.0);
    mVertexData.setPosition(1, width, 0.0);
    mVertexData.setPosition(2, 0.0, height);
    mVertexData.setPosition(3, width, height);
    SceneChanges::note();
    onVertexDataChanged();
}

void Image::setTexCoords(int vertexID, const platform::Point& coords) {
    setTexCoordsTo(vertexID, coords.x, coords.y);
}

void Image::setTexCoordsTo(int vertexID, double u, double v) {
    // Comparing first keeps equal coordinates from noting a change, but the cache is invalidated
    // either way.
    if (getTexCoords(vertexID) != platform::Point(u, v)) SceneChanges::note();
    mVertexData.setTexCoords(vertexID, u, v);
    onVertexDataChanged();
}

// Reads the unadjusted vertex data, so callers get the coordinates as set, not the ones mapped
// into the texture's region.
platform::Point& Image::getTexCoords(int vertexID, platform::Point& result) const {
    mVertexData.getTexCoords(vertexID, result);
    return result;
}

platform::Point Image::getTexCoords(int vertexID) const {
    platform::Point result;
    return getTexCoords(vertexID, result);
}

void Image::setTexture(std::shared_ptr<Texture> value) {
    requireTexture(value);
    // The same texture returns here with nothing invalidated.
    if (value == mTexture) return;
    SceneChanges::note();
    mTexture = std::move(value);
    // The flag is set only for the vertex data, whose colours persist; the cache is rewritten from
    // it on the next rebuild.
    mVertexData.setPremultipliedAlpha(mTexture->premultipliedAlpha(), true);
    mVertexDataCache.setPremultipliedAlpha(mTexture->premultipliedAlpha(), false);
    onVertexDataChanged();
}

void Image::setSmoothing(std::string_view value) {
    if (!TextureSmoothing::isValid(value)) {
        throw platform::ArgumentError("Invalid smoothing mode: " + std::string(value));
    }
    // Interning gives one address per name, so the pointer comparison detects a change and
    // mSmoothing never dangles.
    const std::string* const smoothing = &TextureSmoothing::intern(value);
    if (smoothing != mSmoothing) SceneChanges::note();
    mSmoothing = smoothing;
}

// Copying the untouched vertices first means repeated rebuilds never adjust twice; const works
// because the cache and its flag are mutable.
void Image::rebuildVertexDataCache() const {
    mVertexData.copyTo(mVertexDataCache);
    mTexture->adjustVertexData(mVertexDataCache, 0, 4);
    mVertexDataCacheInvalid = false;
}

void Image::render(RenderSupport& support, double parentAlpha) {
    support.batchQuad(*this, parentAlpha, mTexture, *mSmoothing);
}

// The rebuild cost is paid at most once per read after any number of edits.
void Image::onVertexDataChanged() {
    mVertexDataCacheInvalid = true;
}

}  // namespace vovuvuzo
