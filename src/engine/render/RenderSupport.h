#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/BlendMode.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Rectangle.h"
#include "platform/geom/Vector3D.h"

namespace platform {
class Program3D;
}  // namespace platform

namespace vovuvuzo {

class DisplayObject;
class Image;
class Quad;
class QuadBatch;
class Texture;

// The render state of a frame: the 2D and 3D model-view stacks and the projections, the blend mode,
// the draw count, the clip-rectangle and mask stacks and the pool of quad batches into which the
// display tree hands its quads. Every operation is virtual so that a subclass can observe drawing.
//
// The projection maps the visible stage area to clip space twice: orthographically for 2D objects
// and in perspective (from the stage's camera) for 3D ones; both agree on the plane z = 0.
class RenderSupport {
public:
    RenderSupport();
    RenderSupport(const RenderSupport&) = delete;
    RenderSupport& operator=(const RenderSupport&) = delete;
    virtual ~RenderSupport();

    // Disposes every quad batch of the pool.
    virtual void dispose();

    // Projects the area (x, y, width, height) of the stage onto the target. A stage size <= 0 is the
    // area's size; without a camera the camera sits centred in front of the stage at the distance
    // that gives a field of view of 1 radian across the stage width.
    virtual void setProjectionMatrix(double x, double y, double width, double height, double stageWidth = 0.0,
                                     double stageHeight = 0.0, const platform::Vector3D* cameraPosition = nullptr);
    // The same with the current engine's stage size and camera (the area's size and the default
    // camera without a current engine).
    virtual void setOrthographicProjection(double x, double y, double width, double height);

    virtual void loadIdentity();
    virtual void translateMatrix(double dx, double dy);
    virtual void rotateMatrix(double angle);
    virtual void scaleMatrix(double sx, double sy);
    virtual void prependMatrix(const platform::Matrix& matrix);
    // Prepends the object's transformation matrix to the model-view matrix.
    virtual void transformMatrix(const DisplayObject& object);
    virtual void pushMatrix();
    // Sets the model-view matrix to the one on top of the stack with the object's transformation
    // prepended: a container pushes its own matrix once and places each of its children from it.
    // Raises std::logic_error when the stack is empty.
    virtual void transformMatrixFromTop(const DisplayObject& object);
    // Raises std::logic_error when the stack is empty.
    virtual void popMatrix();
    // Empties both stacks and loads the identity.
    virtual void resetMatrix();
    // The model-view matrix followed by the projection.
    virtual const platform::Matrix& mvpMatrix();
    virtual const platform::Matrix& modelViewMatrix() const;
    virtual const platform::Matrix& projectionMatrix() const;
    virtual void setProjectionMatrix(const platform::Matrix& matrix);

    // Enters a 3D object: the 2D model-view and then the object's 3D matrix are prepended to the 3D
    // model-view, and the 2D model-view starts again from the identity.
    virtual void transformMatrix3D(const DisplayObject& object);
    virtual void pushMatrix3D();
    // Raises std::logic_error when the stack is empty.
    virtual void popMatrix3D();
    // The full model-view-projection as a 4x4 matrix, the 3D model-view included inside 3D objects.
    virtual const platform::Matrix3D& mvpMatrix3D();
    virtual const platform::Matrix3D& projectionMatrix3D() const;
    virtual void setProjectionMatrix3D(const platform::Matrix3D& matrix);

    // Sets the context's blend factors for the current blend mode.
    virtual void applyBlendMode(bool premultipliedAlpha);
    virtual const std::string& blendMode() const;
    // "auto" keeps the current mode.
    virtual void setBlendMode(std::string_view mode);
    BlendMode::Id blendModeId() const noexcept { return mBlendMode; }

    // The texture being drawn into; null for the back buffer.
    virtual const std::shared_ptr<Texture>& renderTarget() const;
    // Selects the target; what was batched is drawn into the previous one first. Masks belong to
    // the target they were drawn into: a newly selected target starts with none in force (stencil
    // reference 0), and selecting again a target selected earlier, and not yet left for good,
    // returns to it and to the masks it had. Raises MissingContextError "Vovuvuzo context is
    // missing" without a GPU context.
    virtual void setRenderTarget(std::shared_ptr<Texture> target, int antiAlias = 0);

    // Pushes a clip rectangle in stage coordinates and answers the clip rectangle now in force: its
    // intersection with the enclosing one.
    virtual platform::Rectangle pushClipRect(const platform::Rectangle& rectangle);
    // Restores the enclosing clip rectangle; nothing happens on an empty stack.
    virtual void popClipRect();
    // Draws what was batched and sets the context's scissor rectangle from the stack: the top
    // rectangle in pixels of the current target (a texture's native size, else the back buffer),
    // cut to the target and never smaller than (0, 0, 1, 1); no scissoring on an empty stack.
    // Nothing but the drawing without a GPU context.
    virtual void applyClipRect();
    // The clip rectangles in force, innermost last.
    std::size_t clipRectStackSize() const noexcept { return mClipRectStackSize; }

