#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/utils/SceneChanges.h"
#include "engine/utils/VertexData.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Rectangle.h"
#include "platform/util/LifetimeTracked.h"

namespace platform {
class Context3D;
class IndexBuffer3D;
class Program3D;
class Stage3D;
class VertexBuffer3D;
}  // namespace platform

namespace vovuvuzo {

class DisplayObject;
class QuadBatch;
class RenderSupport;
class Texture;

// The base of image filters attached to a display object (its `filter`): the object's container
// draws the object through `render` instead of the object's own. The filter draws the object into
// a pass texture covering its stage bounds (widened by the margins, rounded up to power-of-two
// pixel sizes of at least MIN_TEXTURE_SIZE), then runs its passes, each drawing a quad through the
// subclass's fragment program and reading the previous pass's output; the passes ping-pong
// between two textures, and the last one draws onto the original target (moved by the offsets,
// with the object's blend mode) or into a cache texture. The output replaces the object or goes
// below or above it (`mode`, FragmentFilterMode).
//
// A concrete filter overrides createPrograms (called before the first pass and again after the GPU
// context was replaced) and activate (and, if it needs to, deactivate), which set the program and
// constants of each pass. The vertex program gets the positions at va`vertexPosAtID`, the texture
// coordinates at va`texCoordsAtID` and the model-view-projection matrix at vc`mvpConstantID`; the
// input texture is on fs`baseTextureID`.
//
// Filters are held by std::shared_ptr; the object they are attached to disposes them. A filter
// made while an engine with a Stage3D is current follows that Stage3D's new contexts; any filter
// makes its buffers and programs again when it is drawn on another context than it last used.
class FragmentFilter : public platform::LifetimeTracked {
public:
    static constexpr int MIN_TEXTURE_SIZE = 64;
    // Pass textures hold premultiplied alpha.
    static constexpr bool PMA = true;
    // Positions through the matrix in vc0, texture coordinates passed on in v0.
    static constexpr std::string_view STD_VERTEX_SHADER = "m44 op, va0, vc0 \n"
                                                          "mov v0, va1      \n";
    // A plain texture lookup.
    static constexpr std::string_view STD_FRAGMENT_SHADER = "tex oc, v0, fs0 <2d, clamp, linear, mipnone>";

    FragmentFilter(const FragmentFilter&) = delete;
    FragmentFilter& operator=(const FragmentFilter&) = delete;
    virtual ~FragmentFilter();

    // Draws the object through the filter with the alpha accumulated by its parents, honouring the
    // mode and the cache. Raises MissingContextError without a GPU context, and
    // IllegalOperationError when drawn inside a render to texture on a platform that cannot nest
    // filters.
    virtual void render(DisplayObject& object, RenderSupport& support, double parentAlpha);
    // Releases the GPU buffers, the pass textures and the cache, and stops following new contexts.
    virtual void dispose();

    // Requests a cache: the passes run once more, at the next render, into a texture that is then
    // drawn instead of them. An existing cache is dropped.
    void cache();
    // Drops the cache and the request for one.
    void clearCache();
    // True when a cache exists or is requested.
    bool isCached() const noexcept { return mCache != nullptr || mCacheRequested; }
    // The cache if there is one; otherwise a new quad batch with the filter's output for the
    // object, in the object's own coordinates (an empty batch for an object without area).
    std::shared_ptr<QuadBatch> compile(DisplayObject& object);

    // Pass-texture resolution relative to the content scale factor. Setting 0 or less raises
    // ArgumentError "Resolution must be > 0".
    double resolution() const noexcept { return mResolution; }
    void setResolution(double value);
    const std::string& mode() const noexcept { return mMode; }
    void setMode(std::string_view value) { SceneChanges::set(mMode, std::string(value)); }
    // Displacement of the output, in points.
    double offsetX() const noexcept { return mOffsetX; }
    void setOffsetX(double value) noexcept { SceneChanges::set(mOffsetX, value); }
    double offsetY() const noexcept { return mOffsetY; }
    void setOffsetY(double value) noexcept { SceneChanges::set(mOffsetY, value); }

protected:
    // Raises ArgumentError "At least one pass is required." for fewer than one pass.
    explicit FragmentFilter(int numPasses = 1, double resolution = 1.0);

