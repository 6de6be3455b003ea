#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/geom/Rectangle.h"
#include "platform/gpu/Context3DClearMask.h"
#include "platform/gpu/Context3DState.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/RectangleTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/VertexBuffer3D.h"

namespace platform {

class BitmapData;

// The GPU context the engine draws through: back buffer, programs, buffers, textures, render
// state and draw calls. Implementations: GlContext3D (OpenGL 3.3 core) and RecordingContext3D
// (unit tests). This class checks every argument and keeps the state (Context3DState); the
// implementations only carry out what it has checked.
//
// Conventions: names of settings are those of the Context3D* constant sets (an unknown name throws
// ArgumentError 2008); the back buffer and texture targets have their row 0 at the picture's top,
// as do scissor rectangles and read-backs; texture coordinate v = 0 samples a texture's row 0.
// Once the context is lost or disposed, driverInfo() is "Disposed", its objects are inert and
// every operation but dispose() throws Error 3694.
class Context3D {
public:
    Context3D(const Context3D&) = delete;
    Context3D& operator=(const Context3D&) = delete;
    virtual ~Context3D();

    // Video textures are not available on this platform.
    static constexpr bool supportsVideoTexture() noexcept { return false; }

    std::string driverInfo() const;
    const std::string& profile() const noexcept { return mProfile; }
    bool enableErrorChecking() const noexcept { return mEnableErrorChecking; }
    // When on, the implementation checks the GPU's own error state after each operation.
    void setEnableErrorChecking(bool enabled) noexcept { mEnableErrorChecking = enabled; }
    int backBufferWidth() const noexcept { return mState.backBuffer.width; }
    int backBufferHeight() const noexcept { return mState.backBuffer.height; }
    bool isDisposed() const noexcept { return !mLink->alive; }

    // Anti-aliasing is accepted and not applied; wantsBestResolution has no effect here.
    void configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil = true,
                             bool wantsBestResolution = false);
    // Clears the whole current target (the scissor rectangle does not apply). Colours 0..1.
    void clear(double red = 0.0, double green = 0.0, double blue = 0.0, double alpha = 1.0, double depth = 1.0,
               std::uint32_t stencil = 0, std::uint32_t mask = Context3DClearMask::ALL);
    void present();
    // Copies the back buffer into the bitmap's top-left area, top row first.
    void drawToBitmapData(BitmapData& destination);
    // Loses the context for good (recreate false), or drops it and has its Stage3D deliver a new
    // one on a later turn (recreate true, the default).
    void dispose(bool recreate = true);

    void setDepthTest(bool depthMask, std::string_view passCompareMode);
    void setCulling(std::string_view triangleFaceToCull);
    void setStencilActions(std::string_view triangleFace = "frontAndBack", std::string_view compareMode = "always",
                           std::string_view actionOnBothPass = "keep", std::string_view actionOnDepthFail = "keep",
                           std::string_view actionOnDepthPassStencilFail = "keep");
    void setStencilReferenceValue(std::uint32_t referenceValue, std::uint32_t readMask = 255,
                                  std::uint32_t writeMask = 255);
    // Pixels of the current target, top-left origin; null switches scissoring off.
    void setScissorRectangle(const Rectangle* rectangle);
    void setBlendFactors(std::string_view sourceFactor, std::string_view destinationFactor);
    void setRenderToTexture(const std::shared_ptr<TextureBase>& texture, bool enableDepthAndStencil = false,
                            int antiAlias = 0);
    void setRenderToBackBuffer();

    std::shared_ptr<Program3D> createProgram();
    void setProgram(const std::shared_ptr<Program3D>& program);
    // Sets numRegisters registers (4 values each; -1: as many as data holds) from firstRegister.
    void setProgramConstantsFromVector(std::string_view programType, int firstRegister, std::span<const double> data,
                                       int numRegisters = -1);
    // Sets four registers from a 4x4 matrix given as its 16 raw values in column order. Transposed,
    // register firstRegister + i holds row i, so that m44 computes matrix * vector.
    void setProgramConstantsFromMatrix(std::string_view programType, int firstRegister,
                                       std::span<const double, 16> rawData, bool transposedMatrix = false);

