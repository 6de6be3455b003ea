/*
 * Validates every Context3D call, records it as text when the implementation asks for that,
 * updates the shared Context3DState, and only then calls the virtual hook that does the GPU work.
 * Each public method follows this order: it checks that the context is alive, parses names and
 * checks ranges, records the call, and writes state. A call that throws therefore leaves both the
 * state and the log unchanged. The link's alive flag is what isDisposed reads, and loseContext
 * clears it. configureBackBuffer, or a render-to-texture target, must come before clear and
 * drawTriangles. drawTriangles also needs a program that has been set and uploaded.
 */
#include "platform/gpu/Context3D.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string>

#include "platform/gpu/Context3DProfile.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

constexpr int NULL_PARAMETER_ID = 2007;
constexpr int MAX_VERTICES = 65535;
constexpr int MAX_DATA32_PER_VERTEX = 64;
constexpr int MAX_INDICES = 524287;

[[noreturn]] void throwNull(const char* parameter) {
    throw TypeError("Parameter " + std::string(parameter) + " must be non-null.", NULL_PARAMETER_ID);
}

[[noreturn]] void throwDisposed() {
    throw Error("The object was disposed by an earlier call of dispose() on it.", Context3DResource::DISPOSED_ID);
}

// Clamps to 0..1 before narrowing: 1.5 becomes 1 and -0.2 becomes 0.
float unitInterval(double value) noexcept {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// Argument texts of recorded calls.
std::string describe(std::string_view text) {
    return std::string(text);
}
std::string describe(bool value) {
    return value ? "true" : "false";
}
std::string describe(int value) {
    return std::to_string(value);
}
std::string describe(std::uint32_t value) {
    return std::to_string(value);
}
std::string describe(double value) {
    char buffer[32];
    // std::to_chars writes the shortest text that reads back as the same double, and 32 characters
    // hold any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
std::string describe(const Rectangle* rectangle) {
    if (!rectangle) return "null";
    return "(" + describe(rectangle->x) + ", " + describe(rectangle->y) + ", " + describe(rectangle->width) + ", " +
           describe(rectangle->height) + ")";
}
template <class T>
std::string describe(std::span<const T> values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + describe(values[i]);
    return text + "]";
}
// A fixed-extent span such as the 16 matrix values cannot be deduced as std::span<const T>, so
// this overload converts it to a dynamic span first.
template <class T, std::size_t N>
std::string describe(std::span<const T, N> values) {
    return describe(std::span<const T>(values));
}
template <class T>
std::string describe(const std::shared_ptr<T>& resource) {
    return resource ? "#" + std::to_string(resource->id()) : "null";
}

bool isPowerOfTwo(int value) noexcept {
    // The value > 0 test runs first, so the unsigned cast never sees a negative number: 512
    // passes, while 384, 0 and -4 fail.
    return value > 0 && std::has_single_bit(static_cast<unsigned>(value));
}

}  // namespace

// The link holds the alive flag that isDisposed reads; loseContext clears it.
Context3D::Context3D(std::string profile, std::string driverInfo)
    : mLink(std::make_shared<Context3DLink>(this)), mProfile(std::move(profile)), mDriverInfo(std::move(driverInfo)) {}

Context3D::~Context3D() = default;

template <class... Args>
void Context3D::record(std::string_view operation, const Args&... arguments) {
    // Returns before building any argument text, so contexts that do not record pay nothing.
    if (!recordsCalls()) return;
    std::string text;
    ((text += (text.empty() ? "" : ", ") + describe(arguments)), ...);
    recordCall(operation, std::move(text));
}

std::string Context3D::driverInfo() const {
    return isDisposed() ? "Disposed" : mDriverInfo;
}

int Context3D::maxTextureSize() const noexcept {
    // Only the two baseline profile names get the smaller limit; any other profile string,
    // including an unknown one, gets 4096.
    return mProfile == Context3DProfile::BASELINE || mProfile == Context3DProfile::BASELINE_CONSTRAINED ? 2048 : 4096;
}

void Context3D::requireAlive() const {
    if (isDisposed()) throwDisposed();
}

void Context3D::requireOwn(const Context3DResource& resource) const {
    // Ownership is checked before disposal, so a foreign object is reported as foreign even if it
    // is also disposed.
    if (!resource.belongsTo(*this)) throw Error("The object was made by a different Context3D.");
    if (resource.isDisposed()) throwDisposed();
}

void Context3D::requireTarget() const {
    // When a texture is the target, the back buffer does not need to be configured; only the
    // texture has to be alive.
    if (const auto& target = mState.renderTarget.texture) {
        if (target->isDisposed()) throwDisposed();
    } else if (!mState.backBuffer.configured) {
        throw Error("The back buffer is not configured: call configureBackBuffer first.");
    }
}

void Context3D::configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                                    bool wantsBestResolution) {
    requireAlive();
    const int limit = maxBackBufferSize();
    if (width < 1 || height < 1 || width > limit || height > limit) {
        throw RangeError("Back buffer size " + std::to_string(width) + "x" + std::to_string(height) +
                         " is outside 1.." + std::to_string(limit) + ".");
    }
    record("configureBackBuffer", width, height, antiAlias, enableDepthAndStencil, wantsBestResolution);
    // The configured flag set here is what requireTarget, present and drawToBitmapData check.
    mState.backBuffer = {width, height, antiAlias, enableDepthAndStencil, true};
    applyBackBuffer();
}

