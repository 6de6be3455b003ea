/*
 * Converts the string constants of the Context3D API into internal enums, or checks a string
 * against an accepted set. When nothing matches, it throws an ArgumentError with id 2008 that
 * names the caller's parameter. Each table pairs a constant with its enum value and is searched
 * linearly by string content. Profiles and render modes are only validated, not converted.
 */
#include "platform/gpu/GpuNames.h"

#include <array>
#include <string>
#include <utility>

#include "platform/gpu/Context3DBlendFactor.h"
#include "platform/gpu/Context3DBufferUsage.h"
#include "platform/gpu/Context3DCompareMode.h"
#include "platform/gpu/Context3DProfile.h"
#include "platform/gpu/Context3DProgramType.h"
#include "platform/gpu/Context3DRenderMode.h"
#include "platform/gpu/Context3DStencilAction.h"
#include "platform/gpu/Context3DTextureFormat.h"
#include "platform/gpu/Context3DTriangleFace.h"
#include "platform/gpu/Context3DVertexBufferFormat.h"
#include "platform/util/Error.h"

namespace platform::GpuNames {

namespace {

// The error id shared by every rejection in this file.
constexpr int ACCEPTED_VALUES_ID = 2008;

template <class T>
using Table = std::initializer_list<std::pair<const char*, T>>;

// The message carries the caller's parameter name, as in "Parameter mode must be one of the
// accepted values."
[[noreturn]] void throwNotAccepted(std::string_view parameter) {
    throw ArgumentError("Parameter " + std::string(parameter) + " must be one of the accepted values.",
                        ACCEPTED_VALUES_ID);
}

template <class T>
T lookUp(Table<T> table, std::string_view name, std::string_view parameter) {
    for (const auto& [text, value] : table) {
        if (name == text) return value;
    }
    // throwNotAccepted never returns, so no value is needed after the loop.
    throwNotAccepted(parameter);
}

const Table<CompareMode> COMPARE_MODES = {{Context3DCompareMode::ALWAYS, CompareMode::Always},
                                          {Context3DCompareMode::EQUAL, CompareMode::Equal},
                                          {Context3DCompareMode::GREATER, CompareMode::Greater},
                                          {Context3DCompareMode::GREATER_EQUAL, CompareMode::GreaterEqual},
                                          {Context3DCompareMode::LESS, CompareMode::Less},
                                          {Context3DCompareMode::LESS_EQUAL, CompareMode::LessEqual},
                                          {Context3DCompareMode::NEVER, CompareMode::Never},
                                          {Context3DCompareMode::NOT_EQUAL, CompareMode::NotEqual}};

// NONE is accepted and maps to TriangleFace::None, so callers receive that value rather than an
// error.
const Table<TriangleFace> TRIANGLE_FACES = {{Context3DTriangleFace::BACK, TriangleFace::Back},
                                            {Context3DTriangleFace::FRONT, TriangleFace::Front},
                                            {Context3DTriangleFace::FRONT_AND_BACK, TriangleFace::FrontAndBack},
                                            {Context3DTriangleFace::NONE, TriangleFace::None}};

const Table<StencilAction> STENCIL_ACTIONS = {
    {Context3DStencilAction::DECREMENT_SATURATE, StencilAction::DecrementSaturate},
    {Context3DStencilAction::DECREMENT_WRAP, StencilAction::DecrementWrap},
    {Context3DStencilAction::INCREMENT_SATURATE, StencilAction::IncrementSaturate},
    {Context3DStencilAction::INCREMENT_WRAP, StencilAction::IncrementWrap},
    {Context3DStencilAction::INVERT, StencilAction::Invert},
    {Context3DStencilAction::KEEP, StencilAction::Keep},
    {Context3DStencilAction::SET, StencilAction::Set},
    {Context3DStencilAction::ZERO, StencilAction::Zero}};

const Table<BlendFactor> BLEND_FACTORS = {
    {Context3DBlendFactor::DESTINATION_ALPHA, BlendFactor::DestinationAlpha},
    {Context3DBlendFactor::DESTINATION_COLOR, BlendFactor::DestinationColor},
    {Context3DBlendFactor::ONE, BlendFactor::One},
    {Context3DBlendFactor::ONE_MINUS_DESTINATION_ALPHA, BlendFactor::OneMinusDestinationAlpha},
    {Context3DBlendFactor::ONE_MINUS_DESTINATION_COLOR, BlendFactor::OneMinusDestinationColor},
    {Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA, BlendFactor::OneMinusSourceAlpha},
    {Context3DBlendFactor::ONE_MINUS_SOURCE_COLOR, BlendFactor::OneMinusSourceColor},
    {Context3DBlendFactor::SOURCE_ALPHA, BlendFactor::SourceAlpha},
    {Context3DBlendFactor::SOURCE_COLOR, BlendFactor::SourceColor},
    {Context3DBlendFactor::ZERO, BlendFactor::Zero}};

const Table<ProgramType> PROGRAM_TYPES = {{Context3DProgramType::VERTEX, ProgramType::Vertex},
                                          {Context3DProgramType::FRAGMENT, ProgramType::Fragment}};

const Table<VertexFormat> VERTEX_FORMATS = {{Context3DVertexBufferFormat::FLOAT_1, VertexFormat::Float1},
                                            {Context3DVertexBufferFormat::FLOAT_2, VertexFormat::Float2},
                                            {Context3DVertexBufferFormat::FLOAT_3, VertexFormat::Float3},
                                            {Context3DVertexBufferFormat::FLOAT_4, VertexFormat::Float4}};

// Only these three formats are accepted. GlTextureStorage uploads Compressed as DXT1 and any other
// format given to its compressed path as DXT5.
const Table<TextureFormat> TEXTURE_FORMATS = {
    {Context3DTextureFormat::BGRA, TextureFormat::Bgra},
    {Context3DTextureFormat::COMPRESSED, TextureFormat::Compressed},
    {Context3DTextureFormat::COMPRESSED_ALPHA, TextureFormat::CompressedAlpha}};

const Table<BufferUsage> BUFFER_USAGES = {{Context3DBufferUsage::STATIC_DRAW, BufferUsage::StaticDraw},
                                          {Context3DBufferUsage::DYNAMIC_DRAW, BufferUsage::DynamicDraw}};

// Profiles and render modes have no internal enum; these arrays only list the allowed names.
// requireOneOf takes const char* elements, so these constants must have that type.
constexpr std::array PROFILES = {
    Context3DProfile::STANDARD_EXTENDED, Context3DProfile::STANDARD, Context3DProfile::STANDARD_CONSTRAINED,
    Context3DProfile::BASELINE_EXTENDED, Context3DProfile::BASELINE, Context3DProfile::BASELINE_CONSTRAINED};

constexpr std::array RENDER_MODES = {Context3DRenderMode::AUTO, Context3DRenderMode::SOFTWARE};

// N is deduced from the array, so one function serves both lists.
template <std::size_t N>
void requireOneOf(const std::array<const char*, N>& names, std::string_view name, std::string_view parameter) {
    for (const char* candidate : names) {
        if (name == candidate) return;
    }
    throwNotAccepted(parameter);
}

}  // namespace

// Each public converter pairs one table with lookUp and passes the caller's parameter name on for
// the error message.
CompareMode compareMode(std::string_view name, std::string_view parameter) {
    return lookUp(COMPARE_MODES, name, parameter);
}
TriangleFace triangleFace(std::string_view name, std::string_view parameter) {
    return lookUp(TRIANGLE_FACES, name, parameter);
}
StencilAction stencilAction(std::string_view name, std::string_view parameter) {
    return lookUp(STENCIL_ACTIONS, name, parameter);
}
BlendFactor blendFactor(std::string_view name, std::string_view parameter) {
    return lookUp(BLEND_FACTORS, name, parameter);
}
ProgramType programType(std::string_view name, std::string_view parameter) {
    return lookUp(PROGRAM_TYPES, name, parameter);
}
VertexFormat vertexFormat(std::string_view name, std::string_view parameter) {
    return lookUp(VERTEX_FORMATS, name, parameter);
}
TextureFormat textureFormat(std::string_view name, std::string_view parameter) {
    return lookUp(TEXTURE_FORMATS, name, parameter);
}
BufferUsage bufferUsage(std::string_view name, std::string_view parameter) {
    return lookUp(BUFFER_USAGES, name, parameter);
}
// Returns nothing; it only throws when the name is not a listed profile.
void requireProfile(std::string_view name, std::string_view parameter) {
    requireOneOf(PROFILES, name, parameter);
}
// Like requireProfile, this only validates the name, here against AUTO and SOFTWARE.
void requireRenderMode(std::string_view name, std::string_view parameter) {
    requireOneOf(RENDER_MODES, name, parameter);
}

}  // namespace platform::GpuNames
