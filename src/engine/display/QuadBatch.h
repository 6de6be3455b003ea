#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/CompactColor.h"
#include "engine/display/DisplayObject.h"
#include "engine/utils/VertexData.h"
#include "platform/geom/Matrix3D.h"

namespace platform {
class Context3D;
class IndexBuffer3D;
class Program3D;
class Stage3D;
class VertexBuffer3D;
}  // namespace platform

namespace vovuvuzo {

class DisplayObjectContainer;
class FragmentFilter;
class Image;
class Quad;
class Texture;

// A display object that draws up to MAX_NUM_QUADS quads sharing one render state (texture with its
// repeat flag, smoothing, tint, blend mode) with one draw call. Quads are copied in with their
// transformation applied, so one matrix serves the whole batch; the GPU buffers follow the vertex
// data and are rebuilt from it when the GPU context is replaced. The render support fills pooled
// batches with the quads of a frame; flattened sprites and text keep batches of their own.
//
// A batch listens for "context3DCreate" on the Stage3D of the engine current when it was made; a
// batch made without a current engine does not.
//
// Vertices reach the GPU form (mGpuVertexData) in these places only:
// - addQuadWithBlendModeId writes the positions and texture coordinates of a quad of the compact
//   form's colour straight into it: nearly every image of a frame takes this way, plain, faded or
//   tinted alike, and it keeps the cost of images down; in a batch that is only drawn it writes a
//   quad of another colour straight into the full form, its colour worked out once;
// - writeVertices writes added quads and batches through their matrix into both forms; a batch that
//   is only drawn writes them straight into the full GPU form, their alpha scaled there, each quad's
//   colour worked out once when its four vertices share it;
// - writeGpuVertices copies the vertex data after the setters changed it;
// - useFullGpuForm widens the quads in use of the compact form where they lie when a quad of
//   another colour, or a batch, joins it.
class QuadBatch : public DisplayObject {
public:
    static constexpr int MAX_NUM_QUADS = 16383;
    static constexpr std::string_view QUAD_PROGRAM_NAME = "QB_q";

    // What a batch keeps of the quads added to it. A batch that is only drawn and never read (the
    // render support's pooled ones) writes the quads it takes at full alpha in their GPU form alone:
    // its vertex colours, alphas, bounds and clones do not follow them, and while it holds quads of
    // one colour alone that colour is not uploaded with every vertex.
    enum class Contents { Readable, DrawnOnly };

    explicit QuadBatch(Contents contents = Contents::Readable);
    ~QuadBatch() override;

    // Compiles the object and its subtree into the batches, with every transformation, alpha and
    // blend mode below the object applied, in the object's own space (its own transformation, alpha
    // and filter are left to its owner). Children without a visible area add nothing; filters
    // below the object are compiled into their output; masks and clip rectangles below it are not
    // applied (each is reported with a trace line). The array is reused: its batches are reset and
    // refilled, missing ones are made and surplus ones disposed and removed. Raises
    // IllegalOperationError "Sprite3D objects cannot be flattened" for a subtree holding a Sprite3D,
    // platform::Error "Unsupported display object: <namespace::Class>" for an object that is no
    // container, quad or quad batch; the array then holds what was filled so far.
    static void compile(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches);
    // Merges every batch into the first earlier one that accepts its state (also across batches of
    // other states in between, whose quads are then drawn later), disposing and removing it.
    static void optimize(std::vector<std::shared_ptr<QuadBatch>>& quadBatches);

    // The program name of a textured batch: "QB_i." and the hexadecimal bit field of tint (1),
    // mipmaps (2), repeat (4), smoothing "none" (8) or "trilinear" (0x10), format "compressed"
    // (0x20) or "compressedAlpha" (0x40).
    static const std::string& getImageProgramName(bool tinted, bool mipMap = true, bool repeat = false,
                                                  std::string_view format = "bgra",
                                                  std::string_view smoothing = "bilinear");

    // A new batch holding copies of the used quads (its capacity is their number), with the tint,
    // texture, smoothing, blend mode and alpha of this one.
    std::shared_ptr<QuadBatch> clone() const;

    // Draws the batch with the model-view-projection matrix in one draw call; an empty blend mode
    // uses the batch's own. An empty batch, or one whose texture was disposed, draws nothing.
    // Raises MissingContextError "Vovuvuzo context is missing" when buffers must be made without a
    // GPU context.
    virtual void renderCustom(const platform::Matrix3D& mvpMatrix, double parentAlpha = 1.0,
                              std::string_view blendMode = {});
    // Empties the batch for refilling; capacity, buffers, blend mode, tint and alpha mode stay.
    virtual void reset();

