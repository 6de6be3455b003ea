/*
 * Holds the render state the display tree uses while drawing a frame and turns it into calls on
 * the current engine's GPU context. Objects move the 2D and 3D model-view matrices through
 * push/pop stacks and hand their quads to the batch methods, which add them, with the current
 * model-view, to the pooled batch being filled. finishQuadBatch draws that batch with the 3D
 * projection and moves on to the next batch. Clip rectangles become scissor rectangles and masks
 * become stencil counts, both measured on the target chosen through setRenderTarget. Every change
 * of scissor, stencil or target finishes the batch first, so queued quads are drawn under the
 * state they were batched with; nextFrame must run between frames to rewind the stacks, the pool
 * and the target selections.
 */
#include "engine/render/RenderSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/agal/AgalAssembler.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/Color.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/SystemUtil.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DCompareMode.h"
#include "platform/gpu/Context3DProfile.h"
#include "platform/gpu/Context3DStencilAction.h"
#include "platform/gpu/Context3DTextureFormat.h"
#include "platform/gpu/Context3DTriangleFace.h"
#include "platform/gpu/Program3D.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

// Null when there is no current engine. Callers either skip their GPU work or throw
// MissingContextError on null.
platform::Context3D* currentContext() noexcept {
    const Vovuvuzo* engine = Vovuvuzo::current();
    return engine ? engine->context() : nullptr;
}

// Both faces pass where the stencil equals the reference value, and then take the action.
void setStencilPass(platform::Context3D& context, std::string_view actionOnPass) {
    context.setStencilActions(platform::Context3DTriangleFace::FRONT_AND_BACK, platform::Context3DCompareMode::EQUAL,
                              actionOnPass, platform::Context3DStencilAction::KEEP,
                              platform::Context3DStencilAction::KEEP);
}

[[noreturn]] void throwEmptyStack() {
    throw std::logic_error("transformMatrixFromTop without a pushed matrix");
}

// Created on first use and then shared by every assembleAgal call.
AgalAssembler& sharedAssembler() {
    static AgalAssembler assembler(false);
    return assembler;
}

}  // namespace

// The pool gets its first batch before setProjectionMatrix runs, because that ends in
// applyClipRect, whose finishQuadBatch indexes mQuadBatches[mCurrentQuadBatchID]. The 400x300 area
// stands until a caller projects another.
RenderSupport::RenderSupport() {
    mQuadBatches.push_back(createQuadBatch());
    loadIdentity();
    setProjectionMatrix(0.0, 0.0, 400.0, 300.0);
}

RenderSupport::~RenderSupport() = default;

void RenderSupport::dispose() {
    for (const auto& batch : mQuadBatches) batch->dispose();
}