    std::shared_ptr<VertexBuffer3D> createVertexBuffer(int numVertices, int data32PerVertex,
                                                       std::string_view bufferUsage = "staticDraw");
    std::shared_ptr<IndexBuffer3D> createIndexBuffer(int numIndices, std::string_view bufferUsage = "staticDraw");
    // A null buffer unbinds the attribute (offset and format are then ignored).
    void setVertexBufferAt(int index, const std::shared_ptr<VertexBuffer3D>& buffer, int bufferOffset = 0,
                           std::string_view format = "float4");
    // A null texture unbinds the sampler.
    void setTextureAt(int sampler, const std::shared_ptr<TextureBase>& texture);
    // Draws numTriangles triangles (-1: to the end of the buffer) from firstIndex with the current
    // program, bindings and state. Throws when the program, an attribute or a texture it uses is
    // missing, a texture it samples is the render target, or an index exceeds a bound buffer.
    void drawTriangles(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex = 0, int numTriangles = -1);

    // Power-of-two sides, at most 2048 ("baseline", "baselineConstrained") or 4096 (other profiles).
    std::shared_ptr<Texture> createTexture(int width, int height, std::string_view format,
                                           bool optimizeForRenderToTexture, int streamingLevels = 0);
    std::shared_ptr<RectangleTexture> createRectangleTexture(int width, int height, std::string_view format,
                                                             bool optimizeForRenderToTexture);
    // Always throws IllegalOperationError: see supportsVideoTexture().
    [[noreturn]] void createVideoTexture();

    // Platform side. Makes the context lost now: its objects die and driverInfo() reads
    // "Disposed". Stage3D uses it to simulate a lost device.
    void loseContext() noexcept;
    // Platform side. Called by dispose(true) after the loss, to have a new context delivered.
    void setRecreateRequest(std::function<void()> request) { mRecreateRequest = std::move(request); }

    const Context3DState& state() const noexcept { return mState; }
    int maxTextureSize() const noexcept;

protected:
    Context3D(std::string profile, std::string driverInfo);

    const std::shared_ptr<Context3DLink>& link() const noexcept { return mLink; }
    int nextResourceId() noexcept { return ++mResourceCount; }

    struct ClearRequest {
        float red, green, blue, alpha, depth;
        std::uint32_t stencil;
        std::uint32_t mask;
    };

    virtual int maxBackBufferSize() const noexcept = 0;
    virtual void applyBackBuffer() = 0;
    virtual void clearTarget(const ClearRequest& request) = 0;
    virtual void presentFrame() = 0;
    virtual void drawIndexed(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex, int numTriangles) = 0;
    virtual void readBackBuffer(BitmapData& destination) = 0;
    virtual std::shared_ptr<Program3D> makeProgram() = 0;
    virtual std::shared_ptr<VertexBuffer3D> makeVertexBuffer(int numVertices, int data32PerVertex,
                                                             BufferUsage usage) = 0;
    virtual std::shared_ptr<IndexBuffer3D> makeIndexBuffer(int numIndices, BufferUsage usage) = 0;
    virtual std::shared_ptr<Texture> makeTexture(int width, int height, TextureFormat format, bool renderTarget) = 0;
    virtual std::shared_ptr<RectangleTexture> makeRectangleTexture(int width, int height, TextureFormat format,
                                                                   bool renderTarget) = 0;
    // Frees everything the implementation holds for the context; its objects are already inert.
    // Implementations also call loseContext() from their destructor.
    virtual void releaseAll() noexcept = 0;

    // The recording implementation logs every operation with its arguments as text.
    virtual bool recordsCalls() const noexcept { return false; }
    virtual void recordCall(std::string_view /*operation*/, std::string /*arguments*/) {}

private:
    void requireAlive() const;
    void requireOwn(const Context3DResource& resource) const;
    void requireTarget() const;
    void checkDraw(const IndexBuffer3D& indexBuffer, int firstIndex, int numTriangles) const;
    void setConstants(ProgramType type, int firstRegister, std::span<const float> values);
    template <class... Args>
    void record(std::string_view operation, const Args&... arguments);

    std::shared_ptr<Context3DLink> mLink;
    std::string mProfile;
    std::string mDriverInfo;
    bool mEnableErrorChecking = false;
    int mResourceCount = 0;
    Context3DState mState;
    std::function<void()> mRecreateRequest;
};

}  // namespace platform
