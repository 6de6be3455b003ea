#pragma once

#include <cstddef>
#include <memory>

#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DProvider.h"

namespace benchsupport {

// A GPU context that checks and keeps state as every context does and then does nothing: no
// pixels, no buffer contents, no recording. Benchmarks use it to time the CPU side of drawing.
class NullContext3D : public platform::Context3D {
public:
    explicit NullContext3D(std::string profile = "baselineConstrained");
    ~NullContext3D() override;

    static platform::Context3DProvider provider();
    // The same; `made` holds the latest context made.
    static platform::Context3DProvider provider(std::shared_ptr<NullContext3D>& made);

    // The 32-bit values written into this context's vertex buffers so far.
    std::size_t vertexValuesWritten() const noexcept { return *mVertexValuesWritten; }

protected:
    int maxBackBufferSize() const noexcept override { return 8192; }
    void applyBackBuffer() override {}
    void clearTarget(const ClearRequest&) override {}
    void presentFrame() override {}
    void drawIndexed(const std::shared_ptr<platform::IndexBuffer3D>&, int, int) override {}
    void readBackBuffer(platform::BitmapData&) override {}
    std::shared_ptr<platform::Program3D> makeProgram() override;
    std::shared_ptr<platform::VertexBuffer3D> makeVertexBuffer(int numVertices, int data32PerVertex,
                                                               platform::BufferUsage usage) override;
    std::shared_ptr<platform::IndexBuffer3D> makeIndexBuffer(int numIndices, platform::BufferUsage usage) override;
    std::shared_ptr<platform::Texture> makeTexture(int width, int height, platform::TextureFormat format,
                                                   bool renderTarget) override;
    std::shared_ptr<platform::RectangleTexture> makeRectangleTexture(int width, int height,
                                                                     platform::TextureFormat format,
                                                                     bool renderTarget) override;
    void releaseAll() noexcept override {}

private:
    // Shared with the vertex buffers, which count into it.
    std::shared_ptr<std::size_t> mVertexValuesWritten = std::make_shared<std::size_t>(0);
};

}  // namespace benchsupport