void Context3D::clear(double red, double green, double blue, double alpha, double depth, std::uint32_t stencil,
                      std::uint32_t mask) {
    requireAlive();
    requireTarget();
    record("clear", red, green, blue, alpha, depth, stencil, mask);
    // The stencil value is cut to 8 bits (0x1FF becomes 0xFF), and mask keeps only the bits of
    // Context3DClearMask::ALL.
    clearTarget({unitInterval(red), unitInterval(green), unitInterval(blue), unitInterval(alpha), unitInterval(depth),
                 stencil & 0xFF, mask & Context3DClearMask::ALL});
}

void Context3D::present() {
    requireAlive();
    if (!mState.backBuffer.configured)
        throw Error("The back buffer is not configured: call configureBackBuffer first.");
    record("present");
    presentFrame();
}

void Context3D::drawToBitmapData(BitmapData& destination) {
    requireAlive();
    if (!mState.backBuffer.configured)
        throw Error("The back buffer is not configured: call configureBackBuffer first.");
    record("drawToBitmapData");
    readBackBuffer(destination);
}

void Context3D::dispose(bool recreate) {
    // Repeated calls do nothing. The call is recorded before the loss, and the recreate callback
    // runs only if one was set.
    if (isDisposed()) return;
    record("dispose", recreate);
    loseContext();
    if (recreate && mRecreateRequest) mRecreateRequest();
}

void Context3D::loseContext() noexcept {
    if (isDisposed()) return;
    // The flag is cleared first, so isDisposed is already true while releaseAll runs. Resetting
    // mState afterwards drops its references to the program, buffers, textures and render target,
    // and also unconfigures the back buffer.
    mLink->alive = false;
    releaseAll();
    mState = Context3DState{};
}

void Context3D::setDepthTest(bool depthMask, std::string_view passCompareMode) {
    requireAlive();
    // Names are parsed before anything is recorded or stored, so an unknown name throws and leaves
    // the state as it was.
    const CompareMode compare = GpuNames::compareMode(passCompareMode, "passCompareMode");
    record("setDepthTest", depthMask, passCompareMode);
    mState.depthMask = depthMask;
    mState.depthCompare = compare;
}

void Context3D::setCulling(std::string_view triangleFaceToCull) {
    requireAlive();
    const TriangleFace face = GpuNames::triangleFace(triangleFaceToCull, "triangleFaceToCull");
    record("setCulling", triangleFaceToCull);
    mState.culling = face;
}