    void addImage(const Image& image, double parentAlpha = 1.0, const platform::Matrix* modelViewMatrix = nullptr,
                  std::string_view blendMode = {});
    // Appends the quad through the matrix (its own transformation without one), its alpha scaled by
    // parentAlpha, in the named blend mode (its own without one). An empty batch takes over the
    // quad's state; otherwise callers ask isStateChange first. Raises platform::Error "Exceeded
    // maximum number of quads!" when full.
    void addQuad(const Quad& quad, double parentAlpha = 1.0, const std::shared_ptr<Texture>& texture = nullptr,
                 std::string_view smoothing = {}, const platform::Matrix* modelViewMatrix = nullptr,
                 std::string_view blendMode = {});
    // Appends every quad of the other batch; the capacity grows to exactly what is needed. Raises
    // platform::Error "Exceeded maximum number of quads!" when they cannot fit.
    void addQuadBatch(const QuadBatch& quadBatch, double parentAlpha = 1.0,
                      const platform::Matrix* modelViewMatrix = nullptr, std::string_view blendMode = {});
    // Whether numQuads quads of this state cannot join the batch. Allocates nothing.
    bool isStateChange(bool tinted, double parentAlpha, const std::shared_ptr<Texture>& texture,
                       std::string_view smoothing, std::string_view blendMode, int numQuads = 1) const;

    // isStateChange, addQuad and addQuadBatch for a caller that holds the blend mode as its number
    // and the matrix itself, as the render support does for every quad of a frame: no blend mode is
    // looked up by its name and none is taken from the quad.
    bool isStateChangeWithBlendModeId(bool tinted, double parentAlpha, const std::shared_ptr<Texture>& texture,
                                      std::string_view smoothing, BlendMode::Id blendMode, int numQuads) const;
    void addQuadWithBlendModeId(const Quad& quad, double parentAlpha, const std::shared_ptr<Texture>& texture,
                                std::string_view smoothing, const platform::Matrix& modelViewMatrix,
                                BlendMode::Id blendMode);
    void addQuadBatchWithBlendModeId(const QuadBatch& quadBatch, double parentAlpha,
                                     const platform::Matrix& modelViewMatrix, BlendMode::Id blendMode);

    void transformQuad(int quadID, const platform::Matrix& transformation);
    std::uint32_t getVertexColor(int quadID, int vertexID) const;
    void setVertexColor(int quadID, int vertexID, std::uint32_t color);
    double getVertexAlpha(int quadID, int vertexID) const;
    void setVertexAlpha(int quadID, int vertexID, double alpha);
    std::uint32_t getQuadColor(int quadID) const;
    void setQuadColor(int quadID, std::uint32_t color);
    double getQuadAlpha(int quadID) const;
    void setQuadAlpha(int quadID, double alpha);
    // Overwrites a slot with the quad through the quad's own transformation; count and state stay.
    void setQuad(int quadID, const Quad& quad);
    platform::Rectangle& getQuadBounds(int quadID, const platform::Matrix* transformationMatrix,
                                       platform::Rectangle& result) const;
    platform::Rectangle getQuadBounds(int quadID, const platform::Matrix* transformationMatrix = nullptr) const;

    int numQuads() const noexcept { return mNumQuads; }
    // Whether the batch's colours matter: its vertices are not all white and opaque, its own alpha is
    // below 1, or it is tinted by force.
    bool tinted() const noexcept { return carriesTint() || mForceTinted; }
    const std::shared_ptr<Texture>& texture() const noexcept { return mTexture; }
    const std::string& smoothing() const noexcept { return *mSmoothing; }
    bool premultipliedAlpha() const noexcept { return mVertexData.premultipliedAlpha(); }
    bool batchable() const noexcept { return mBatchable; }
    void setBatchable(bool value) noexcept { mBatchable = value; }
    bool forceTinted() const noexcept { return mForceTinted; }
    void setForceTinted(bool value) noexcept { mForceTinted = value; }
    int capacity() const noexcept { return mVertexData.numVertices() / 4; }
    // Raises platform::Error "Capacity must be > 0" for 0 or less; above MAX_NUM_QUADS it is
    // clamped; quads past a smaller capacity are dropped.
    void setCapacity(int value);

    platform::Rectangle& getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const override;
    void render(RenderSupport& support, double parentAlpha) override;
    // Stops listening for new contexts, releases the buffers and empties the batch.
    void dispose() override;

    std::string_view className() const noexcept override { return "QuadBatch"; }

protected:
    void onVertexDataChanged() noexcept { mSyncRequired = true; }

    VertexData mVertexData;

private:
    // The render support hands the images of a frame in through the two below.
    friend class RenderSupport;

