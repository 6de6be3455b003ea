/*
 * Draws a display object into an offscreen pass texture, then runs a subclass's shader passes over
 * one quad, alternating between at most two pass textures, with the last pass going either to the
 * previous render target or into a new cache texture. render orders the output: in ABOVE mode the
 * object is drawn before the filter's result, in BELOW mode after it, and a requested cache is
 * built at the next render and then drawn instead of running the passes. Vertex and index buffers,
 * pass textures and programs belong to one GPU context; a "context3DCreate" from the Stage3D, or
 * buffers found on another context, make the filter drop them so they are built again. Subclasses
 * supply createPrograms and activate, which throw in this class, and may override deactivate;
 * assembleAgal fills in the standard shaders for a missing one.
 */
#include "engine/filters/FragmentFilter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/BlendMode.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "engine/utils/MathFunctions.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/SystemUtil.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "platform/gpu/VertexBuffer3D.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

using NativeListener = platform::NativeEventDispatcher::NativeListener;

// Thrown by createPrograms and activate when a subclass does not override them.
constexpr const char* NOT_IMPLEMENTED = "Method has to be implemented in subclass!";

}  // namespace

FragmentFilter::FragmentFilter(int numPasses, double resolution)
    : mNumPasses(numPasses),
      mMode(FragmentFilterMode::REPLACE),
      mResolution(resolution),
      mVertexData(4),
      mIndexData{0, 1, 2, 1, 3, 2} {
    // Rejected before any listener is registered, so a failed construction leaves nothing attached
    // to the Stage3D.
    if (numPasses < 1) throw platform::ArgumentError("At least one pass is required.");
    // Texture coordinates are fixed per corner (0 top-left, 1 top-right, 2 bottom-left, 3
    // bottom-right), matching the two triangles 0,1,2 and 1,3,2; positions are set at each render
    // in updateBuffers.
    mVertexData.setTexCoords(0, 0.0, 0.0);
    mVertexData.setTexCoords(1, 1.0, 0.0);
    mVertexData.setTexCoords(2, 0.0, 1.0);
    mVertexData.setTexCoords(3, 1.0, 1.0);
    const Vovuvuzo* const engine = Vovuvuzo::current();
    platform::Stage3D* const stage3D = engine ? engine->stage3D() : nullptr;
    // Without a current engine or Stage3D nothing listens for new contexts; followCurrentContext
    // then notices a changed context at render time.
    if (!stage3D) return;
    stage3D->addEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                              NativeListener::member(this, &FragmentFilter::onContextCreated), 0);
    mStage3D = stage3D;
    // The token tells stopListeningForContexts whether the Stage3D still exists before it is
    // touched.
    mStage3DLifetime = stage3D->lifetimeToken();
}

FragmentFilter::~FragmentFilter() {
    // Removes the member listener so the Stage3D cannot call into a destroyed filter.
    stopListeningForContexts();
}

void FragmentFilter::dispose() {
    stopListeningForContexts();
    if (mVertexBuffer) mVertexBuffer->dispose();
    if (mIndexBuffer) mIndexBuffer->dispose();
    mVertexBuffer.reset();
    mIndexBuffer.reset();
    disposePassTextures();
    disposeCache();
}

void FragmentFilter::stopListeningForContexts() noexcept {
    // The listener is removed only while the Stage3D is alive; both fields are cleared afterwards,
    // so a second call does nothing.
    if (mStage3D && !mStage3DLifetime.expired()) {
        mStage3D->removeEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                                      NativeListener::member(this, &FragmentFilter::onContextCreated));
    }
    mStage3D = nullptr;
    mStage3DLifetime.reset();
}

// The old context's buffers and textures are gone with it: they are forgotten, the programs are
// made again before the next pass and a cache is made again at the next render.
void FragmentFilter::onContextCreated() {
    mVertexBuffer.reset();
    mIndexBuffer.reset();
    disposePassTextures();
    mProgramsCreated = false;
    // cache() sets mCacheRequested and disposes the old batch; without a cache nothing is
    // requested.
    if (mCache) cache();
}

void FragmentFilter::setResolution(double value) {
    if (value <= 0.0) throw platform::ArgumentError("Resolution must be > 0");
    SceneChanges::set(mResolution, value);
}

void FragmentFilter::cache() {
    // The batch itself is built lazily in render, which has the support and context it needs.
    mCacheRequested = true;
    disposeCache();
}

void FragmentFilter::clearCache() {
    // Afterwards render runs all passes again every frame.
    mCacheRequested = false;
    disposeCache();
}