    // Creates the programs of the passes. The base raises platform::Error "Method has to be
    // implemented in subclass!".
    virtual void createPrograms();
    // Sets the program and constants of the pass. The base raises platform::Error "Method has to be
    // implemented in subclass!".
    virtual void activate(int pass, platform::Context3D& context, const std::shared_ptr<Texture>& texture);
    // Undoes what activate set for the pass; the base does nothing.
    virtual void deactivate(int pass, platform::Context3D& context, const std::shared_ptr<Texture>& texture);
    // Assembles and uploads a program of the current context: STD_FRAGMENT_SHADER and
    // STD_VERTEX_SHADER stand in for absent sources.
    static std::shared_ptr<platform::Program3D> assembleAgal(std::optional<std::string_view> fragmentShader = {},
                                                             std::optional<std::string_view> vertexShader = {});

    // Extra space around the object's bounds, in points.
    double marginX() const noexcept { return mMarginX; }
    void setMarginX(double value) noexcept { SceneChanges::set(mMarginX, value); }
    double marginY() const noexcept { return mMarginY; }
    void setMarginY(double value) noexcept { SceneChanges::set(mMarginY, value); }
    int numPasses() const noexcept { return mNumPasses; }
    void setNumPasses(int value) noexcept { SceneChanges::set(mNumPasses, value); }
    int vertexPosAtID() const noexcept { return mVertexPosAtID; }
    void setVertexPosAtID(int value) noexcept { mVertexPosAtID = value; }
    int texCoordsAtID() const noexcept { return mTexCoordsAtID; }
    void setTexCoordsAtID(int value) noexcept { mTexCoordsAtID = value; }
    int baseTextureID() const noexcept { return mBaseTextureID; }
    void setBaseTextureID(int value) noexcept { mBaseTextureID = value; }
    int mvpConstantID() const noexcept { return mMvpConstantID; }
    void setMvpConstantID(int value) noexcept { mMvpConstantID = value; }

private:
    void onContextCreated();
    void followCurrentContext();
    void stopListeningForContexts() noexcept;
    // Draws the object through the passes; into a new cache batch (returned) or onto the support's
    // target (null returned).
    std::shared_ptr<QuadBatch> renderPasses(DisplayObject& object, RenderSupport& support, double parentAlpha,
                                            bool intoCache);
    void runPasses(DisplayObject& object, RenderSupport& support, platform::Context3D& context,
                   const std::shared_ptr<Texture>& cacheTexture, const std::shared_ptr<Texture>& previousTarget);
    std::shared_ptr<QuadBatch> makeCacheBatch(const DisplayObject& object, const DisplayObject* targetSpace,
                                              std::shared_ptr<Texture> cacheTexture) const;
    void calculateBounds(const DisplayObject& object, const DisplayObject* targetSpace, double scale,
                         bool intersectWithStage, platform::Rectangle& bounds,
                         platform::Rectangle& textureBounds) const;
    void updateBuffers(platform::Context3D& context, const platform::Rectangle& textureBounds);
    void updatePassTextures(double width, double height, double scale);
    const std::shared_ptr<Texture>& getPassTexture(int pass) const;
    void disposePassTextures();
    void disposeCache();

    int mVertexPosAtID = 0;
    int mTexCoordsAtID = 1;
    int mBaseTextureID = 0;
    int mMvpConstantID = 0;
    int mNumPasses;
    std::vector<std::shared_ptr<Texture>> mPassTextures;
    std::string mMode;
    double mResolution;
    double mMarginX = 0.0;
    double mMarginY = 0.0;
    double mOffsetX = 0.0;
    double mOffsetY = 0.0;
    VertexData mVertexData;
    std::shared_ptr<platform::VertexBuffer3D> mVertexBuffer;
    std::vector<std::uint32_t> mIndexData;
    std::shared_ptr<platform::IndexBuffer3D> mIndexBuffer;
    // createPrograms runs before the first pass and again after each new context.
    bool mProgramsCreated = false;
    bool mCacheRequested = false;
    std::shared_ptr<QuadBatch> mCache;
    // Scratch values of one render: the saved projections, the bounds and the texture bounds.
    platform::Matrix mHelperMatrix;
    platform::Matrix3D mHelperMatrix3D;
    platform::Rectangle mHelperRect;
    platform::Rectangle mHelperRect2;
    // The Stage3D whose "context3DCreate" the filter listens for, while it does.
    platform::Stage3D* mStage3D = nullptr;
    std::weak_ptr<const void> mStage3DLifetime;
};

}  // namespace vovuvuzo