void Context3D::setStencilActions(std::string_view triangleFace, std::string_view compareMode,
                                  std::string_view actionOnBothPass, std::string_view actionOnDepthFail,
                                  std::string_view actionOnDepthPassStencilFail) {
    requireAlive();
    const TriangleFace face = GpuNames::triangleFace(triangleFace, "triangleFace");
    const StencilFaceActions actions{
        GpuNames::compareMode(compareMode, "compareMode"),
        GpuNames::stencilAction(actionOnBothPass, "actionOnBothPass"),
        GpuNames::stencilAction(actionOnDepthFail, "actionOnDepthFail"),
        GpuNames::stencilAction(actionOnDepthPassStencilFail, "actionOnDepthPassStencilFail")};
    record("setStencilActions", triangleFace, compareMode, actionOnBothPass, actionOnDepthFail,
           actionOnDepthPassStencilFail);
    // FrontAndBack sets both sides; a face other than these three changes neither.
    if (face == TriangleFace::Front || face == TriangleFace::FrontAndBack) mState.frontStencil = actions;
    if (face == TriangleFace::Back || face == TriangleFace::FrontAndBack) mState.backStencil = actions;
}

void Context3D::setStencilReferenceValue(std::uint32_t referenceValue, std::uint32_t readMask,
                                         std::uint32_t writeMask) {
    requireAlive();
    record("setStencilReferenceValue", referenceValue, readMask, writeMask);
    // Each value keeps its low 8 bits: a reference value of 300 is stored as 44.
    mState.stencilReference = referenceValue & 0xFF;
    mState.stencilReadMask = readMask & 0xFF;
    mState.stencilWriteMask = writeMask & 0xFF;
}

void Context3D::setScissorRectangle(const Rectangle* rectangle) {
    requireAlive();
    record("setScissorRectangle", rectangle);
    // The rectangle is copied, so the caller's pointer does not need to outlive the call.
    mState.scissor = rectangle ? std::optional<Rectangle>(*rectangle) : std::nullopt;
}

void Context3D::setBlendFactors(std::string_view sourceFactor, std::string_view destinationFactor) {
    requireAlive();
    const BlendFactor source = GpuNames::blendFactor(sourceFactor, "sourceFactor");
    const BlendFactor destination = GpuNames::blendFactor(destinationFactor, "destinationFactor");
    record("setBlendFactors", sourceFactor, destinationFactor);
    mState.blendSource = source;
    mState.blendDestination = destination;
}

void Context3D::setRenderToTexture(const std::shared_ptr<TextureBase>& texture, bool enableDepthAndStencil,
                                   int antiAlias) {
    requireAlive();
    if (!texture) throwNull("texture");
    requireOwn(*texture);
    // Only Bgra textures can be render targets; requireOwn has already refused foreign or disposed
    // textures.
    if (texture->format() != TextureFormat::Bgra)
        throw ArgumentError("A compressed texture cannot be a render target.");
    record("setRenderToTexture", texture, enableDepthAndStencil, antiAlias);
    mState.renderTarget = {texture, enableDepthAndStencil, antiAlias};
}

void Context3D::setRenderToBackBuffer() {
    requireAlive();
    record("setRenderToBackBuffer");
    mState.renderTarget = {};
}

std::shared_ptr<Program3D> Context3D::createProgram() {
    requireAlive();
    record("createProgram");
    return makeProgram();
}

void Context3D::setProgram(const std::shared_ptr<Program3D>& program) {
    requireAlive();
    // A null program is accepted and clears the current program; a later draw then throws.
    if (program) requireOwn(*program);
    record("setProgram", program);
    mState.program = program;
}