void RenderSupport::setProjectionMatrix(double x, double y, double width, double height, double stageWidth,
                                        double stageHeight, const platform::Vector3D* cameraPosition) {
    if (stageWidth <= 0.0) stageWidth = width;
    if (stageHeight <= 0.0) stageHeight = height;
    // Example: with a stage width of 400 the default camera sits at z = 400 / tan(0.5) * 0.5 ≈
    // 366. Half the width (200) over that distance is tan(0.5), so the view spans 1 radian.
    const platform::Vector3D camera = cameraPosition ? *cameraPosition
                                                     : platform::Vector3D(stageWidth / 2.0, stageHeight / 2.0,
                                                                          stageWidth / std::tan(0.5) * 0.5);
    // Example: for (0, 0, 400, 300) the scales are 0.005 and -1/150, with offsets -1 and 1. Stage
    // (0, 0) goes to clip (-1, 1) and (400, 300) to (1, -1); y is flipped because clip space
    // points up.
    mProjectionMatrix.setTo(2.0 / width, 0.0, 0.0, -2.0 / height, -(2.0 * x + width) / width,
                            (2.0 * y + height) / height);

    // The camera's z may have either sign; only its distance from the stage plane is used. The
    // depth range runs from 1 to twenty focal lengths.
    const double focalLength = std::abs(camera.z);
    const double offsetX = camera.x - stageWidth / 2.0;
    const double offsetY = camera.y - stageHeight / 2.0;
    const double far = focalLength * 20.0;
    const double near = 1.0;
    const double scaleX = stageWidth / width;
    const double scaleY = stageHeight / height;
    // Entry 11 copies z into w. After the divide, entries 10 and 14 put depth 0 at z = near and 1
    // at z = far. Entries 0 and 5 scale by the focal length over half the stage size, stretched by
    // stage/area when only part of the stage is shown. Entries 8 and 9 shift the centre when the
    // area or the camera is off the stage's middle.
    std::array<double, 16> data{};
    data[0] = 2.0 * focalLength / stageWidth * scaleX;
    data[5] = -2.0 * focalLength / stageHeight * scaleY;
    data[10] = far / (far - near);
    data[14] = -far * near / (far - near);
    data[11] = 1.0;
    data[8] = scaleX - 1.0 - 2.0 * scaleX * (x - offsetX) / stageWidth;
    data[9] = -scaleY + 1.0 + 2.0 * scaleY * (y - offsetY) / stageHeight;
    mProjectionMatrix3D.copyRawDataFrom(data);
    // Moves the camera's point on the stage to the origin and pushes the plane z = 0 out to the
    // focal distance. At that depth x maps to 2x / width, the same scale as the orthographic
    // matrix, so 2D and 3D drawing line up there.
    mProjectionMatrix3D.prependTranslation(-stageWidth / 2.0 - offsetX, -stageHeight / 2.0 - offsetY, focalLength);
    // The scissor rectangle is computed through the projection, so it must be recomputed whenever
    // the projection changes.
    applyClipRect();
}

void RenderSupport::setOrthographicProjection(double x, double y, double width, double height) {
    const Vovuvuzo* engine = Vovuvuzo::current();
    if (!engine || !engine->stage()) {
        setProjectionMatrix(x, y, width, height);
        return;
    }
    const Stage& stage = *engine->stage();
    const platform::Vector3D camera = stage.cameraPosition();
    setProjectionMatrix(x, y, width, height, stage.stageWidth(), stage.stageHeight(), &camera);
}

void RenderSupport::loadIdentity() {
    mModelViewMatrix.identity();
    mModelViewMatrix3D.identity();
}

void RenderSupport::translateMatrix(double dx, double dy) {
    MatrixUtil::prependTranslation(mModelViewMatrix, dx, dy);
}

void RenderSupport::rotateMatrix(double angle) {
    MatrixUtil::prependRotation(mModelViewMatrix, angle);
}

void RenderSupport::scaleMatrix(double sx, double sy) {
    MatrixUtil::prependScale(mModelViewMatrix, sx, sy);
}

void RenderSupport::prependMatrix(const platform::Matrix& matrix) {
    MatrixUtil::prependMatrix(mModelViewMatrix, matrix);
}

void RenderSupport::transformMatrix(const DisplayObject& object) {
    MatrixUtil::prependMatrix(mModelViewMatrix, object.transformationMatrix());
}

void RenderSupport::pushMatrix() {
    // The vector only grows. mMatrixStackSize marks the top, so entries left by pops are reused by
    // later pushes without allocating.
    if (mMatrixStack.size() < mMatrixStackSize + 1) mMatrixStack.emplace_back();
    mMatrixStack[mMatrixStackSize++].copyFrom(mModelViewMatrix);
}

void RenderSupport::placeFromTop(const platform::Matrix& transformation) {
    // Replaces the model-view outright instead of pushing and popping around each child. A
    // container pushes once and places each child from that saved entry.
    if (mMatrixStackSize == 0) throwEmptyStack();
    MatrixUtil::multiply(mModelViewMatrix, mMatrixStack[mMatrixStackSize - 1], transformation);
}

void RenderSupport::transformMatrixFromTop(const DisplayObject& object) {
    placeFromTop(object.transformationMatrix());
}

void RenderSupport::popMatrix() {
    if (mMatrixStackSize == 0) throw std::logic_error("popMatrix without a matching pushMatrix");
    mModelViewMatrix.copyFrom(mMatrixStack[--mMatrixStackSize]);
}