    // Adds a mask in force while the masked object draws: the mask's shape is drawn into the
    // stencil buffer (no colour) of the current target, after which only pixels covered by every
    // mask pushed on that target are drawn.
    // A mask on a stage is placed where it is on its stage, any other in the space of the object
    // being masked. Without a GPU context only the list changes. Raises TypeError for a null mask.
    virtual void pushMask(const std::shared_ptr<DisplayObject>& mask);
    // Removes the innermost mask and lowers the stencil again where it raised it; nothing happens
    // when no mask is in force.
    virtual void popMask();
    std::size_t numMasks() const noexcept { return mMasks.size(); }

    // Adds a quad, or a whole quad batch, to the batch being filled; a change of state draws that
    // batch first.
    virtual void batchQuad(const Quad& quad, double parentAlpha, const std::shared_ptr<Texture>& texture = nullptr,
                           std::string_view smoothing = {});
    virtual void batchQuadBatch(const QuadBatch& quadBatch, double parentAlpha);
    // transformMatrixFromTop and batchQuad with the image's texture and smoothing in one call, for
    // an object of exactly the class Image (its transformation and drawn vertices are read without
    // virtual calls). Raises std::logic_error when the stack is empty.
    virtual void batchImageFromTop(const Image& image, double parentAlpha);
    // Draws the batch being filled, if it holds quads, and moves on to the next batch of the pool.
    virtual void finishQuadBatch();
    // Resets the per-frame state: matrices, masks, target selections, batch index, blend mode and
    // draw count; trims the pool when the last frame needed less than half of it; the pool's
    // batches take the tint rule of the current engine's profile.
    virtual void nextFrame();
    // Clears the target with the colour (0xRRGGBB) and alpha.
    virtual void clear(std::uint32_t rgb = 0, double alpha = 0.0);
    // Counts draw calls of objects that draw themselves.
    virtual void raiseDrawCount(std::uint32_t count = 1);
    virtual int drawCount() const;

    // Prepends the object's transformation matrix to the matrix.
    static void transformMatrixForObject(platform::Matrix& matrix, const DisplayObject& object);
    static void setDefaultBlendFactors(bool premultipliedAlpha);
    // The context's blend factors for the mode; raises ArgumentError "Invalid blend mode" for an
    // unknown mode. Does nothing else without a GPU context.
    static void setBlendFactors(bool premultipliedAlpha, std::string_view blendMode = BlendMode::NORMAL);
    // Clears the current context's target (depth 1, stencil 0); nothing without a GPU context.
    static void clearContext(std::uint32_t rgb = 0, double alpha = 0.0);
    // Assembles the two shader sources and uploads them into the program (a new one of the current
    // context when none is given). Raises MissingContextError without a program and a context.
    static std::shared_ptr<platform::Program3D> assembleAgal(std::string_view vertexShader,
                                                              std::string_view fragmentShader,
                                                              std::shared_ptr<platform::Program3D> resultProgram = nullptr);
    // The sampler options of a texture lookup, for example "<2d,clamp,linear,mipnearest>".
    static std::string getTextureLookupFlags(std::string_view format, bool mipMapping, bool repeat = false,
                                             std::string_view smoothing = "bilinear");

private:
    // A target selection still open: the target and the number of masks in force when it was selected.
    struct TargetSelection {
        std::shared_ptr<Texture> target;
        std::size_t masksBefore = 0;
    };

    // Sets the model-view matrix to the top of the stack with the transformation prepended.
    void placeFromTop(const platform::Matrix& transformation);
    void drawMask(DisplayObject& mask);
    void recordTargetSelection(const std::shared_ptr<Texture>& target);
    // The masks pushed since the current target was selected: the stencil reference value in force.
    std::uint32_t masksOnTarget() const noexcept;
    void trimQuadBatches();
    static bool profileTintsEverything();
    static std::shared_ptr<QuadBatch> createQuadBatch();

    platform::Matrix mProjectionMatrix;
    platform::Matrix mModelViewMatrix;
    platform::Matrix mMvpMatrix;
    std::vector<platform::Matrix> mMatrixStack;
    std::size_t mMatrixStackSize = 0;
    platform::Matrix3D mProjectionMatrix3D;
    platform::Matrix3D mModelViewMatrix3D;
    platform::Matrix3D mMvpMatrix3D;
    std::vector<platform::Matrix3D> mMatrixStack3D;
    std::size_t mMatrixStack3DSize = 0;
    int mDrawCount = 0;
    BlendMode::Id mBlendMode = BlendMode::NORMAL_ID;
    std::shared_ptr<Texture> mRenderTarget;
    std::vector<platform::Rectangle> mClipRectStack;
    std::size_t mClipRectStackSize = 0;
    std::vector<std::shared_ptr<QuadBatch>> mQuadBatches;
    std::size_t mCurrentQuadBatchID = 0;
    std::vector<std::shared_ptr<DisplayObject>> mMasks;
    // Outermost first; the back buffer, selected before any mask, is always at the bottom.
    std::vector<TargetSelection> mTargetSelections{TargetSelection{}};
};

}  // namespace vovuvuzo