void Context3D::setConstants(ProgramType type, int firstRegister, std::span<const float> values) {
    const bool vertex = type == ProgramType::Vertex;
    float* bank = vertex ? mState.vertexConstants.data() : mState.fragmentConstants.data();
    const int registers = vertex ? AgalProgram::VERTEX_CONSTANTS : AgalProgram::FRAGMENT_CONSTANTS;
    // Any values that do not fill a whole register are dropped by the integer division.
    const int count = static_cast<int>(values.size()) / Context3DState::REGISTER_FLOATS;
    // The check is written as count > registers - firstRegister so it cannot overflow. With R
    // registers, starting at R - 2 with 3 registers fails.
    if (firstRegister < 0 || count > registers - firstRegister) {
        throw RangeError("Constant registers " + std::to_string(firstRegister) + " to " +
                         std::to_string(firstRegister + count - 1) + " are outside 0.." +
                         std::to_string(registers - 1) + ".");
    }
    std::copy(values.begin(), values.end(), bank + firstRegister * Context3DState::REGISTER_FLOATS);
    // The counter of the bank that was written goes up by one each time.
    ++(vertex ? mState.vertexConstantsVersion : mState.fragmentConstantsVersion);
}

void Context3D::setProgramConstantsFromVector(std::string_view programType, int firstRegister,
                                              std::span<const double> data, int numRegisters) {
    requireAlive();
    const ProgramType type = GpuNames::programType(programType, "programType");
    // With -1, the count comes from the data: 10 values give 2 registers, and the last 2 values
    // are ignored.
    const int registers =
        numRegisters == -1 ? static_cast<int>(data.size() / Context3DState::REGISTER_FLOATS) : numRegisters;
    if (registers < 0 || data.size() < static_cast<std::size_t>(registers) * Context3DState::REGISTER_FLOATS) {
        throw RangeError("The constant data holds fewer than " + std::to_string(registers) + " registers.");
    }
    // This cap keeps the stack buffer below from overflowing; the smaller fragment bank, if it is
    // smaller, is checked by setConstants.
    if (registers > AgalProgram::VERTEX_CONSTANTS) {
        throw RangeError("More constant registers than a program has: " + std::to_string(registers) + ".");
    }
    float values[AgalProgram::VERTEX_CONSTANTS * Context3DState::REGISTER_FLOATS];
    const auto count = static_cast<std::size_t>(registers) * Context3DState::REGISTER_FLOATS;
    std::transform(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count), values,
                   [](double value) { return static_cast<float>(value); });
    setConstants(type, firstRegister, std::span<const float>(values, count));
    // This call is recorded after setConstants, so a range error raised there is not logged.
    record("setProgramConstantsFromVector", programType, firstRegister, data, numRegisters);
}

void Context3D::setProgramConstantsFromMatrix(std::string_view programType, int firstRegister,
                                              std::span<const double, 16> rawData, bool transposedMatrix) {
    requireAlive();
    const ProgramType type = GpuNames::programType(programType, "programType");
    float values[16];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Raw data is in column order: element (row r, column c) sits at 4c + r.
            const std::size_t source = transposedMatrix ? static_cast<std::size_t>(4 * column + row)
                                                        : static_cast<std::size_t>(4 * row + column);
            // Without transposition the raw order is copied, so register i gets raw values 4i to
            // 4i+3, which is column i of the matrix.
            values[4 * row + column] = static_cast<float>(rawData[source]);
        }
    }
    setConstants(type, firstRegister, values);
    record("setProgramConstantsFromMatrix", programType, firstRegister, rawData, transposedMatrix);
}

std::shared_ptr<VertexBuffer3D> Context3D::createVertexBuffer(int numVertices, int data32PerVertex,
                                                              std::string_view bufferUsage) {
    requireAlive();
    const BufferUsage usage = GpuNames::bufferUsage(bufferUsage, "bufferUsage");
    if (numVertices < 1 || numVertices > MAX_VERTICES || data32PerVertex < 1 ||
        data32PerVertex > MAX_DATA32_PER_VERTEX) {
        throw RangeError("A vertex buffer holds 1.." + std::to_string(MAX_VERTICES) + " vertices of 1.." +
                         std::to_string(MAX_DATA32_PER_VERTEX) + " values each.");
    }
    record("createVertexBuffer", numVertices, data32PerVertex, bufferUsage);
    return makeVertexBuffer(numVertices, data32PerVertex, usage);
}

