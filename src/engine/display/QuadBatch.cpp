#include "engine/display/QuadBatch.h"

#include <algorithm>
#include <array>
#include <map>
#include <typeinfo>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/BlendMode.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Sprite3D.h"
#include "engine/errors/MissingContextError.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/Color.h"
#include "engine/utils/MathUtil.h"
#include "engine/utils/SceneChanges.h"
#include "platform/app/Trace.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DTextureFormat.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "platform/gpu/VertexBuffer3D.h"
#include "platform/util/Error.h"
#include "platform/util/QualifiedClassName.h"

namespace vovuvuzo {

namespace {

using NativeListener = platform::NativeEventDispatcher::NativeListener;

constexpr const char* QUAD_VERTEX_SHADER = "m44 op, va0, vc1 \n"
                                           "mul v0, va1, vc0 \n";
constexpr const char* QUAD_FRAGMENT_SHADER = "mov oc, v0       \n";
constexpr const char* TINTED_IMAGE_VERTEX_SHADER = "m44 op, va0, vc1 \n"
                                                   "mul v0, va1, vc0 \n"
                                                   "mov v1, va2      \n";
constexpr const char* TINTED_IMAGE_FRAGMENT_SHADER = "tex ft1,  v1, fs0 <?\?\?> \n"
                                                     "mul  oc, ft1,  v0       \n";
constexpr const char* IMAGE_VERTEX_SHADER = "m44 op, va0, vc1 \n"
                                            "mov v1, va2      \n";
constexpr const char* IMAGE_FRAGMENT_SHADER = "tex  oc,  v1, fs0 <?\?\?> \n";
constexpr std::string_view SAMPLER_PLACEHOLDER = "<?\?\?>";

// The alpha constant of every draw (vc0), reused.
std::array<double, 4> sRenderAlpha = {1.0, 1.0, 1.0, 1.0};

platform::Context3D* currentContext() noexcept {
    const Vovuvuzo* const engine = Vovuvuzo::current();
    return engine ? engine->context() : nullptr;
}

[[noreturn]] void throwFull() {
    throw platform::Error("Exceeded maximum number of quads!");
}

constexpr std::size_t STRIDE = VertexData::ELEMENTS_PER_VERTEX;
// The compact GPU form of quads of one colour: x, y, u, v.
constexpr std::size_t COMPACT_STRIDE = 4;
constexpr int COMPACT_TEXCOORD_OFFSET = 2;

std::size_t elementOf(int vertexID, std::size_t stride = STRIDE) noexcept {
    return static_cast<std::size_t>(vertexID) * stride;
}

// Whether the matrix neither rotates nor skews (b and c zero) and moves along both axes. Images
// placed by x and y have such matrices, and their positions need only a * x + tx and d * y + ty:
// for finite positions that gives the bits of the general (a * x + c * y) + tx, since c * y is a
// zero, which leaves a * x as it is unless a * x is a zero itself, and then the non-zero tx is the
// sum either way (and likewise for y).
bool scalesAndTranslates(const platform::Matrix& m) noexcept {
    return MathUtil::allZero(m.b, m.c) && !MathUtil::allZero(m.tx) && !MathUtil::allZero(m.ty);
}

// What a writer of the GPU form writes beside the positions: the full form's colours and texture
// coordinates, the compact form's texture coordinates, or the full form's texture coordinates alone
// (its colours written apart).
enum class Form { Full, Compact, FullWithoutColor };

// The attributes of the form, converted one by one so that the compiler sees a straight line of
// conversions instead of a loop.
template <Form Written>
void writeAttributes(const double* source, float* gpu) noexcept {
    static_assert(STRIDE == 8, "x, y, r, g, b, a, u, v");
    if constexpr (Written == Form::Compact) {
        gpu[2] = static_cast<float>(source[6]);
        gpu[3] = static_cast<float>(source[7]);
    } else {
        if constexpr (Written == Form::Full) {
            gpu[2] = static_cast<float>(source[2]);
            gpu[3] = static_cast<float>(source[3]);
            gpu[4] = static_cast<float>(source[4]);
            gpu[5] = static_cast<float>(source[5]);
        }
        gpu[6] = static_cast<float>(source[6]);
        gpu[7] = static_cast<float>(source[7]);
    }
}

// Writes count vertices with their positions mapped through the matrix (as VertexData maps them)
// as 32-bit floats into gpu, in the form. The matrix is read into locals once: the stores cannot
// change it.
template <bool ScalesAndTranslates, Form Written>
void writeGpuTransformed(const double* source, std::size_t count, const platform::Matrix& matrix,
                         float* gpu) noexcept {
    constexpr std::size_t gpuStride = Written == Form::Compact ? COMPACT_STRIDE : STRIDE;
    const platform::Matrix m = matrix;
    for (std::size_t vertex = 0; vertex < count; ++vertex, source += STRIDE, gpu += gpuStride) {
        if constexpr (ScalesAndTranslates) {
            gpu[0] = static_cast<float>(m.a * source[0] + m.tx);
            gpu[1] = static_cast<float>(m.d * source[1] + m.ty);
        } else {
            gpu[0] = static_cast<float>((m.a * source[0] + m.c * source[1]) + m.tx);
            gpu[1] = static_cast<float>((m.d * source[1] + m.b * source[0]) + m.ty);
        }
        writeAttributes<Written>(source, gpu);
    }
}

template <Form Written>
void writeGpuTransformed(const double* source, std::size_t count, const platform::Matrix& m, float* gpu) noexcept {
    if (scalesAndTranslates(m)) {
        writeGpuTransformed<true, Written>(source, count, m, gpu);
    } else {
        writeGpuTransformed<false, Written>(source, count, m, gpu);
    }
}

// Writes count vertices mapped through the matrix as 32-bit floats into gpu (gpuStride floats a
// vertex) and, unless it is null, as they are into numbers.
void writeTransformed(const double* source, std::size_t count, const platform::Matrix& m, float* gpu,
                      std::size_t gpuStride, double* numbers) noexcept {
    if (gpuStride == COMPACT_STRIDE) {
        writeGpuTransformed<Form::Compact>(source, count, m, gpu);
    } else {
        writeGpuTransformed<Form::Full>(source, count, m, gpu);
    }
    if (!numbers) return;
    for (std::size_t vertex = 0; vertex < count; ++vertex, source += STRIDE, numbers += STRIDE) {
        numbers[0] = (m.a * source[0] + m.c * source[1]) + m.tx;
        numbers[1] = (m.d * source[1] + m.b * source[0]) + m.ty;
        std::copy(source + 2, source + STRIDE, numbers + 2);
    }
}

// The colour channels and alpha of a vertex as the full GPU form holds them, its alpha scaled by the
// factor (as VertexData::scaleAlpha scales it) unless that is 1. A premultiplied white vertex, the
// vertex of a faded image, takes the scaled alpha in every channel without a call.
std::array<float, 4> gpuColorOf(const double* vertex, double factor, bool premultipliedAlpha) noexcept {
    constexpr std::size_t colour = VertexData::COLOR_OFFSET;
    if (factor == 1.0) {
        return {static_cast<float>(vertex[colour]), static_cast<float>(vertex[colour + 1]),
                static_cast<float>(vertex[colour + 2]), static_cast<float>(vertex[colour + 3])};
    }
    if (premultipliedAlpha && VertexData::premultipliedWhite(vertex)) {
        const auto alpha = static_cast<float>(VertexData::storedAlpha(vertex[colour + 3] * factor));
        return {alpha, alpha, alpha, alpha};
    }
    std::array<double, 4> channels;
    VertexData::scaledColorAndAlpha(vertex, factor, premultipliedAlpha, channels.data());
    return {static_cast<float>(channels[0]), static_cast<float>(channels[1]), static_cast<float>(channels[2]),
            static_cast<float>(channels[3])};
}

// Writes a quad's four vertices mapped through the matrix as 32-bit floats into gpu, in the full
// form, all of them in the colour given.
template <bool ScalesAndTranslates>
void writeGpuQuadOfOneColor(const double* source, const platform::Matrix& matrix, const std::array<float, 4>& color,
                            float* gpu) noexcept {
    const platform::Matrix m = matrix;
    for (std::size_t vertex = 0; vertex < 4; ++vertex, source += STRIDE, gpu += STRIDE) {
        if constexpr (ScalesAndTranslates) {
            gpu[0] = static_cast<float>(m.a * source[0] + m.tx);
            gpu[1] = static_cast<float>(m.d * source[1] + m.ty);
        } else {
            gpu[0] = static_cast<float>((m.a * source[0] + m.c * source[1]) + m.tx);
            gpu[1] = static_cast<float>((m.d * source[1] + m.b * source[0]) + m.ty);
        }
        gpu[2] = color[0];
        gpu[3] = color[1];
        gpu[4] = color[2];
        gpu[5] = color[3];
        gpu[6] = static_cast<float>(source[6]);
        gpu[7] = static_cast<float>(source[7]);
    }
}

// Writes a quad mapped through the matrix, its alpha scaled by the factor, as 32-bit floats into gpu,
// in the full form. The colour of a quad whose four vertices share it (oneColor), as nearly every
// quad's do, is worked out once; other quads' vertex by vertex.
template <bool ScalesAndTranslates>
void writeGpuQuad(const double* source, const platform::Matrix& matrix, double factor, bool premultipliedAlpha,
                  bool oneColor, float* gpu) noexcept {
    if (oneColor) {
        writeGpuQuadOfOneColor<ScalesAndTranslates>(source, matrix, gpuColorOf(source, factor, premultipliedAlpha), gpu);
        return;
    }
    writeGpuTransformed<ScalesAndTranslates, Form::FullWithoutColor>(source, 4, matrix, gpu);
    for (std::size_t vertex = 0; vertex < 4; ++vertex) {
        const std::array<float, 4> channels = gpuColorOf(source + vertex * STRIDE, factor, premultipliedAlpha);
        std::copy(channels.begin(), channels.end(), gpu + vertex * STRIDE + VertexData::COLOR_OFFSET);
    }
}

void writeGpuQuad(const double* source, const platform::Matrix& m, double factor, bool premultipliedAlpha,
                  bool oneColor, float* gpu) noexcept {
    if (scalesAndTranslates(m)) {
        writeGpuQuad<true>(source, m, factor, premultipliedAlpha, oneColor, gpu);
    } else {
        writeGpuQuad<false>(source, m, factor, premultipliedAlpha, oneColor, gpu);
    }
}

// writeGpuQuad for numQuads quads one after another.
void writeGpuQuads(const double* source, std::size_t numQuads, const platform::Matrix& m, double factor,
                   bool premultipliedAlpha, float* gpu) noexcept {
    for (std::size_t quad = 0; quad < numQuads; ++quad, source += 4 * STRIDE, gpu += 4 * STRIDE) {
        writeGpuQuad(source, m, factor, premultipliedAlpha, CompactColor::sharedBy(source), gpu);
    }
}

// Copies count vertices as they are into gpu, in the full or the compact form.
template <Form Written>
void copyToGpu(const double* source, std::size_t count, float* gpu) noexcept {
    constexpr std::size_t gpuStride = Written == Form::Compact ? COMPACT_STRIDE : STRIDE;
    for (std::size_t vertex = 0; vertex < count; ++vertex, source += STRIDE, gpu += gpuStride) {
        gpu[0] = static_cast<float>(source[0]);
        gpu[1] = static_cast<float>(source[1]);
        writeAttributes<Written>(source, gpu);
    }
}

// Stored names (an image's smoothing, a batch's) match by address; other texts by their characters.
bool sameName(const std::string& stored, std::string_view name) noexcept {
    return (name.data() == stored.data() && name.size() == stored.size()) || name == stored;
}

const std::string& noSmoothing() {
    static const std::string& none = TextureSmoothing::intern({});
    return none;
}

void writeIndices(std::vector<std::uint32_t>& indices, int firstQuad, int endQuad) {
    for (int quad = firstQuad; quad < endQuad; ++quad) {
        const auto vertex = static_cast<std::uint32_t>(quad) * 4;
        const auto slot = static_cast<std::size_t>(quad) * 6;
        indices[slot] = vertex;
        indices[slot + 1] = vertex + 1;
        indices[slot + 2] = vertex + 2;
        indices[slot + 3] = vertex + 1;
        indices[slot + 4] = vertex + 3;
        indices[slot + 5] = vertex + 2;
    }
}

}  // namespace

void QuadBatch::compile(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches) {
    compileObject(object, quadBatches, -1, platform::Matrix(), 1.0, {}, false);
}

int QuadBatch::compileObject(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches,
                             int quadBatchID, const platform::Matrix& transformationMatrix, double alpha,
                             std::string_view blendMode, bool ignoreCurrentFilter) {
    if (dynamic_cast<const Sprite3D*>(&object)) {
        throw platform::IllegalOperationError("Sprite3D objects cannot be flattened");
    }
    double objectAlpha = object.alpha();
    const bool isRoot = quadBatchID == -1;
    if (isRoot) {
        // The root's own transformation, alpha and filter are left to its owner.
        quadBatchID = 0;
        objectAlpha = 1.0;
        blendMode = object.blendMode();
        ignoreCurrentFilter = true;
        if (quadBatches.empty()) {
            quadBatches.push_back(std::make_shared<QuadBatch>());
        } else {
            quadBatches.front()->reset();
        }
    } else {
        if (object.mask()) platform::trace("[Vovuvuzo] Masks are ignored on children of a flattened sprite.");
        const auto* const sprite = dynamic_cast<const Sprite*>(&object);
        if (sprite && sprite->clipRect()) {
            platform::trace("[Vovuvuzo] ClipRects are ignored on children of a flattened sprite.");
        }
    }

    const std::shared_ptr<FragmentFilter> filter = object.filter();
    if (filter && !ignoreCurrentFilter) {
        quadBatchID = compileFiltered(object, *filter, quadBatches, quadBatchID, transformationMatrix, alpha, blendMode);
    } else if (auto* const container = dynamic_cast<DisplayObjectContainer*>(&object)) {
        quadBatchID = compileChildren(*container, quadBatches, quadBatchID, transformationMatrix, alpha * objectAlpha,
                                      blendMode);
    } else if (const auto* const quad = dynamic_cast<const Quad*>(&object)) {
        const auto* const image = dynamic_cast<const Image*>(quad);
        static const std::shared_ptr<Texture> noTexture;
        const std::shared_ptr<Texture>& texture = image ? image->texture() : noTexture;
        const std::string_view smoothing = image ? std::string_view(image->smoothing()) : std::string_view();
        quadBatchID = batchFor(quadBatches, quadBatchID, quad->tinted(), alpha * objectAlpha, texture, smoothing,
                               blendMode, 1);
        quadBatches[static_cast<std::size_t>(quadBatchID)]->addQuad(*quad, alpha, texture, smoothing,
                                                                    &transformationMatrix, blendMode);
    } else if (const auto* const batch = dynamic_cast<const QuadBatch*>(&object)) {
        quadBatchID = batchFor(quadBatches, quadBatchID, batch->carriesTint(), alpha * objectAlpha, batch->mTexture,
                               *batch->mSmoothing, blendMode, batch->mNumQuads);
        quadBatches[static_cast<std::size_t>(quadBatchID)]->addQuadBatch(*batch, alpha, &transformationMatrix,
                                                                         blendMode);
    } else {
        throw platform::Error("Unsupported display object: " + platform::qualifiedClassName(typeid(object)));
    }

    if (isRoot) {
        while (quadBatches.size() > static_cast<std::size_t>(quadBatchID) + 1) {
            quadBatches.back()->dispose();
            quadBatches.pop_back();
        }
    }
    return quadBatchID;
}

// The filter's output in place of the object, the object itself below or above it as the mode says.
int QuadBatch::compileFiltered(DisplayObject& object, FragmentFilter& filter,
                               std::vector<std::shared_ptr<QuadBatch>>& quadBatches, int quadBatchID,
                               const platform::Matrix& transformationMatrix, double alpha,
                               std::string_view blendMode) {
    const std::string mode = filter.mode();
    if (mode == FragmentFilterMode::ABOVE) {
        quadBatchID = compileObject(object, quadBatches, quadBatchID, transformationMatrix, alpha, blendMode, true);
    }
    const std::shared_ptr<QuadBatch> output = filter.compile(object);
    quadBatchID = compileObject(*output, quadBatches, quadBatchID, transformationMatrix, alpha, blendMode, false);
    if (mode == FragmentFilterMode::BELOW) {
        quadBatchID = compileObject(object, quadBatches, quadBatchID, transformationMatrix, alpha, blendMode, true);
    }
    return quadBatchID;
}

// Children without a visible area add nothing; a child's "auto" blend mode takes the container's.
int QuadBatch::compileChildren(DisplayObjectContainer& container, std::vector<std::shared_ptr<QuadBatch>>& quadBatches,
                               int quadBatchID, const platform::Matrix& transformationMatrix, double alpha,
                               std::string_view blendMode) {
    platform::Matrix childMatrix;
    for (int i = 0; i < container.numChildren(); ++i) {
        const std::shared_ptr<DisplayObject> child = container.getChildAt(i);
        if (!child->hasVisibleArea()) continue;
        const std::string_view childBlendMode =
            child->blendMode() == BlendMode::AUTO ? blendMode : std::string_view(child->blendMode());
        childMatrix.copyFrom(transformationMatrix);
        RenderSupport::transformMatrixForObject(childMatrix, *child);
        quadBatchID = compileObject(*child, quadBatches, quadBatchID, childMatrix, alpha, childBlendMode, false);
    }
    return quadBatchID;
}

int QuadBatch::batchFor(std::vector<std::shared_ptr<QuadBatch>>& quadBatches, int quadBatchID, bool tinted,
                        double alpha, const std::shared_ptr<Texture>& texture, std::string_view smoothing,
                        std::string_view blendMode, int numQuads) {
    if (!quadBatches[static_cast<std::size_t>(quadBatchID)]->isStateChange(tinted, alpha, texture, smoothing,
                                                                           blendMode, numQuads)) {
        return quadBatchID;
    }
    ++quadBatchID;
    const auto index = static_cast<std::size_t>(quadBatchID);
    if (quadBatches.size() <= index) quadBatches.push_back(std::make_shared<QuadBatch>());
    quadBatches[index]->reset();
    return quadBatchID;
}

void QuadBatch::optimize(std::vector<std::shared_ptr<QuadBatch>>& quadBatches) {
    for (std::size_t i = 0; i < quadBatches.size(); ++i) {
        QuadBatch& target = *quadBatches[i];
        for (std::size_t j = i + 1; j < quadBatches.size();) {
            const std::shared_ptr<QuadBatch> later = quadBatches[j];
            if (target.isStateChange(later->tinted(), 1.0, later->texture(), later->smoothing(), later->blendMode(),
                                     later->numQuads())) {
                ++j;
                continue;
            }
            target.addQuadBatch(*later);
            later->dispose();
            quadBatches.erase(quadBatches.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
}

const std::string& QuadBatch::getImageProgramName(bool tinted, bool mipMap, bool repeat, std::string_view format,
                                                  std::string_view smoothing) {
    static std::map<unsigned, std::string> programNameCache;
    unsigned bits = 0;
    if (tinted) bits |= 0x1;
    if (mipMap) bits |= 0x2;
    if (repeat) bits |= 0x4;
    if (smoothing == TextureSmoothing::NONE) {
        bits |= 0x8;
    } else if (smoothing == TextureSmoothing::TRILINEAR) {
        bits |= 0x10;
    }
    if (format == platform::Context3DTextureFormat::COMPRESSED) {
        bits |= 0x20;
    } else if (format == platform::Context3DTextureFormat::COMPRESSED_ALPHA) {
        bits |= 0x40;
    }
    auto found = programNameCache.find(bits);
    if (found == programNameCache.end()) {
        static constexpr char DIGITS[] = "0123456789abcdef";
        std::string hex;
        for (unsigned rest = bits; rest != 0 || hex.empty(); rest >>= 4) hex.insert(hex.begin(), DIGITS[rest & 0xF]);
        found = programNameCache.emplace(bits, "QB_i." + hex).first;
    }
    return found->second;
}

QuadBatch::QuadBatch(Contents contents)
    : mVertexData(0, true), mSmoothing(&noSmoothing()), mKeepsVertexData(contents == Contents::Readable) {
    const Vovuvuzo* const engine = Vovuvuzo::current();
    platform::Stage3D* const stage3D = engine ? engine->stage3D() : nullptr;
    if (!stage3D) return;
    stage3D->addEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                              NativeListener::member(this, &QuadBatch::onContextCreated), 0);
    mStage3D = stage3D;
    mStage3DLifetime = stage3D->lifetimeToken();
}

QuadBatch::~QuadBatch() {
    stopListeningForContexts();
}

std::shared_ptr<QuadBatch> QuadBatch::clone() const {
    auto copy = std::make_shared<QuadBatch>();
    copy->mVertexData = mVertexData.clone(0, mNumQuads * 4);
    copy->mGpuStride = mGpuStride;
    copy->mGpuVertexData.assign(mGpuVertexData.begin(),
                                mGpuVertexData.begin() + static_cast<std::ptrdiff_t>(elementOf(mNumQuads * 4)));
    copy->mIndexData.assign(mIndexData.begin(), mIndexData.begin() + static_cast<std::ptrdiff_t>(mNumQuads) * 6);
    copy->mNumQuads = mNumQuads;
    copy->mTinted = mTinted;
    copy->mTexture = mTexture;
    copy->mSmoothing = mSmoothing;
    copy->mSyncRequired = true;
    copy->setBlendMode(blendMode());
    copy->setAlpha(alpha());
    return copy;
}

void QuadBatch::onContextCreated() {
    createBuffers();
}

void QuadBatch::setCapacity(int value) {
    const int oldCapacity = capacity();
    if (value == oldCapacity) return;
    if (value <= 0) throw platform::Error("Capacity must be > 0");
    if (value > MAX_NUM_QUADS) value = MAX_NUM_QUADS;
    if (mNumQuads > value) mNumQuads = value;
    mVertexData.setNumVertices(value * 4);
    mGpuVertexData.resize(elementOf(value * 4));
    if (value > oldCapacity) writeGpuVertices(oldCapacity * 4, (value - oldCapacity) * 4);
    mIndexData.resize(static_cast<std::size_t>(value) * 6);
    writeIndices(mIndexData, oldCapacity, value);
    destroyBuffers();
    mSyncRequired = true;
    SceneChanges::note();
}

void QuadBatch::expand() {
    const int oldCapacity = capacity();
    if (oldCapacity >= MAX_NUM_QUADS) throwFull();
    setCapacity(oldCapacity < 8 ? 16 : oldCapacity * 2);
}

void QuadBatch::createBuffers() {
    destroyBuffers();
    const int numVertices = mVertexData.numVertices();
    const int numIndices = static_cast<int>(mIndexData.size());
    if (numVertices == 0) return;
    platform::Context3D* const context = currentContext();
    if (!context) throw MissingContextError();
    mVertexBuffer = context->createVertexBuffer(numVertices, static_cast<int>(mGpuStride), "staticDraw");
    mVertexBuffer->uploadFromVector(std::span<const float>(mGpuVertexData), 0, numVertices);
    mIndexBuffer = context->createIndexBuffer(numIndices, "staticDraw");
    mIndexBuffer->uploadFromVector(mIndexData, 0, numIndices);
    mSyncRequired = false;
}

void QuadBatch::destroyBuffers() noexcept {
    if (mVertexBuffer) mVertexBuffer->dispose();
    if (mIndexBuffer) mIndexBuffer->dispose();
    if (mWhiteBuffer) mWhiteBuffer->dispose();
    mVertexBuffer.reset();
    mIndexBuffer.reset();
    mWhiteBuffer.reset();
}

// Only the quads in use go up: the slots past them are never drawn. The indices change only with
// the capacity, which makes new buffers anyway. Buffers of a lost context are made anew, also for a
// batch that did not hear of the new context, and so are buffers of the other GPU form.
void QuadBatch::syncBuffers() {
    if (!mVertexBuffer || mVertexBuffer->isDisposed() ||
        mVertexBuffer->data32PerVertex() != static_cast<int>(mGpuStride)) {
        createBuffers();
        return;
    }
    mVertexBuffer->uploadFromVector(std::span<const float>(mGpuVertexData), 0, mNumQuads * 4);
    mSyncRequired = false;
}

std::shared_ptr<platform::Program3D> QuadBatch::getProgram(bool tinted) const {
    Vovuvuzo* const engine = Vovuvuzo::current();
    if (!engine) throw MissingContextError();
    static const std::string quadProgramName(QUAD_PROGRAM_NAME);
    const std::string& name = mTexture ? getImageProgramName(tinted, mTexture->mipMapping(), mTexture->repeat(),
                                                            mTexture->format(), *mSmoothing)
                                       : quadProgramName;
    if (std::shared_ptr<platform::Program3D> program = engine->getProgram(name)) return program;
    std::string vertexShader = QUAD_VERTEX_SHADER;
    std::string fragmentShader = QUAD_FRAGMENT_SHADER;
    if (mTexture) {
        vertexShader = tinted ? TINTED_IMAGE_VERTEX_SHADER : IMAGE_VERTEX_SHADER;
        fragmentShader = tinted ? TINTED_IMAGE_FRAGMENT_SHADER : IMAGE_FRAGMENT_SHADER;
        fragmentShader.replace(fragmentShader.find(SAMPLER_PLACEHOLDER), SAMPLER_PLACEHOLDER.size(),
                               RenderSupport::getTextureLookupFlags(mTexture->format(), mTexture->mipMapping(),
                                                                    mTexture->repeat(), *mSmoothing));
    }
    engine->registerProgramFromSource(name, vertexShader, fragmentShader);
    return engine->getProgram(name);
}

void QuadBatch::renderCustom(const platform::Matrix3D& mvpMatrix, double parentAlpha, std::string_view blendMode) {
    if (mNumQuads == 0) return;
    const std::shared_ptr<platform::TextureBase>* const base = mTexture ? &mTexture->base() : nullptr;
    if (base && !*base) return;
    const bool tinted = mTinted || parentAlpha != 1.0;
    if (mSyncRequired || (mVertexBuffer && mVertexBuffer->isDisposed())) syncBuffers();
    platform::Context3D* const context = currentContext();
    if (!context) throw MissingContextError();
    const bool pma = mVertexData.premultipliedAlpha();
    const double colorFactor = pma ? parentAlpha : 1.0;
    sRenderAlpha = {colorFactor, colorFactor, colorFactor, parentAlpha};
    if (mGpuStride == COMPACT_STRIDE && !mCompactColor.white()) sRenderAlpha = mCompactColor.times(sRenderAlpha);
    RenderSupport::setBlendFactors(pma, blendMode.empty() ? std::string_view(this->blendMode()) : blendMode);

    context->setProgram(getProgram(tinted));
    context->setProgramConstantsFromVector("vertex", 0, sRenderAlpha, 1);
    context->setProgramConstantsFromMatrix("vertex", 1, mvpMatrix.rawData, true);
    context->setVertexBufferAt(0, mVertexBuffer, VertexData::POSITION_OFFSET, "float2");
    if (!base || tinted) bindColors(*context);
    if (base) {
        context->setTextureAt(0, *base);
        const int texCoordOffset =
            mGpuStride == COMPACT_STRIDE ? COMPACT_TEXCOORD_OFFSET : VertexData::TEXCOORD_OFFSET;
        context->setVertexBufferAt(2, mVertexBuffer, texCoordOffset, "float2");
    }
    context->drawTriangles(mIndexBuffer, 0, mNumQuads * 2);
    if (base) {
        context->setTextureAt(0, nullptr);
        context->setVertexBufferAt(2, nullptr);
    }
    context->setVertexBufferAt(1, nullptr);
    context->setVertexBufferAt(0, nullptr);
}

// The compact form's vertices are bound as white, from a buffer of white vertices made once for
// the capacity; their one colour reaches the program in the alpha constant.
void QuadBatch::bindColors(platform::Context3D& context) {
    if (mGpuStride == STRIDE) {
        context.setVertexBufferAt(1, mVertexBuffer, VertexData::COLOR_OFFSET, "float4");
        return;
    }
    const int numVertices = mVertexData.numVertices();
    if (!mWhiteBuffer || mWhiteBuffer->isDisposed() || mWhiteBuffer->numVertices() < numVertices) {
        if (mWhiteBuffer) mWhiteBuffer->dispose();
        mWhiteBuffer = context.createVertexBuffer(numVertices, 4, "staticDraw");
        const std::vector<float> white(static_cast<std::size_t>(numVertices) * 4, 1.0f);
        mWhiteBuffer->uploadFromVector(std::span<const float>(white), 0, numVertices);
    }
    context.setVertexBufferAt(1, mWhiteBuffer, 0, "float4");
}

void QuadBatch::reset() {
    mNumQuads = 0;
    mTexture.reset();
    mSmoothing = &noSmoothing();
    mSyncRequired = true;
    SceneChanges::note();
}

void QuadBatch::addImage(const Image& image, double parentAlpha, const platform::Matrix* modelViewMatrix,
                         std::string_view blendMode) {
    addQuad(image, parentAlpha, image.texture(), image.smoothing(), modelViewMatrix, blendMode);
}

void QuadBatch::addQuad(const Quad& quad, double parentAlpha, const std::shared_ptr<Texture>& texture,
                        std::string_view smoothing, const platform::Matrix* modelViewMatrix,
                        std::string_view blendMode) {
    addQuadWithBlendModeId(quad, parentAlpha, texture, smoothing,
                           modelViewMatrix ? *modelViewMatrix : quad.transformationMatrix(),
                           blendMode.empty() ? quad.blendModeId() : BlendMode::idOf(blendMode));
}

void QuadBatch::addQuadWithBlendModeId(const Quad& quad, double parentAlpha, const std::shared_ptr<Texture>& texture,
                           std::string_view smoothing, const platform::Matrix& modelViewMatrix,
                           BlendMode::Id blendMode) {
    addQuadWithBlendModeId(quad, quad.drawnVertexData(), parentAlpha, texture, smoothing, modelViewMatrix, blendMode);
}

void QuadBatch::addQuadWithBlendModeId(const Quad& quad, const VertexData& drawnVertices, double parentAlpha,
                                       const std::shared_ptr<Texture>& texture, std::string_view smoothing,
                                       const platform::Matrix& modelViewMatrix, BlendMode::Id blendMode) {
    const int vertexID = mNumQuads * 4;
    if (mNumQuads + 1 > capacity()) expand();
    const double alpha = parentAlpha * quad.alpha();
    const double* const vertices = drawnVertices.rawData().data();
    if (mNumQuads == 0) {
        setBlendModeId(blendMode);
        mTexture = texture;
        mTinted = mForceTinted || quad.tinted() || parentAlpha != 1.0;
        mSmoothing = &TextureSmoothing::intern(smoothing);
        mVertexData.setPremultipliedAlpha(quad.premultipliedAlpha(), true);
        const bool compact =
            !mKeepsVertexData && mCompactColor.take(vertices, alpha, drawnVertices.premultipliedAlpha());
        mGpuStride = compact ? COMPACT_STRIDE : STRIDE;
    } else if (mGpuStride == COMPACT_STRIDE) {
        const bool sameColor = !quad.tinted() && parentAlpha == 1.0
                                   ? mCompactColor.white()
                                   : mCompactColor.matches(vertices, alpha, drawnVertices.premultipliedAlpha());
        if (!sameColor) useFullGpuForm();
    }
    if (mGpuStride == COMPACT_STRIDE) {
        // Most quads of a frame are images of one colour (white and opaque, mostly): their positions
        // and texture coordinates go straight into the compact form, without the general writer's
        // choices.
        float* const gpu = mGpuVertexData.data() + elementOf(vertexID, COMPACT_STRIDE);
        if (scalesAndTranslates(modelViewMatrix)) {
            writeGpuTransformed<true, Form::Compact>(vertices, 4, modelViewMatrix, gpu);
        } else {
            writeGpuTransformed<false, Form::Compact>(vertices, 4, modelViewMatrix, gpu);
        }
        mSyncRequired = true;
    } else if (!mKeepsVertexData) {
        // Images of many colours or alphas go straight into the full form of a batch that is only
        // drawn, their alpha scaled there.
        writeGpuQuad(vertices, modelViewMatrix, alpha, drawnVertices.premultipliedAlpha(), quad.oneColor(),
                     mGpuVertexData.data() + elementOf(vertexID));
        mSyncRequired = true;
    } else {
        writeVertices(drawnVertices, vertexID, 4, modelViewMatrix, alpha);
    }
    ++mNumQuads;
    SceneChanges::note();
}

void QuadBatch::addQuadBatch(const QuadBatch& quadBatch, double parentAlpha, const platform::Matrix* modelViewMatrix,
                             std::string_view blendMode) {
    addQuadBatchWithBlendModeId(quadBatch, parentAlpha,
                                modelViewMatrix ? *modelViewMatrix : quadBatch.transformationMatrix(),
                                blendMode.empty() ? quadBatch.blendModeId() : BlendMode::idOf(blendMode));
}

void QuadBatch::addQuadBatchWithBlendModeId(const QuadBatch& quadBatch, double parentAlpha,
                                            const platform::Matrix& modelViewMatrix, BlendMode::Id blendMode) {
    const int vertexID = mNumQuads * 4;
    const int numQuads = quadBatch.numQuads();
    if (mNumQuads + numQuads > MAX_NUM_QUADS) throwFull();
    if (mNumQuads + numQuads > capacity()) setCapacity(mNumQuads + numQuads);
    if (mNumQuads == 0) {
        setBlendModeId(blendMode);
        mTexture = quadBatch.mTexture;
        mSmoothing = quadBatch.mSmoothing;
        mTinted = mForceTinted || quadBatch.carriesTint() || parentAlpha != 1.0;
        mVertexData.setPremultipliedAlpha(quadBatch.mVertexData.premultipliedAlpha(), false);
        mGpuStride = STRIDE;
    } else {
        useFullGpuForm();
    }
    writeVertices(quadBatch.mVertexData, vertexID, numQuads * 4, modelViewMatrix, parentAlpha * quadBatch.alpha());
    mNumQuads += numQuads;
    SceneChanges::note();
}

// A batch that is only drawn writes the full form straight, its alphas scaled there. Otherwise
// unscaled vertices go straight into both forms, and scaled alphas follow the vertex data's rules
// (premultiplied colours re-multiplied, alphas clamped) there first.
void QuadBatch::writeVertices(const VertexData& source, int vertexID, int numVertices, const platform::Matrix& matrix,
                              double alpha) {
    if (!mKeepsVertexData && mGpuStride == STRIDE) {
        writeGpuQuads(source.rawData().data(), static_cast<std::size_t>(numVertices / 4), matrix, alpha,
                      source.premultipliedAlpha(), mGpuVertexData.data() + elementOf(vertexID));
    } else if (alpha == 1.0) {
        double* const numbers = mKeepsVertexData ? mVertexData.rawData().data() + elementOf(vertexID) : nullptr;
        writeTransformed(source.rawData().data(), static_cast<std::size_t>(numVertices), matrix,
                         mGpuVertexData.data() + elementOf(vertexID, mGpuStride), mGpuStride, numbers);
    } else {
        source.copyTransformedTo(mVertexData, vertexID, &matrix, 0, numVertices);
        mVertexData.scaleAlpha(vertexID, alpha, numVertices);
        writeGpuVertices(vertexID, numVertices);
    }
    mSyncRequired = true;
}

void QuadBatch::writeGpuVertices(int vertexID, int numVertices) {
    const double* const source = mVertexData.rawData().data() + elementOf(vertexID);
    float* const gpu = mGpuVertexData.data() + elementOf(vertexID, mGpuStride);
    const auto count = static_cast<std::size_t>(numVertices);
    if (mGpuStride == COMPACT_STRIDE) {
        copyToGpu<Form::Compact>(source, count, gpu);
    } else {
        copyToGpu<Form::Full>(source, count, gpu);
    }
    mSyncRequired = true;
    SceneChanges::note();
}

// The compact form holds quads of one colour only (which it leaves out); a quad of another colour,
// or a batch, joining it needs the full form, with that colour on every vertex. The quads in use
// are widened where they lie, in the storage sized for the full form, from the last vertex back: a
// wide vertex covers only compact ones at or after its own, which are read before it is written.
void QuadBatch::useFullGpuForm() {
    if (mGpuStride == STRIDE) return;
    const std::array<float, 4>& color = mCompactColor.gpuColor();
    float* const data = mGpuVertexData.data();
    for (std::size_t vertex = elementOf(mNumQuads * 4, 1); vertex-- > 0;) {
        const float* const compact = data + vertex * COMPACT_STRIDE;
        const std::array<float, 4> kept = {compact[0], compact[1], compact[2], compact[3]};
        float* const wide = data + vertex * STRIDE;
        wide[0] = kept[0];
        wide[1] = kept[1];
        std::copy(color.begin(), color.end(), wide + VertexData::COLOR_OFFSET);
        wide[6] = kept[2];
        wide[7] = kept[3];
    }
    mGpuStride = STRIDE;
    mSyncRequired = true;
}

// A batch takes quads of its own tint. A batch that is only drawn and tinted takes untinted ones too:
// their vertices are white and opaque, and the tinting program draws a texel times white as the
// other program draws the texel, to the bit, so a run of images of which a few are at full alpha
// (or white) stays one draw.
bool QuadBatch::takesTint(bool tinted) const noexcept {
    return mTinted == (mForceTinted || tinted) || (mTinted && !mKeepsVertexData);
}

bool QuadBatch::isStateChange(bool tinted, double parentAlpha, const std::shared_ptr<Texture>& texture,
                              std::string_view smoothing, std::string_view blendMode, int numQuads) const {
    return isStateChangeWithBlendModeId(tinted, parentAlpha, texture, smoothing, BlendMode::idOf(blendMode), numQuads);
}

bool QuadBatch::isStateChangeWithBlendModeId(bool tinted, double parentAlpha, const std::shared_ptr<Texture>& texture,
                             std::string_view smoothing, BlendMode::Id blendMode, int numQuads) const {
    if (mNumQuads == 0) return false;
    if (mNumQuads + numQuads > MAX_NUM_QUADS) return true;
    if (!mTexture && !texture) return blendModeId() != blendMode;
    if (!mTexture || !texture) return true;
    const bool tintChange = !takesTint(tinted || parentAlpha != 1.0);
    // Most quads come with the batch's own texture, which samples alike without a look at roots,
    // bases or repeat flags.
    if (texture == mTexture) return !sameName(*mSmoothing, smoothing) || tintChange || blendModeId() != blendMode;
    // Textures of one root (regions of one atlas) sample alike.
    const ConcreteTexture* const root = texture->root();
    const bool sameSampling = (root && root == mTexture->root()) ||
                              (mTexture->base() == texture->base() && mTexture->repeat() == texture->repeat());
    return !sameSampling || !sameName(*mSmoothing, smoothing) || tintChange || blendModeId() != blendMode;
}

// The render support asks this for nearly every image of a frame, and nearly every one shares the
// batch's state: those are told apart by comparing pointers and flags before the general test.
bool QuadBatch::isStateChangeForImage(const Image& image, double parentAlpha, BlendMode::Id blendMode) const {
    const bool joins = mNumQuads != 0 && mNumQuads < MAX_NUM_QUADS && image.texture() == mTexture &&
                       &image.smoothing() == mSmoothing && blendModeId() == blendMode &&
                       takesTint(image.tinted() || parentAlpha != 1.0);
    return !joins && isStateChangeWithBlendModeId(image.tinted(), parentAlpha, image.texture(), image.smoothing(),
                                                  blendMode, 1);
}

void QuadBatch::transformQuad(int quadID, const platform::Matrix& transformation) {
    mVertexData.transformVertex(quadID * 4, transformation, 4);
    writeGpuVertices(quadID * 4, 4);
}

std::uint32_t QuadBatch::getVertexColor(int quadID, int vertexID) const {
    return mVertexData.getColor(quadID * 4 + vertexID);
}

void QuadBatch::setVertexColor(int quadID, int vertexID, std::uint32_t color) {
    mVertexData.setColor(quadID * 4 + vertexID, color);
    noteTint(color != Color::WHITE);
    writeGpuVertices(quadID * 4 + vertexID, 1);
}

double QuadBatch::getVertexAlpha(int quadID, int vertexID) const {
    return mVertexData.getAlpha(quadID * 4 + vertexID);
}

void QuadBatch::setVertexAlpha(int quadID, int vertexID, double alpha) {
    mVertexData.setAlpha(quadID * 4 + vertexID, alpha);
    noteTint(alpha != 1.0);
    writeGpuVertices(quadID * 4 + vertexID, 1);
}

std::uint32_t QuadBatch::getQuadColor(int quadID) const {
    return mVertexData.getColor(quadID * 4);
}

void QuadBatch::setQuadColor(int quadID, std::uint32_t color) {
    for (int vertex = 0; vertex < 4; ++vertex) mVertexData.setColor(quadID * 4 + vertex, color);
    noteTint(color != Color::WHITE);
    writeGpuVertices(quadID * 4, 4);
}

double QuadBatch::getQuadAlpha(int quadID) const {
    return mVertexData.getAlpha(quadID * 4);
}

void QuadBatch::setQuadAlpha(int quadID, double alpha) {
    for (int vertex = 0; vertex < 4; ++vertex) mVertexData.setAlpha(quadID * 4 + vertex, alpha);
    noteTint(alpha != 1.0);
    writeGpuVertices(quadID * 4, 4);
}

void QuadBatch::setQuad(int quadID, const Quad& quad) {
    const int vertexID = quadID * 4;
    quad.copyVertexDataTransformedTo(mVertexData, vertexID, &quad.transformationMatrix());
    if (quad.alpha() != 1.0) mVertexData.scaleAlpha(vertexID, quad.alpha(), 4);
    noteTint(quad.tinted());
    writeGpuVertices(vertexID, 4);
}

platform::Rectangle& QuadBatch::getQuadBounds(int quadID, const platform::Matrix* transformationMatrix,
                                              platform::Rectangle& result) const {
    return mVertexData.getBounds(transformationMatrix, quadID * 4, 4, result);
}

platform::Rectangle QuadBatch::getQuadBounds(int quadID, const platform::Matrix* transformationMatrix) const {
    platform::Rectangle result;
    return getQuadBounds(quadID, transformationMatrix, result);
}

platform::Rectangle& QuadBatch::getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const {
    if (targetSpace == this) return mVertexData.getBounds(nullptr, 0, mNumQuads * 4, result);
    platform::Matrix toTarget;
    getTransformationMatrix(targetSpace, toTarget);
    return mVertexData.getBounds(&toTarget, 0, mNumQuads * 4, result);
}

void QuadBatch::render(RenderSupport& support, double parentAlpha) {
    if (mNumQuads == 0) return;
    if (mBatchable) {
        support.batchQuadBatch(*this, parentAlpha);
        return;
    }
    support.finishQuadBatch();
    support.raiseDrawCount(1);
    renderCustom(support.mvpMatrix3D(), alpha() * parentAlpha, support.blendMode());
}

void QuadBatch::dispose() {
    stopListeningForContexts();
    destroyBuffers();
    mVertexData.setNumVertices(0);
    mGpuVertexData.clear();
    mIndexData.clear();
    mNumQuads = 0;
    SceneChanges::note();
    DisplayObject::dispose();
}

void QuadBatch::stopListeningForContexts() noexcept {
    if (mStage3D && !mStage3DLifetime.expired()) {
        mStage3D->removeEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                                      NativeListener::member(this, &QuadBatch::onContextCreated));
    }
    mStage3D = nullptr;
    mStage3DLifetime.reset();
}

}  // namespace vovuvuzo