// Only the counters drop; the stored matrices stay in the vectors for reuse.
void RenderSupport::resetMatrix() {
    mMatrixStackSize = 0;
    mMatrixStack3DSize = 0;
    loadIdentity();
}

const platform::Matrix& RenderSupport::mvpMatrix() {
    // Model-view first, then projection. The result lives in mMvpMatrix and is overwritten by the
    // next call, so a caller that keeps it must copy it.
    mMvpMatrix.copyFrom(mModelViewMatrix);
    mMvpMatrix.concat(mProjectionMatrix);
    return mMvpMatrix;
}

const platform::Matrix& RenderSupport::modelViewMatrix() const {
    return mModelViewMatrix;
}

const platform::Matrix& RenderSupport::projectionMatrix() const {
    return mProjectionMatrix;
}

void RenderSupport::setProjectionMatrix(const platform::Matrix& matrix) {
    mProjectionMatrix.copyFrom(matrix);
    applyClipRect();
}

void RenderSupport::transformMatrix3D(const DisplayObject& object) {
    platform::Matrix3D modelView2D;
    // Folds the 2D model-view gathered so far into the 3D one ahead of the object's own 3D matrix.
    // Resetting the 2D matrix makes children's 2D transforms apply inside the 3D object's space.
    mModelViewMatrix3D.prepend(MatrixUtil::convertTo3D(mModelViewMatrix, modelView2D));
    mModelViewMatrix3D.prepend(object.transformationMatrix3D());
    mModelViewMatrix.identity();
}

void RenderSupport::pushMatrix3D() {
    if (mMatrixStack3D.size() < mMatrixStack3DSize + 1) mMatrixStack3D.emplace_back();
    mMatrixStack3D[mMatrixStack3DSize++].copyFrom(mModelViewMatrix3D);
}

void RenderSupport::popMatrix3D() {
    if (mMatrixStack3DSize == 0) throw std::logic_error("popMatrix3D without a matching pushMatrix3D");
    mModelViewMatrix3D.copyFrom(mMatrixStack3D[--mMatrixStack3DSize]);
}

const platform::Matrix3D& RenderSupport::mvpMatrix3D() {
    // Outside any 3D object, the 2D model-view-projection converted to 4x4 is enough. Inside one,
    // the prepends order the steps as 2D model-view, then 3D model-view, then the 3D projection.
    if (mMatrixStack3DSize == 0) return MatrixUtil::convertTo3D(mvpMatrix(), mMvpMatrix3D);
    platform::Matrix3D modelView2D;
    mMvpMatrix3D.copyFrom(mProjectionMatrix3D);
    mMvpMatrix3D.prepend(mModelViewMatrix3D);
    mMvpMatrix3D.prepend(MatrixUtil::convertTo3D(mModelViewMatrix, modelView2D));
    return mMvpMatrix3D;
}

const platform::Matrix3D& RenderSupport::projectionMatrix3D() const {
    return mProjectionMatrix3D;
}

void RenderSupport::setProjectionMatrix3D(const platform::Matrix3D& matrix) {
    mProjectionMatrix3D.copyFrom(matrix);
}

void RenderSupport::applyBlendMode(bool premultipliedAlpha) {
    setBlendFactors(premultipliedAlpha, BlendMode::nameOf(mBlendMode));
}

const std::string& RenderSupport::blendMode() const {
    return BlendMode::nameOf(mBlendMode);
}

void RenderSupport::setBlendMode(std::string_view mode) {
    if (mode != BlendMode::AUTO) mBlendMode = BlendMode::idOf(mode);
}

const std::shared_ptr<Texture>& RenderSupport::renderTarget() const {
    return mRenderTarget;
}