    // addQuadWithBlendModeId with the quad's drawn vertices given, which spares a caller that knows
    // the quad's class the virtual call; the vertices must be the quad's own drawn ones.
    void addQuadWithBlendModeId(const Quad& quad, const VertexData& drawnVertices, double parentAlpha,
                                const std::shared_ptr<Texture>& texture, std::string_view smoothing,
                                const platform::Matrix& modelViewMatrix, BlendMode::Id blendMode);
    // isStateChangeWithBlendModeId for one image with its own texture and smoothing: an image of the
    // batch's texture, stored smoothing name, tint and blend mode joins a batch with room after a
    // comparison of those alone.
    bool isStateChangeForImage(const Image& image, double parentAlpha, BlendMode::Id blendMode) const;

    // Adds the object's quads from batch quadBatchID on (-1: the object is the root of the
    // compilation) and answers the index of the last batch used.
    static int compileObject(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches,
                             int quadBatchID, const platform::Matrix& transformationMatrix, double alpha,
                             std::string_view blendMode, bool ignoreCurrentFilter);
    static int compileFiltered(DisplayObject& object, FragmentFilter& filter,
                               std::vector<std::shared_ptr<QuadBatch>>& quadBatches, int quadBatchID,
                               const platform::Matrix& transformationMatrix, double alpha, std::string_view blendMode);
    static int compileChildren(DisplayObjectContainer& container, std::vector<std::shared_ptr<QuadBatch>>& quadBatches,
                               int quadBatchID, const platform::Matrix& transformationMatrix, double alpha,
                               std::string_view blendMode);
    // Starts a new batch after quadBatchID when the state does not fit the current one.
    static int batchFor(std::vector<std::shared_ptr<QuadBatch>>& quadBatches, int quadBatchID, bool tinted,
                        double alpha, const std::shared_ptr<Texture>& texture, std::string_view smoothing,
                        std::string_view blendMode, int numQuads);

    void onContextCreated();
    // Whether the vertices are not all white and opaque or the batch's own alpha is below 1.
    bool carriesTint() const noexcept { return mTinted || alpha() < 1.0; }
    // Whether quads of the tint (their own, or from an alpha) can join the batch as far as tint goes.
    bool takesTint(bool tinted) const noexcept;
    // Marks the batch tinted once a vertex takes a colour other than white or an alpha below 1.
    void noteTint(bool tinted) noexcept { mTinted = mTinted || tinted; }
    // Appends or overwrites numVertices vertices (whole quads) from vertexID on with the first ones of
    // source, positions through the matrix and alphas scaled, in both forms.
    void writeVertices(const VertexData& source, int vertexID, int numVertices, const platform::Matrix& matrix,
                       double alpha);
    // Brings the vertices' GPU form up to date with the vertex data after a change there.
    void writeGpuVertices(int vertexID, int numVertices);
    void useFullGpuForm();
    void bindColors(platform::Context3D& context);
    void expand();
    void createBuffers();
    void destroyBuffers() noexcept;
    void syncBuffers();
    void stopListeningForContexts() noexcept;
    std::shared_ptr<platform::Program3D> getProgram(bool tinted) const;

    int mNumQuads = 0;
    bool mSyncRequired = false;
    bool mBatchable = false;
    bool mForceTinted = false;
    bool mTinted = false;
    std::shared_ptr<Texture> mTexture;
    // A stored name (TextureSmoothing::intern).
    const std::string* mSmoothing;
    // The vertices as the vertex buffer holds them (32-bit floats), written as quads are added and
    // uploaded as they stand: in VertexData's layout, or, while a batch that is only drawn holds
    // quads of one colour alone, x, y, u, v (the compact form). Sized for the full layout of the
    // capacity either way, so that the compact form widens in place.
    std::vector<float> mGpuVertexData;
    // The colour of the compact form's quads.
    CompactColor mCompactColor;
    // Floats per vertex of the GPU form.
    std::size_t mGpuStride = VertexData::ELEMENTS_PER_VERTEX;
    // Contents::DrawnOnly: quads at full alpha are written in the GPU form only.
    bool mKeepsVertexData;
    std::shared_ptr<platform::VertexBuffer3D> mVertexBuffer;
    // White vertices: bound as the compact form's colours, for programs that read them.
    std::shared_ptr<platform::VertexBuffer3D> mWhiteBuffer;
    std::vector<std::uint32_t> mIndexData;
    std::shared_ptr<platform::IndexBuffer3D> mIndexBuffer;
    // The Stage3D whose "context3DCreate" the batch listens for, while it does.
    platform::Stage3D* mStage3D = nullptr;
    std::weak_ptr<const void> mStage3DLifetime;
};

}  // namespace vovuvuzo