std::shared_ptr<IndexBuffer3D> Context3D::createIndexBuffer(int numIndices, std::string_view bufferUsage) {
    requireAlive();
    const BufferUsage usage = GpuNames::bufferUsage(bufferUsage, "bufferUsage");
    // Usage is parsed before the count is checked, so an unknown usage name is reported first.
    if (numIndices < 1 || numIndices > MAX_INDICES) {
        throw RangeError("An index buffer holds 1.." + std::to_string(MAX_INDICES) + " indices.");
    }
    record("createIndexBuffer", numIndices, bufferUsage);
    return makeIndexBuffer(numIndices, usage);
}

void Context3D::setVertexBufferAt(int index, const std::shared_ptr<VertexBuffer3D>& buffer, int bufferOffset,
                                  std::string_view format) {
    requireAlive();
    if (index < 0 || index >= AgalProgram::ATTRIBUTES)
        throw RangeError("Vertex attribute index " + std::to_string(index) + " is outside 0..7.");
    // A null buffer unbinds before the format is parsed, so the format text is not checked in this
    // case.
    if (!buffer) {
        record("setVertexBufferAt", index, buffer);
        mState.vertexBuffers[static_cast<std::size_t>(index)] = {};
        return;
    }
    requireOwn(*buffer);
    const VertexFormat vertexFormat = GpuNames::vertexFormat(format, "format");
    // The enum value counts as the attribute's number of 32-bit values: at offset 2, a format
    // whose value is 4 needs data32PerVertex of at least 6.
    if (bufferOffset < 0 || bufferOffset + static_cast<int>(vertexFormat) > buffer->data32PerVertex()) {
        throw RangeError("Attribute at offset " + std::to_string(bufferOffset) + " does not fit a vertex of " +
                         std::to_string(buffer->data32PerVertex()) + " values.");
    }
    record("setVertexBufferAt", index, buffer, bufferOffset, format);
    mState.vertexBuffers[static_cast<std::size_t>(index)] = {buffer, bufferOffset, vertexFormat};
}

void Context3D::setTextureAt(int sampler, const std::shared_ptr<TextureBase>& texture) {
    requireAlive();
    if (sampler < 0 || sampler >= AgalProgram::SAMPLERS)
        throw RangeError("Sampler " + std::to_string(sampler) + " is outside 0..7.");
    if (texture) requireOwn(*texture);
    record("setTextureAt", sampler, texture);
    mState.textures[static_cast<std::size_t>(sampler)] = texture;
}

