#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "platform/geom/Matrix3D.h"

namespace vovuvuzo {

// A display object that draws a number of quads with one draw call. The render support fills
// pooled batches with the quads of a frame; a flattened sprite keeps its subtree compiled into
// batches of its own.
class QuadBatch : public DisplayObject {
public:
    QuadBatch() = default;

    // Compiles the object and its subtree into the batches, in the object's own space (its own
    // transformation, alpha and filter are left to its owner). The array is reused: its first batch
    // is reset and refilled, surplus batches are disposed and removed. Raises
    // IllegalOperationError "Sprite3D objects cannot be flattened" for a subtree holding a Sprite3D.
    static void compile(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches);
    // Merges batches of equal state, disposing and removing the merged ones.
    static void optimize(std::vector<std::shared_ptr<QuadBatch>>& quadBatches);

    // Draws the batch with the model-view-projection matrix; an empty blend mode uses the batch's
    // own. An empty batch draws nothing.
    virtual void renderCustom(const platform::Matrix3D& mvpMatrix, double parentAlpha = 1.0,
                              std::string_view blendMode = {});
    // Empties the batch for refilling.
    virtual void reset();
    int numQuads() const noexcept { return mNumQuads; }

    platform::Rectangle& getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const override;
    void render(RenderSupport& support, double parentAlpha) override;
    void dispose() override;

    std::string_view className() const noexcept override { return "QuadBatch"; }

private:
    int mNumQuads = 0;
};

}  // namespace vovuvuzo
