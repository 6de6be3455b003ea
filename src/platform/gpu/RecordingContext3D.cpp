/*
 * Implements the recording context's hooks. Resources are recording subclasses that keep uploaded
 * data in memory, clears become stored colours, draws become state snapshots, and presents become
 * a count. The Context3D base calls these overrides, and the static accessors let tests reach what
 * was stored by casting a resource to its recording class. Both texture kinds share
 * RecordingTextureObject, through which clearTarget and textureLevel reach their storage.
 */
#include "platform/gpu/RecordingContext3D.h"

#include <algorithm>
#include <cmath>

#include "platform/media/BitmapData.h"

namespace platform {

namespace {

class RecordingProgram3D : public Program3D {
public:
    RecordingProgram3D(std::shared_ptr<const Context3DLink> link, int id) noexcept : Program3D(std::move(link), id) {}

protected:
    // Nothing to install: Program3D::upload has already parsed both programs and keeps them
    // itself.
    void install(const AgalProgram& /*vertex*/, const AgalProgram& /*fragment*/) override {}
    void release() noexcept override {}
};

class RecordingVertexBuffer3D : public VertexBuffer3D {
public:
    RecordingVertexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, int numVertices, int data32PerVertex)
        : VertexBuffer3D(std::move(link), id, numVertices, data32PerVertex),
          mValues(static_cast<std::size_t>(numVertices) * static_cast<std::size_t>(data32PerVertex), 0.0f) {}

    std::span<const float> values() const noexcept { return mValues; }

protected:
    // Values are laid out vertex after vertex, so vertex 2 of a buffer with 3 floats per vertex
    // starts at value 6.
    void write(int startVertex, std::span<const float> values) override {
        std::copy(values.begin(), values.end(),
                  mValues.begin() + static_cast<std::ptrdiff_t>(startVertex) * data32PerVertex());
    }
    void release() noexcept override {}

private:
    std::vector<float> mValues;
};

class RecordingIndexBuffer3D : public IndexBuffer3D {
public:
    RecordingIndexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, int numIndices)
        : IndexBuffer3D(std::move(link), id, numIndices) {}

    std::span<const std::uint16_t> values() const noexcept { return storedIndices(); }

protected:
    // The base class has already stored the narrowed indices, which values() reads back, so there
    // is nothing more to keep.
    void write(int /*startOffset*/, std::span<const std::uint16_t> /*values*/) override {}
    void release() noexcept override {}
};

class RecordingTexture : public Texture, public RecordingTextureObject {
public:
    // The storage gets one slot per mip level that the texture reports.
    RecordingTexture(std::shared_ptr<const Context3DLink> link, int id, int width, int height, TextureFormat format,
                     bool renderTarget)
        : Texture(std::move(link), id, width, height, format, renderTarget), mStorage(width, height, levelCount()) {}

    RecordingTextureStorage& storage() noexcept override { return mStorage; }
    const RecordingTextureStorage& storage() const noexcept override { return mStorage; }

protected:
    void writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength) override {
        mStorage.writeLevel(level, width, height, pixels, rowLength);
    }
    // Reported as available so compressed uploads are recorded rather than refused.
    bool supportsBlockCompression() const noexcept override { return true; }
    void writeCompressedLevel(int level, int width, int height, std::span<const std::uint8_t> blocks) override {
        mStorage.writeCompressedLevel(level, width, height, blocks);
    }
    void release() noexcept override {}

private:
    RecordingTextureStorage mStorage;
};

class RecordingRectangleTexture : public RectangleTexture, public RecordingTextureObject {
public:
    // The format is always Bgra and the storage holds a single level, matching a texture without
    // mipmaps.
    RecordingRectangleTexture(std::shared_ptr<const Context3DLink> link, int id, int width, int height,
                              bool renderTarget)
        : RectangleTexture(std::move(link), id, width, height, TextureFormat::Bgra, renderTarget),
          mStorage(width, height, 1) {}

    RecordingTextureStorage& storage() noexcept override { return mStorage; }
    const RecordingTextureStorage& storage() const noexcept override { return mStorage; }

protected:
    void writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength) override {
        mStorage.writeLevel(level, width, height, pixels, rowLength);
    }
    void release() noexcept override {}

private:
    RecordingTextureStorage mStorage;
};

// Packs unit-range channels into ARGB with alpha in the top byte, rounding each to the nearest
// step. Red 1 and alpha 0.5 give 255 and 128 (lround of 127.5), so the result is 0x80FF0000.
std::uint32_t argb(float red, float green, float blue, float alpha) noexcept {
    auto channel = [](float value) { return static_cast<std::uint32_t>(std::lround(value * 255.0f)); };
    return channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

}  // namespace

RecordingContext3D::RecordingContext3D(std::string profile, std::string driverInfo)
    : Context3D(std::move(profile), std::move(driverInfo)) {}

// Loses the context when it is destroyed, the same step a simulated loss takes, so resources that
// outlive it through shared pointers turn inert.
RecordingContext3D::~RecordingContext3D() {
    loseContext();
}