// Buffers of another context than the current one mean the filter missed a new context (it was
// made while no engine with a Stage3D was current, or it moved to another engine): everything
// bound to the old context is made again, as after "context3DCreate".
void FragmentFilter::followCurrentContext() {
    const platform::Context3D* const context = Vovuvuzo::currentContext();
    // Nothing to compare before the first render has made buffers, or while there is no context.
    if (!context || !mVertexBuffer) return;
    if (mVertexBuffer->isDisposed() || !mVertexBuffer->belongsTo(*context)) onContextCreated();
}

void FragmentFilter::render(DisplayObject& object, RenderSupport& support, double parentAlpha) {
    followCurrentContext();
    if (mMode == FragmentFilterMode::ABOVE) object.render(support, parentAlpha);
    if (mCacheRequested) {
        // Cleared before rendering, so if renderPasses throws the cache is not requested again.
        mCacheRequested = false;
        // Rendered at alpha 1 and without clipping to the stage; parentAlpha is applied only when
        // the cached batch is drawn.
        mCache = renderPasses(object, support, 1.0, true);
        // The pass textures are needed only while building the cache and are released at once.
        disposePassTextures();
    }
    if (mCache) {
        mCache->render(support, parentAlpha);
    } else {
        // Draws straight into the current render target; the returned value is null here.
        renderPasses(object, support, parentAlpha, false);
    }
    if (mMode == FragmentFilterMode::BELOW) object.render(support, parentAlpha);
}

std::shared_ptr<QuadBatch> FragmentFilter::compile(DisplayObject& object) {
    followCurrentContext();
    if (mCache) return mCache;
    // A fresh support whose matrix maps the object to the stage; it is disposed on both the normal
    // and the throwing path, and the result is not stored in mCache.
    RenderSupport support;
    platform::Matrix toStage;
    object.getTransformationMatrix(object.stage(), toStage);
    support.prependMatrix(toStage);
    std::shared_ptr<QuadBatch> output;
    try {
        output = renderPasses(object, support, 1.0, true);
    } catch (...) {
        support.dispose();
        throw;
    }
    support.dispose();
    return output;
}

void FragmentFilter::calculateBounds(const DisplayObject& object, const DisplayObject* targetSpace, double scale,
                                     bool intersectWithStage, platform::Rectangle& bounds,
                                     platform::Rectangle& textureBounds) const {
    double marginX = mMarginX;
    double marginY = mMarginY;
    const Vovuvuzo* const engine = Vovuvuzo::current();
    const Stage* const stage = engine ? engine->stage().get() : nullptr;
    if (stage && targetSpace == stage) {
        // The stage, or the root of the object's tree, covers the whole stage and gets no margin.
        if (&object == stage || &object == object.root()) {
            bounds.setTo(0.0, 0.0, stage->stageWidth(), stage->stageHeight());
            marginX = marginY = 0.0;
        } else {
            object.getBounds(stage, bounds);
        }
        // Only direct rendering clips to the stage; a cache keeps the parts lying outside it.
        if (intersectWithStage) {
            const platform::Rectangle stageBounds(0.0, 0.0, stage->stageWidth(), stage->stageHeight());
            RectangleUtil::intersect(bounds, stageBounds, bounds);
        }
    } else {
        object.getBounds(targetSpace, bounds);
    }
    // Empty bounds leave textureBounds untouched; callers check bounds before using it.
    if (bounds.isEmpty()) return;
    bounds.inflate(marginX, marginY);
    // The texture extends right and down to power-of-two pixel sides of at least MIN_TEXTURE_SIZE.
    const double minSize = std::trunc(MIN_TEXTURE_SIZE / scale);
    // E.g. width 100 at scale 2 is 200 pixels, rounded up to 256, giving a texture width of 128
    // points, as long as minSize is below 100.
    textureBounds.setTo(bounds.x, bounds.y, getNextPowerOfTwo(std::max(bounds.width, minSize) * scale) / scale,
                        getNextPowerOfTwo(std::max(bounds.height, minSize) * scale) / scale);
}

void FragmentFilter::updateBuffers(platform::Context3D& context, const platform::Rectangle& textureBounds) {
    // The quad spans textureBounds rather than bounds, so texture coordinates 0 to 1 cover the
    // whole pass texture one to one.
    mVertexData.setPosition(0, textureBounds.x, textureBounds.y);
    mVertexData.setPosition(1, textureBounds.right(), textureBounds.y);
    mVertexData.setPosition(2, textureBounds.x, textureBounds.bottom());
    mVertexData.setPosition(3, textureBounds.right(), textureBounds.bottom());
    // Buffers are made once per context; the index data is uploaded only then, the vertex
    // positions on every call.
    if (!mVertexBuffer) {
        mVertexBuffer = context.createVertexBuffer(4, VertexData::ELEMENTS_PER_VERTEX);
        mIndexBuffer = context.createIndexBuffer(6);
        mIndexBuffer->uploadFromVector(mIndexData, 0, 6);
    }
    mVertexBuffer->uploadFromVector(mVertexData.rawData(), 0, 4);
}