void RenderSupport::setRenderTarget(std::shared_ptr<Texture> target, int antiAlias) {
    platform::Context3D* const context = currentContext();
    if (!context) throw MissingContextError();
    mRenderTarget = std::move(target);
    // The target is stored before applyClipRect, so the scissor is measured on the new target. The
    // finishQuadBatch inside it still draws the queued quads into the previous target, because the
    // context switches only below.
    applyClipRect();
    if (mRenderTarget) {
        context->setRenderToTexture(mRenderTarget->base(), SystemUtil::supportsDepthAndStencil(), antiAlias);
    } else {
        context->setRenderToBackBuffer();
    }
    // Must come after mRenderTarget is set, so that masksOnTarget counts from this target's
    // selection.
    recordTargetSelection(mRenderTarget);
    // Compared with the context itself: another render support (a filter compiled mid-frame) may
    // have changed it.
    const std::uint32_t reference = masksOnTarget();
    if (context->state().stencilReference != reference) context->setStencilReferenceValue(reference);
}

// A target already selected is returned to, which closes the selections made after it; any other
// target opens a selection of its own.
void RenderSupport::recordTargetSelection(const std::shared_ptr<Texture>& target) {
    // Targets are compared as shared pointers, so "already selected" means the same texture
    // object; null matches the back buffer's bottom entry.
    const auto selected =
        std::find_if(mTargetSelections.begin(), mTargetSelections.end(),
                     [&target](const TargetSelection& selection) { return selection.target == target; });
    if (selected != mTargetSelections.end()) {
        // Example: with [back buffer, A], selecting B appends B; selecting A again erases B;
        // selecting null erases everything above the bottom entry.
        mTargetSelections.erase(selected + 1, mTargetSelections.end());
    } else {
        mTargetSelections.push_back({target, mMasks.size()});
    }
}

// Never below zero, even when masks pushed before the target was selected are popped while drawing into it.
std::uint32_t RenderSupport::masksOnTarget() const noexcept {
    // Example: a target selected with 2 masks in force gives reference 1 once 3 masks are in
    // force. After masks are popped back to 1, it gives 0 rather than wrapping around.
    const std::size_t before = mTargetSelections.back().masksBefore;
    return static_cast<std::uint32_t>(mMasks.size() > before ? mMasks.size() - before : 0);
}

platform::Rectangle RenderSupport::pushClipRect(const platform::Rectangle& rectangle) {
    // Grows and reuses entries like the matrix stack; popClipRect only lowers the counter.
    if (mClipRectStack.size() < mClipRectStackSize + 1) mClipRectStack.emplace_back();
    platform::Rectangle& entry = mClipRectStack[mClipRectStackSize];
    entry.copyFrom(rectangle);
    // Each entry stores its intersection with the enclosing rectangle, so the top is always the
    // whole clip in force and a pop needs no recomputation.
    if (mClipRectStackSize > 0) RectangleUtil::intersect(entry, mClipRectStack[mClipRectStackSize - 1], entry);
    ++mClipRectStackSize;
    applyClipRect();
    return mClipRectStack[mClipRectStackSize - 1];
}

void RenderSupport::popClipRect() {
    if (mClipRectStackSize == 0) return;
    --mClipRectStackSize;
    applyClipRect();
}

void RenderSupport::applyClipRect() {
    // Quads batched under the previous scissor, projection or target are drawn before the scissor
    // changes.
    finishQuadBatch();
    platform::Context3D* const context = currentContext();
    if (!context) return;
    if (mClipRectStackSize == 0) {
        context->setScissorRectangle(nullptr);
        return;
    }
    const platform::Rectangle& clip = mClipRectStack[mClipRectStackSize - 1];
    int targetWidth = 0;
    int targetHeight = 0;
    if (mRenderTarget) {
        // A texture with a root is measured by the root's native size rather than by its own.
        const Texture* const root = mRenderTarget->root();
        const Texture& sized = root ? *root : *mRenderTarget;
        targetWidth = platform::toInt32(sized.nativeWidth());
        targetHeight = platform::toInt32(sized.nativeHeight());
    } else if (const Vovuvuzo* const engine = Vovuvuzo::current()) {
        targetWidth = engine->backBufferWidth();
        targetHeight = engine->backBufferHeight();
    }
    // Clip space (-1..1, y up) to pixels of the target (top-left origin).
    const platform::Point topLeft = MatrixUtil::transformCoords(mProjectionMatrix, clip.left(), clip.top());
    const platform::Point bottomRight = MatrixUtil::transformCoords(mProjectionMatrix, clip.right(), clip.bottom());
    // Example: projection (0, 0, 400, 300), an 800x600 target and clip (100, 75, 200, 150). The
    // corners map to clip (-0.5, 0.5) and (0.5, -0.5), giving pixels left 200, top 150, right 600,
    // bottom 450, so the scissor is (200, 150, 400, 300).
    const double left = (topLeft.x * 0.5 + 0.5) * targetWidth;
    const double top = (0.5 - topLeft.y * 0.5) * targetHeight;
    const double right = (bottomRight.x * 0.5 + 0.5) * targetWidth;
    const double bottom = (0.5 - bottomRight.y * 0.5) * targetHeight;
    platform::Rectangle scissor(left, top, right - left, bottom - top);
    RectangleUtil::intersect(scissor, platform::Rectangle(0.0, 0.0, targetWidth, targetHeight), scissor);
    // The scissor rectangle is never empty; callers that must draw nothing test pushClipRect's result.
    if (scissor.width < 1.0 || scissor.height < 1.0) scissor.setTo(0.0, 0.0, 1.0, 1.0);
    context->setScissorRectangle(&scissor);
}

