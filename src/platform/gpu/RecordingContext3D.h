#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DProvider.h"
#include "platform/gpu/RecordingTextureStorage.h"

namespace platform {

// A Context3D for unit tests: it checks everything exactly as the GL context does, draws
// nothing, and records instead: every operation with its arguments as text, a snapshot of the
// state at every draw, uploaded buffer and texture contents, and the colours cleared into the back
// buffer (which drawToBitmapData reads back) and into texture targets. As nothing is drawn, the
// back buffer is one colour: it is kept as that colour, not as pixels.
class RecordingContext3D : public Context3D {
public:
    struct Call {
        std::string operation;  // "setBlendFactors"
        std::string arguments;  // "one, oneMinusSourceAlpha"; objects as "#id", null as "null"
    };

    struct Draw {
        Context3DState state;
        std::shared_ptr<IndexBuffer3D> indexBuffer;
        int firstIndex;
        int numTriangles;
    };

    explicit RecordingContext3D(std::string profile = "baselineConstrained", std::string driverInfo = "Recording");
    ~RecordingContext3D() override;

    // Recording contexts with the given driver information ("... Software ..." makes them count as
    // software renderers).
    static Context3DProvider provider(std::string driverInfo = "Recording");

    const std::vector<Call>& calls() const noexcept { return mCalls; }
    // The operation names of calls(), in order.
    std::vector<std::string> operations() const;
    void clearCalls() noexcept { mCalls.clear(); }
    const std::vector<Draw>& draws() const noexcept { return mDraws; }
    // Forgets the recorded draws; drawCount() counts from 0 again.
    void clearDraws() noexcept { mDraws.clear(); }
    int drawCount() const noexcept { return static_cast<int>(mDraws.size()); }
    int presentCount() const noexcept { return mPresents; }

    // What was uploaded into an object of a recording context (empty / null otherwise).
    static std::span<const float> vertexData(const VertexBuffer3D& buffer) noexcept;
    static std::span<const std::uint16_t> indexData(const IndexBuffer3D& buffer) noexcept;
    static const RecordedImage* textureLevel(const TextureBase& texture, int level) noexcept;

protected:
    int maxBackBufferSize() const noexcept override { return 8192; }
    void applyBackBuffer() override;
    void clearTarget(const ClearRequest& request) override;
    void presentFrame() override { ++mPresents; }
    void drawIndexed(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex, int numTriangles) override;
    void readBackBuffer(BitmapData& destination) override;
    std::shared_ptr<Program3D> makeProgram() override;
    std::shared_ptr<VertexBuffer3D> makeVertexBuffer(int numVertices, int data32PerVertex, BufferUsage usage) override;
    std::shared_ptr<IndexBuffer3D> makeIndexBuffer(int numIndices, BufferUsage usage) override;
    std::shared_ptr<Texture> makeTexture(int width, int height, TextureFormat format, bool renderTarget) override;
    std::shared_ptr<RectangleTexture> makeRectangleTexture(int width, int height, TextureFormat format,
                                                           bool renderTarget) override;
    void releaseAll() noexcept override {}
    bool recordsCalls() const noexcept override { return true; }
    void recordCall(std::string_view operation, std::string arguments) override;

private:
    std::vector<Call> mCalls;
    std::vector<Draw> mDraws;
    int mPresents = 0;
    // The colour last cleared into the back buffer (premultiplied ARGB), 0 once it is configured.
    std::uint32_t mBackBufferColor = 0;
};

}  // namespace platform
