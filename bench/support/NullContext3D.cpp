/*
 * A Context3D whose factories return resources that keep their link, id and sizes through the base
 * classes but send nothing anywhere, so the engine above runs its full path at no driver cost.
 * Each resource takes an id from nextResourceId. Vertex buffers are the one thing that records
 * anything: each shares the context's counter and adds to it the number of floats it was given.
 * provider() gives a HeadlessStage a factory for such contexts.
 */
#include "support/NullContext3D.h"

namespace benchsupport {

namespace {

using platform::Context3DLink;

class NullProgram3D : public platform::Program3D {
public:
    NullProgram3D(std::shared_ptr<const Context3DLink> link, int id) noexcept : Program3D(std::move(link), id) {}

protected:
    void install(const platform::AgalProgram&, const platform::AgalProgram&) override {}
    void release() noexcept override {}
};

class NullVertexBuffer3D : public platform::VertexBuffer3D {
public:
    NullVertexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, int numVertices, int data32PerVertex,
                       std::shared_ptr<std::size_t> valuesWritten) noexcept
        : VertexBuffer3D(std::move(link), id, numVertices, data32PerVertex), mValuesWritten(std::move(valuesWritten)) {}

protected:
    // Counts floats, not vertices or bytes: writing 4 vertices of 5 values each adds 20.
    void write(int, std::span<const float> values) override { *mValuesWritten += values.size(); }
    void release() noexcept override {}

private:
    // Shared ownership keeps the counter alive for any buffer that outlives its context.
    std::shared_ptr<std::size_t> mValuesWritten;
};

class NullIndexBuffer3D : public platform::IndexBuffer3D {
public:
    NullIndexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, int numIndices)
        : IndexBuffer3D(std::move(link), id, numIndices) {}

protected:
    void write(int, std::span<const std::uint16_t>) override {}
    void release() noexcept override {}
};

class NullTexture : public platform::Texture {
public:
    NullTexture(std::shared_ptr<const Context3DLink> link, int id, int width, int height,
                platform::TextureFormat format, bool renderTarget) noexcept
        : Texture(std::move(link), id, width, height, format, renderTarget) {}

protected:
    void writeLevel(int, int, int, std::span<const std::uint32_t>, int) override {}
    // Claiming block compression lets compressed uploads reach writeCompressedLevel, where they
    // are dropped just as uncompressed ones are.
    bool supportsBlockCompression() const noexcept override { return true; }
    void writeCompressedLevel(int, int, int, std::span<const std::uint8_t>) override {}
    void release() noexcept override {}
};

class NullRectangleTexture : public platform::RectangleTexture {
public:
    NullRectangleTexture(std::shared_ptr<const Context3DLink> link, int id, int width, int height,
                         bool renderTarget) noexcept
        : RectangleTexture(std::move(link), id, width, height, platform::TextureFormat::Bgra, renderTarget) {}

protected:
    void writeLevel(int, int, int, std::span<const std::uint32_t>, int) override {}
    void release() noexcept override {}
};

}  // namespace

NullContext3D::NullContext3D(std::string profile) : Context3D(std::move(profile), "Null") {}

NullContext3D::~NullContext3D() {
    // loseContext runs while the object is still a NullContext3D, before the base destructor.
    loseContext();
}

platform::Context3DProvider NullContext3D::provider() {
    // The first argument is ignored; only the profile reaches the context.
    return [](const std::string&, const std::string& profile) -> std::shared_ptr<platform::Context3D> {
        return std::make_shared<NullContext3D>(profile);
    };
}

platform::Context3DProvider NullContext3D::provider(std::shared_ptr<NullContext3D>& made) {
    // The context is also stored into made, which is captured by reference so the caller can reach
    // it; made must outlive every call of the returned provider.
    return [&made](const std::string&, const std::string& profile) -> std::shared_ptr<platform::Context3D> {
        made = std::make_shared<NullContext3D>(profile);
        return made;
    };
}

std::shared_ptr<platform::Program3D> NullContext3D::makeProgram() {
    return std::make_shared<NullProgram3D>(link(), nextResourceId());
}

std::shared_ptr<platform::VertexBuffer3D> NullContext3D::makeVertexBuffer(int numVertices, int data32PerVertex,
                                                                          platform::BufferUsage) {
    // Every vertex buffer gets the same counter, so the context's total sums all of them.
    return std::make_shared<NullVertexBuffer3D>(link(), nextResourceId(), numVertices, data32PerVertex,
                                                mVertexValuesWritten);
}

std::shared_ptr<platform::IndexBuffer3D> NullContext3D::makeIndexBuffer(int numIndices, platform::BufferUsage) {
    return std::make_shared<NullIndexBuffer3D>(link(), nextResourceId(), numIndices);
}

std::shared_ptr<platform::Texture> NullContext3D::makeTexture(int width, int height, platform::TextureFormat format,
                                                              bool renderTarget) {
    return std::make_shared<NullTexture>(link(), nextResourceId(), width, height, format, renderTarget);
}

std::shared_ptr<platform::RectangleTexture> NullContext3D::makeRectangleTexture(int width, int height,
                                                                                platform::TextureFormat,
                                                                                bool renderTarget) {
    // The format argument is dropped here, and NullRectangleTexture always passes Bgra to its
    // base.
    return std::make_shared<NullRectangleTexture>(link(), nextResourceId(), width, height, renderTarget);
}

}  // namespace benchsupport