void FragmentFilter::updatePassTextures(double width, double height, double scale) {
    // One texture for a single pass, two for more, which getPassTexture alternates.
    const std::size_t count = mNumPasses < 2 ? 1 : 2;
    // front() is reached only when the size equals count, which is at least 1; the 0.1 tolerance
    // absorbs rounding of width times scale.
    const bool needsNew = mPassTextures.size() != count ||
                          std::abs(mPassTextures.front()->nativeWidth() - width * scale) > 0.1 ||
                          std::abs(mPassTextures.front()->nativeHeight() - height * scale) > 0.1;
    if (!needsNew) return;
    disposePassTextures();
    for (std::size_t i = 0; i < count; ++i) {
        mPassTextures.push_back(Texture::empty(width, height, PMA, false, true, scale, "bgra", false));
    }
}

const std::shared_ptr<Texture>& FragmentFilter::getPassTexture(int pass) const {
    // Even passes read texture 0 and odd passes texture 1.
    return mPassTextures[static_cast<std::size_t>(pass % 2)];
}

std::shared_ptr<QuadBatch> FragmentFilter::renderPasses(DisplayObject& object, RenderSupport& support,
                                                        double parentAlpha, bool intoCache) {
    Vovuvuzo* const engine = Vovuvuzo::current();
    platform::Context3D* const context = engine ? engine->context() : nullptr;
    if (!context) throw MissingContextError();
    const DisplayObject* const targetSpace = object.stage();
    const Stage& stage = *engine->stage();
    // E.g. a content scale factor of 2 with resolution 0.5 gives 1 pixel per point.
    const double scale = engine->contentScaleFactor() * mResolution;
    // These member rectangles outlive the call: runPasses and makeCacheBatch read mHelperRect as
    // the bounds.
    platform::Rectangle& bounds = mHelperRect;
    platform::Rectangle& textureBounds = mHelperRect2;
    calculateBounds(object, targetSpace, scale, !intoCache, bounds, textureBounds);
    if (bounds.isEmpty()) {
        disposePassTextures();
        // A cache gets an empty batch, so render draws nothing instead of building it again;
        // direct rendering returns null.
        return intoCache ? std::make_shared<QuadBatch>() : nullptr;
    }
    // Checked before any state changes, so that a refused nesting leaves the support as it was.
    const std::shared_ptr<Texture> previousTarget = support.renderTarget();
    if (previousTarget && !SystemUtil::supportsRelaxedTargetClearRequirement()) {
        throw platform::IllegalOperationError("To nest filters, you need at least Flash Player / AIR version 15.");
    }
    // Programs are made once per context; onContextCreated clears the flag.
    if (!mProgramsCreated) {
        createPrograms();
        mProgramsCreated = true;
    }
    updateBuffers(*context, textureBounds);
    updatePassTextures(textureBounds.width, textureBounds.height, scale);

    // Pending quads are flushed while the old render target is still set.
    support.finishQuadBatch();
    support.raiseDrawCount(static_cast<std::uint32_t>(mNumPasses));
    // Both matrix stacks are pushed and the projections copied, so the last direct pass and the
    // cache path can restore them; runPasses pops the stacks.
    support.pushMatrix();
    support.pushMatrix3D();
    mHelperMatrix.copyFrom(support.projectionMatrix());
    mHelperMatrix3D.copyFrom(support.projectionMatrix3D());
    const std::shared_ptr<Texture> cacheTexture =
        intoCache ? Texture::empty(textureBounds.width, textureBounds.height, PMA, false, true, scale, "bgra", false)
                  : nullptr;

    // The object, as it is on the stage, into pass texture 0.
    support.setRenderTarget(mPassTextures.front());
    support.clear();
    support.setBlendMode(BlendMode::NORMAL);
    const platform::Vector3D camera = stage.cameraPosition();
    // Maps the region at the bounds' origin, texture-sized, onto the pass texture, using the stage
    // camera for 3D content.
    support.setProjectionMatrix(bounds.x, bounds.y, textureBounds.width, textureBounds.height, stage.stageWidth(),
                                stage.stageHeight(), &camera);
    object.render(support, parentAlpha);
    support.finishQuadBatch();

    runPasses(object, support, *context, cacheTexture, previousTarget);
    // Direct rendering ends here, since the last pass already drew into previousTarget with the
    // saved projection.
    if (!intoCache) return nullptr;
    support.setRenderTarget(previousTarget);
    support.setProjectionMatrix(mHelperMatrix);
    support.setProjectionMatrix3D(mHelperMatrix3D);
    return makeCacheBatch(object, targetSpace, cacheTexture);
}