void RenderSupport::pushMask(const std::shared_ptr<DisplayObject>& mask) {
    if (!mask) throw platform::TypeError("Cannot access a property or method of a null object reference.", 1009);
    // Added before any stencil work so that masksOnTarget already counts the new mask when the
    // reference is raised. Without a context the list still changes, so popMask stays paired.
    mMasks.push_back(mask);
    platform::Context3D* const context = currentContext();
    if (!context) return;
    // Finished first, so quads already batched are not drawn while the stencil is being written.
    finishQuadBatch();
    // Where the stencil equals the number of masks on this target so far, the new mask raises it by one.
    setStencilPass(*context, platform::Context3DStencilAction::INCREMENT_SATURATE);
    // Example: with one mask in force (reference 1), pixels at 1 under the new mask become 2. The
    // reference then becomes 2, so only pixels covered by both masks pass.
    drawMask(*mask);
    context->setStencilReferenceValue(masksOnTarget());
    setStencilPass(*context, platform::Context3DStencilAction::KEEP);
}

void RenderSupport::popMask() {
    if (mMasks.empty()) return;
    // Taken off the list before drawing, while the context's reference is still the old count. The
    // decrement therefore lowers exactly the pixels this mask raised: 2 back to 1, after which the
    // reference drops to 1. The local pointer keeps the mask alive while it is drawn.
    const std::shared_ptr<DisplayObject> mask = std::move(mMasks.back());
    mMasks.pop_back();
    platform::Context3D* const context = currentContext();
    if (!context) return;
    finishQuadBatch();
    setStencilPass(*context, platform::Context3DStencilAction::DECREMENT_SATURATE);
    drawMask(*mask);
    context->setStencilReferenceValue(masksOnTarget());
    setStencilPass(*context, platform::Context3DStencilAction::KEEP);
}

// Parent alpha 0: the mask's quads reach the stencil buffer and leave no colour.
void RenderSupport::drawMask(DisplayObject& mask) {
    // The model-view is saved because it is overwritten here. A mask on a stage gets its whole
    // transform to the stage; any other has its own transform prepended to the masked object's
    // current one.
    pushMatrix();
    if (const Stage* const stage = mask.stage()) {
        mask.getTransformationMatrix(stage, mModelViewMatrix);
    } else {
        transformMatrix(mask);
    }
    mask.render(*this, 0.0);
    // Drawn now, while the caller's stencil action is still in force and before it is set back to
    // KEEP.
    finishQuadBatch();
    popMatrix();
}

void RenderSupport::batchQuad(const Quad& quad, double parentAlpha, const std::shared_ptr<Texture>& texture,
                              std::string_view smoothing) {
    if (mQuadBatches[mCurrentQuadBatchID]->isStateChangeWithBlendModeId(quad.tinted(), parentAlpha, texture, smoothing,
                                                                        mBlendMode, 1)) {
        // After finishing, mCurrentQuadBatchID points at the next, empty batch, so the add below
        // goes into it.
        finishQuadBatch();
    }
    mQuadBatches[mCurrentQuadBatchID]->addQuadWithBlendModeId(quad, parentAlpha, texture, smoothing, mModelViewMatrix,
                                                              mBlendMode);
}