// Each call of the provider makes a fresh context with the requested profile; the render mode is
// ignored and driverInfo is copied into the lambda.
Context3DProvider RecordingContext3D::provider(std::string driverInfo) {
    return [driverInfo](const std::string& /*renderMode*/, const std::string& profile) -> std::shared_ptr<Context3D> {
        return std::make_shared<RecordingContext3D>(profile, driverInfo);
    };
}

std::vector<std::string> RecordingContext3D::operations() const {
    std::vector<std::string> names;
    names.reserve(mCalls.size());
    for (const Call& call : mCalls) names.push_back(call.operation);
    return names;
}

void RecordingContext3D::recordCall(std::string_view operation, std::string arguments) {
    mCalls.push_back({std::string(operation), std::move(arguments)});
}

// Configuring the back buffer forgets any earlier clear colour, leaving it 0.
void RecordingContext3D::applyBackBuffer() { mBackBufferColor = 0; }

void RecordingContext3D::clearTarget(const ClearRequest& request) {
    // Only a colour clear leaves something to record; depth and stencil clears are ignored.
    if (!(request.mask & Context3DClearMask::COLOR)) return;
    const std::uint32_t color = argb(request.red, request.green, request.blue, request.alpha);
    // With a texture bound as render target, its level 0 is filled at the texture's full size. The
    // reference cast throws std::bad_cast for a texture not made by a recording context.
    if (const auto& texture = state().renderTarget.texture) {
        dynamic_cast<RecordingTextureObject&>(*texture).storage().fillLevel0(texture->width(), texture->height(),
                                                                             color);
    } else {
        mBackBufferColor = color;
    }
}

void RecordingContext3D::drawIndexed(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex,
                                     int numTriangles) {
    // Copies the whole state as it is now and shares the index buffer, so later changes do not
    // alter the recorded draw.
    mDraws.push_back({state(), indexBuffer, firstIndex, numTriangles});
}

void RecordingContext3D::readBackBuffer(BitmapData& destination) {
    const BackBufferSettings& back = state().backBuffer;
    // Only the overlap is filled: a 100x50 back buffer read into an 80x80 bitmap fills 80x50
    // pixels and leaves rows 50 to 79 as they were.
    const auto width = static_cast<std::size_t>(std::min(back.width, destination.width()));
    const auto height = static_cast<std::size_t>(std::min(back.height, destination.height()));
    // An opaque destination gets full alpha OR-ed in; a transparent one takes the stored
    // premultiplied colour as it is.
    const std::uint32_t color = mBackBufferColor | (destination.transparent() ? 0 : 0xFF000000u);
    // Rows step by the destination's width, not by the filled width.
    const auto rowLength = static_cast<std::size_t>(destination.width());
    auto pixels = destination.pixels();
    for (std::size_t y = 0; y < height; ++y) {
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * rowLength), width, color);
    }
}

std::shared_ptr<Program3D> RecordingContext3D::makeProgram() {
    // Every resource gets the next id from the base and the context's link.
    return std::make_shared<RecordingProgram3D>(link(), nextResourceId());
}

std::shared_ptr<VertexBuffer3D> RecordingContext3D::makeVertexBuffer(int numVertices, int data32PerVertex,
                                                                     BufferUsage /*usage*/) {
    return std::make_shared<RecordingVertexBuffer3D>(link(), nextResourceId(), numVertices, data32PerVertex);
}

std::shared_ptr<IndexBuffer3D> RecordingContext3D::makeIndexBuffer(int numIndices, BufferUsage /*usage*/) {
    return std::make_shared<RecordingIndexBuffer3D>(link(), nextResourceId(), numIndices);
}

std::shared_ptr<Texture> RecordingContext3D::makeTexture(int width, int height, TextureFormat format,
                                                         bool renderTarget) {
    return std::make_shared<RecordingTexture>(link(), nextResourceId(), width, height, format, renderTarget);
}

std::shared_ptr<RectangleTexture> RecordingContext3D::makeRectangleTexture(int width, int height,
                                                                           TextureFormat /*format*/,
                                                                           bool renderTarget) {
    // The requested format is dropped; RecordingRectangleTexture always passes Bgra.
    return std::make_shared<RecordingRectangleTexture>(link(), nextResourceId(), width, height, renderTarget);
}

std::span<const float> RecordingContext3D::vertexData(const VertexBuffer3D& buffer) noexcept {
    // A pointer cast yields null for a buffer of another context, which gives an empty span.
    const auto* recorded = dynamic_cast<const RecordingVertexBuffer3D*>(&buffer);
    return recorded ? recorded->values() : std::span<const float>();
}

std::span<const std::uint16_t> RecordingContext3D::indexData(const IndexBuffer3D& buffer) noexcept {
    const auto* recorded = dynamic_cast<const RecordingIndexBuffer3D*>(&buffer);
    return recorded ? recorded->values() : std::span<const std::uint16_t>();
}

const RecordedImage* RecordingContext3D::textureLevel(const TextureBase& texture, int level) noexcept {
    const auto* recorded = dynamic_cast<const RecordingTextureObject*>(&texture);
    // Also null for a level index out of range or a level never written.
    return recorded ? recorded->storage().level(level) : nullptr;
}

}  // namespace platform