// From now on the quad is drawn in stage coordinates, clipped to the bounds.
void FragmentFilter::runPasses(DisplayObject& object, RenderSupport& support, platform::Context3D& context,
                               const std::shared_ptr<Texture>& cacheTexture,
                               const std::shared_ptr<Texture>& previousTarget) {
    RenderSupport::setBlendFactors(PMA, BlendMode::NORMAL);
    // The quad's vertices already hold stage coordinates, so the model-view matrix starts as
    // identity.
    support.loadIdentity();
    support.pushClipRect(mHelperRect);
    context.setVertexBufferAt(mVertexPosAtID, mVertexBuffer, VertexData::POSITION_OFFSET, "float2");
    context.setVertexBufferAt(mTexCoordsAtID, mVertexBuffer, VertexData::TEXCOORD_OFFSET, "float2");
    for (int pass = 0; pass < mNumPasses; ++pass) {
        // Each intermediate pass writes the texture the next pass reads.
        if (pass < mNumPasses - 1) {
            support.setRenderTarget(getPassTexture(pass + 1));
            support.clear();
        } else if (cacheTexture) {
            support.setRenderTarget(cacheTexture);
            support.clear();
        } else {
            // The last direct pass uses the restored projection, shifted by the filter's offset,
            // and the object's own blend mode.
            support.setProjectionMatrix(mHelperMatrix);
            support.setProjectionMatrix3D(mHelperMatrix3D);
            support.setRenderTarget(previousTarget);
            support.translateMatrix(mOffsetX, mOffsetY);
            support.setBlendMode(object.blendMode());
            support.applyBlendMode(PMA);
        }
        const std::shared_ptr<Texture>& input = getPassTexture(pass);
        // Uploaded per pass because the last pass changes the matrix.
        context.setProgramConstantsFromMatrix("vertex", mMvpConstantID, support.mvpMatrix3D().rawData, true);
        context.setTextureAt(mBaseTextureID, input->base());
        activate(pass, context, input);
        context.drawTriangles(mIndexBuffer, 0, 2);
        deactivate(pass, context, input);
    }
    // Unbinds the buffers and texture so later draws do not read the filter's state.
    context.setVertexBufferAt(mVertexPosAtID, nullptr);
    context.setVertexBufferAt(mTexCoordsAtID, nullptr);
    context.setTextureAt(mBaseTextureID, nullptr);
    // Pops the stacks pushed in renderPasses and the clip rectangle pushed above.
    support.popMatrix();
    support.popMatrix3D();
    support.popClipRect();
}

// The cached output lives in the object's own coordinates and follows its later transformations.
std::shared_ptr<QuadBatch> FragmentFilter::makeCacheBatch(const DisplayObject& object,
                                                          const DisplayObject* targetSpace,
                                                          std::shared_ptr<Texture> cacheTexture) const {
    auto quadBatch = std::make_shared<QuadBatch>();
    const auto image = std::make_shared<Image>(std::move(cacheTexture));
    platform::Matrix placement;
    // The inverse of object-to-stage, applied after moving to the bounds origin plus offset,
    // places the image in the object's space: an object at stage x 50 with bounds x 40 and no
    // offset puts the image at x -10.
    object.getTransformationMatrix(targetSpace, placement);
    placement.invert();
    MatrixUtil::prependTranslation(placement, mHelperRect.x + mOffsetX, mHelperRect.y + mOffsetY);
    quadBatch->addImage(*image, 1.0, &placement);
    return quadBatch;
}

void FragmentFilter::disposePassTextures() {
    for (const auto& texture : mPassTextures) texture->dispose();
    mPassTextures.clear();
}

void FragmentFilter::disposeCache() {
    if (!mCache) return;
    // The cache texture is disposed together with its batch.
    if (mCache->texture()) mCache->texture()->dispose();
    mCache->dispose();
    mCache.reset();
}

void FragmentFilter::createPrograms() {
    throw platform::Error(NOT_IMPLEMENTED);
}

void FragmentFilter::activate(int, platform::Context3D&, const std::shared_ptr<Texture>&) {
    throw platform::Error(NOT_IMPLEMENTED);
}

// Optional in subclasses; the default leaves the context as activate left it.
void FragmentFilter::deactivate(int, platform::Context3D&, const std::shared_ptr<Texture>&) {}

std::shared_ptr<platform::Program3D> FragmentFilter::assembleAgal(std::optional<std::string_view> fragmentShader,
                                                                  std::optional<std::string_view> vertexShader) {
    // A missing shader falls back to the standard one; RenderSupport takes the vertex shader
    // first, the reverse of this method's order.
    return RenderSupport::assembleAgal(vertexShader.value_or(STD_VERTEX_SHADER),
                                       fragmentShader.value_or(STD_FRAGMENT_SHADER));
}

}  // namespace vovuvuzo
