#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/geom/Rectangle.h"
#include "platform/gpu/AgalProgram.h"
#include "platform/gpu/GpuNames.h"

namespace platform {

class Program3D;
class TextureBase;
class VertexBuffer3D;

struct VertexBinding {
    std::shared_ptr<VertexBuffer3D> buffer;  // null: the attribute is unbound
    int offset = 0;                          // in 32-bit values from the vertex's start
    VertexFormat format = VertexFormat::Float4;
};

struct StencilFaceActions {
    CompareMode compare = CompareMode::Always;
    StencilAction bothPass = StencilAction::Keep;
    StencilAction depthFail = StencilAction::Keep;
    StencilAction depthPassStencilFail = StencilAction::Keep;
    bool operator==(const StencilFaceActions&) const = default;
};

struct BackBufferSettings {
    int width = 0;
    int height = 0;
    int antiAlias = 0;
    bool depthAndStencil = false;
    bool configured = false;
};

struct RenderTargetSettings {
    std::shared_ptr<TextureBase> texture;  // null: the back buffer
    bool depthAndStencil = false;
    int antiAlias = 0;
};

// Everything a Context3D remembers between calls. Constants, vertex bindings, textures and render
// state belong to the context, not to the program: they hold until changed, across setProgram.
struct Context3DState {
    static constexpr int REGISTER_FLOATS = 4;

    std::array<float, AgalProgram::VERTEX_CONSTANTS * REGISTER_FLOATS> vertexConstants{};
    std::array<float, AgalProgram::FRAGMENT_CONSTANTS * REGISTER_FLOATS> fragmentConstants{};
    // Raised on every change of the bank, so implementations can tell what a program has seen.
    std::uint64_t vertexConstantsVersion = 1;
    std::uint64_t fragmentConstantsVersion = 1;

    std::array<VertexBinding, AgalProgram::ATTRIBUTES> vertexBuffers{};
    std::array<std::shared_ptr<TextureBase>, AgalProgram::SAMPLERS> textures{};
    std::shared_ptr<Program3D> program;

    BlendFactor blendSource = BlendFactor::One;
    BlendFactor blendDestination = BlendFactor::Zero;
    bool depthMask = true;
    CompareMode depthCompare = CompareMode::Less;
    TriangleFace culling = TriangleFace::None;
    StencilFaceActions frontStencil;
    StencilFaceActions backStencil;
    std::uint32_t stencilReference = 0;
    std::uint32_t stencilReadMask = 255;
    std::uint32_t stencilWriteMask = 255;
    // Pixels of the current target, top-left origin; none: no scissoring.
    std::optional<Rectangle> scissor;

    RenderTargetSettings renderTarget;
    BackBufferSettings backBuffer;
};

}  // namespace platform