void RenderSupport::batchQuadBatch(const QuadBatch& quadBatch, double parentAlpha) {
    if (mQuadBatches[mCurrentQuadBatchID]->isStateChangeWithBlendModeId(quadBatch.tinted(), parentAlpha,
                                                                        quadBatch.texture(), quadBatch.smoothing(),
                                                                        mBlendMode, quadBatch.numQuads())) {
        finishQuadBatch();
    }
    mQuadBatches[mCurrentQuadBatchID]->addQuadBatchWithBlendModeId(quadBatch, parentAlpha, mModelViewMatrix,
                                                                   mBlendMode);
}

void RenderSupport::batchImageFromTop(const Image& image, double parentAlpha) {
    placeFromTop(image.DisplayObject::transformationMatrix());
    QuadBatch* batch = mQuadBatches[mCurrentQuadBatchID].get();
    if (batch->isStateChangeForImage(image, parentAlpha, mBlendMode)) {
        finishQuadBatch();
        // Fetched again because finishing reset the old batch and advanced the index.
        batch = mQuadBatches[mCurrentQuadBatchID].get();
    }
    batch->addQuadWithBlendModeId(image, image.Image::drawnVertexData(), parentAlpha, image.texture(), image.smoothing(),
                                  mModelViewMatrix, mBlendMode);
}

void RenderSupport::finishQuadBatch() {
    QuadBatch& batch = *mQuadBatches[mCurrentQuadBatchID];
    if (batch.numQuads() == 0) return;
    // Inside a 3D object the 3D model-view is applied by the GPU; the 2D model-view went in with
    // each quad as it was added. Outside one, only the 3D projection is applied, and it matches
    // the 2D projection on the plane z = 0.
    if (mMatrixStack3DSize != 0) {
        mMvpMatrix3D.copyFrom(mProjectionMatrix3D);
        mMvpMatrix3D.prepend(mModelViewMatrix3D);
        batch.renderCustom(mMvpMatrix3D);
    } else {
        batch.renderCustom(mProjectionMatrix3D);
    }
    // The pool grows by one whenever the index runs past its end, so mCurrentQuadBatchID always
    // names an existing batch. Only batches that held quads count as draws.
    batch.reset();
    ++mCurrentQuadBatchID;
    ++mDrawCount;
    if (mQuadBatches.size() <= mCurrentQuadBatchID) mQuadBatches.push_back(createQuadBatch());
}

void RenderSupport::nextFrame() {
    resetMatrix();
    // Runs before mCurrentQuadBatchID returns to 0, because it reads how many batches the last
    // frame used.
    trimQuadBatches();
    // The pool's first batch is made with the engine, before it knows its profile.
    const bool tintsEverything = profileTintsEverything();
    for (const auto& batch : mQuadBatches) batch->setForceTinted(tintsEverything);
    mMasks.clear();
    // Keeps only the bottom entry (the back buffer with 0 masks before), matching the masks
    // cleared above.
    mTargetSelections.resize(1);
    mCurrentQuadBatchID = 0;
    mBlendMode = BlendMode::NORMAL_ID;
    mDrawCount = 0;
}

// Keeps the batches the last frame drew and the one to be filled, once the pool has grown past 15
// batches and more than twice that need.
void RenderSupport::trimQuadBatches() {
    const std::size_t used = mCurrentQuadBatchID + 1;
    const std::size_t total = mQuadBatches.size();
    // Example: 40 batches with 10 used are cut back to 10. 16 batches with 10 used stay, since 16
    // <= 20.
    if (total <= 15 || total <= 2 * used) return;
    for (std::size_t remaining = total; remaining > used; --remaining) {
        mQuadBatches.back()->dispose();
        mQuadBatches.pop_back();
    }
}