void Context3D::checkDraw(const IndexBuffer3D& indexBuffer, int firstIndex, int numTriangles) const {
    requireTarget();
    // Dividing the indices left by 3 bounds the triangles: with 12 indices and firstIndex 3, 3
    // triangles pass and 4 throw.
    if (firstIndex < 0 || numTriangles < 0 || numTriangles > (indexBuffer.numIndices() - firstIndex) / 3) {
        throw RangeError("Drawing " + std::to_string(numTriangles) + " triangles from index " +
                         std::to_string(firstIndex) + " leaves the index buffer of " +
                         std::to_string(indexBuffer.numIndices()) + ".");
    }
    const auto& program = mState.program;
    if (!program || !program->isUploaded()) throw Error("A program must be set and uploaded before drawing.");
    if (program->isDisposed()) throwDisposed();
    // The highest index over the drawn range must be below the vertex count of every buffer the
    // program reads.
    const int highest = indexBuffer.highestIndex(firstIndex, numTriangles * 3);
    const std::uint8_t attributes = program->vertexProgram()->attributesUsed();
    for (int i = 0; i < AgalProgram::ATTRIBUTES; ++i) {
        // Bit i of attributesUsed marks attribute va i as read; attributes the program does not
        // read need no buffer.
        if (!(attributes & (1 << i))) continue;
        const auto& buffer = mState.vertexBuffers[static_cast<std::size_t>(i)].buffer;
        if (!buffer) throw Error("The program reads va" + std::to_string(i) + ", which has no vertex buffer set.");
        if (buffer->isDisposed()) throwDisposed();
        if (highest >= buffer->numVertices()) {
            throw RangeError("Index " + std::to_string(highest) + " exceeds the " +
                             std::to_string(buffer->numVertices()) + " vertices of the buffer at va" +
                             std::to_string(i) + ".");
        }
    }
    const auto& samplers = program->fragmentProgram()->samplers();
    for (std::size_t i = 0; i < samplers.size(); ++i) {
        if (!samplers[i]) continue;
        const auto& texture = mState.textures[i];
        if (!texture) throw Error("The program samples fs" + std::to_string(i) + ", which has no texture set.");
        if (texture->isDisposed()) throwDisposed();
        // Compared by pointer, so only the very texture bound as the target is refused.
        if (texture == mState.renderTarget.texture) {
            throw Error("The texture at fs" + std::to_string(i) + " is the render target and cannot be sampled.");
        }
    }
}

void Context3D::drawTriangles(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex, int numTriangles) {
    requireAlive();
    if (!indexBuffer) throwNull("indexBuffer");
    requireOwn(*indexBuffer);
    // -1 means everything from firstIndex to the end: 12 indices from 3 give 3 triangles. The max
    // keeps this from going negative.
    const int triangles = numTriangles == -1 ? std::max(0, (indexBuffer->numIndices() - firstIndex) / 3) : numTriangles;
    checkDraw(*indexBuffer, firstIndex, triangles);
    // The original numTriangles, -1 included, is what gets logged, not the resolved count.
    record("drawTriangles", indexBuffer, firstIndex, numTriangles);
    // Zero triangles still passes every check, but no draw is issued.
    if (triangles > 0) drawIndexed(indexBuffer, firstIndex, triangles);
}

std::shared_ptr<Texture> Context3D::createTexture(int width, int height, std::string_view format,
                                                  bool optimizeForRenderToTexture, int streamingLevels) {
    requireAlive();
    const TextureFormat textureFormat = GpuNames::textureFormat(format, "format");
    const int limit = maxTextureSize();
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || width > limit || height > limit) {
        throw ArgumentError("Texture size " + std::to_string(width) + "x" + std::to_string(height) +
                            " must be powers of two up to " + std::to_string(limit) + ".");
    }
    record("createTexture", width, height, format, optimizeForRenderToTexture, streamingLevels);
    // streamingLevels is only recorded; it is not passed on to the implementation.
    return makeTexture(width, height, textureFormat, optimizeForRenderToTexture);
}

std::shared_ptr<RectangleTexture> Context3D::createRectangleTexture(int width, int height, std::string_view format,
                                                                    bool optimizeForRenderToTexture) {
    requireAlive();
    if (GpuNames::textureFormat(format, "format") != TextureFormat::Bgra) {
        throw ArgumentError("Rectangle textures take the format \"bgra\" only.");
    }
    const int limit = maxTextureSize();
    if (width < 1 || height < 1 || width > limit || height > limit) {
        throw ArgumentError("Texture size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
                            std::to_string(limit) + ".");
    }
    record("createRectangleTexture", width, height, format, optimizeForRenderToTexture);
    return makeRectangleTexture(width, height, TextureFormat::Bgra, optimizeForRenderToTexture);
}

void Context3D::createVideoTexture() {
    // No requireAlive here, so this throws the same IllegalOperationError on a disposed context.
    throw IllegalOperationError("Video textures are not supported on this platform.");
}

}  // namespace platform