// Batches tint every vertex unless the current engine's profile is one of the two baseline ones,
// on which the texture-only programs save fill rate.
bool RenderSupport::profileTintsEverything() {
    const Vovuvuzo* const engine = Vovuvuzo::current();
    // Without an engine the profile is empty, matches neither baseline profile, and every vertex
    // is tinted.
    const std::string_view profile = engine ? std::string_view(engine->profile()) : std::string_view();
    return profile != platform::Context3DProfile::BASELINE_CONSTRAINED &&
           profile != platform::Context3DProfile::BASELINE;
}

std::shared_ptr<QuadBatch> RenderSupport::createQuadBatch() {
    auto batch = std::make_shared<QuadBatch>(QuadBatch::Contents::DrawnOnly);
    batch->setForceTinted(profileTintsEverything());
    return batch;
}

void RenderSupport::clear(std::uint32_t rgb, double alpha) {
    clearContext(rgb, alpha);
}

void RenderSupport::raiseDrawCount(std::uint32_t count) {
    mDrawCount += static_cast<int>(count);
}

int RenderSupport::drawCount() const {
    return mDrawCount;
}

void RenderSupport::transformMatrixForObject(platform::Matrix& matrix, const DisplayObject& object) {
    MatrixUtil::prependMatrix(matrix, object.transformationMatrix());
}

void RenderSupport::setDefaultBlendFactors(bool premultipliedAlpha) {
    setBlendFactors(premultipliedAlpha, BlendMode::NORMAL);
}

void RenderSupport::setBlendFactors(bool premultipliedAlpha, std::string_view blendMode) {
    const BlendMode::Factors& factors = BlendMode::getBlendFactors(blendMode, premultipliedAlpha);
    if (platform::Context3D* const context = currentContext()) context->setBlendFactors(factors[0], factors[1]);
}

void RenderSupport::clearContext(std::uint32_t rgb, double alpha) {
    platform::Context3D* const context = currentContext();
    if (!context) return;
    // Each 0..255 channel becomes 0..1: 0xFF8000 gives 1.0, about 0.502 and 0.0.
    context->clear(Color::getRed(rgb) / 255.0, Color::getGreen(rgb) / 255.0, Color::getBlue(rgb) / 255.0, alpha);
}

std::shared_ptr<platform::Program3D> RenderSupport::assembleAgal(std::string_view vertexShader,
                                                                 std::string_view fragmentShader,
                                                                 std::shared_ptr<platform::Program3D> resultProgram) {
    // A given program is uploaded into directly, so no context is needed then. The upload replaces
    // whatever the program held.
    if (!resultProgram) {
        platform::Context3D* const context = currentContext();
        if (!context) throw MissingContextError();
        resultProgram = context->createProgram();
    }
    AgalAssembler& assembler = sharedAssembler();
    const AgalAssembler::Bytes vertexProgram = assembler.assemble(AgalAssembler::VERTEX, vertexShader, 1, false);
    const AgalAssembler::Bytes fragmentProgram = assembler.assemble(AgalAssembler::FRAGMENT, fragmentShader, 1, false);
    resultProgram->upload(vertexProgram, fragmentProgram);
    return resultProgram;
}

std::string RenderSupport::getTextureLookupFlags(std::string_view format, bool mipMapping, bool repeat,
                                                 std::string_view smoothing) {
    // Example: a COMPRESSED format with mipmapping, repeat and smoothing "none" gives
    // "<2d,repeat,dxt1,nearest,mipnearest>". Any smoothing other than "none" or "bilinear" takes
    // the linear, miplinear branch, and no mipmapping always gives mipnone.
    std::string options = repeat ? "<2d,repeat" : "<2d,clamp";
    if (format == platform::Context3DTextureFormat::COMPRESSED) {
        options += ",dxt1";
    } else if (format == platform::Context3DTextureFormat::COMPRESSED_ALPHA) {
        options += ",dxt5";
    }
    if (smoothing == "none") {
        options += mipMapping ? ",nearest,mipnearest" : ",nearest,mipnone";
    } else if (smoothing == "bilinear") {
        options += mipMapping ? ",linear,mipnearest" : ",linear,mipnone";
    } else {
        options += mipMapping ? ",linear,miplinear" : ",linear,mipnone";
    }
    return options + ">";
}

}  // namespace vovuvuzo
