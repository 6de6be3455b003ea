#pragma once

#include <string_view>

namespace platform {

// The settings behind the names of the Context3D* constant sets, as the implementations hold them.
enum class CompareMode { Always, Equal, Greater, GreaterEqual, Less, LessEqual, Never, NotEqual };
enum class TriangleFace { Back, Front, FrontAndBack, None };
enum class StencilAction {
    DecrementSaturate,
    DecrementWrap,
    IncrementSaturate,
    IncrementWrap,
    Invert,
    Keep,
    Set,
    Zero
};
enum class BlendFactor {
    DestinationAlpha,
    DestinationColor,
    One,
    OneMinusDestinationAlpha,
    OneMinusDestinationColor,
    OneMinusSourceAlpha,
    OneMinusSourceColor,
    SourceAlpha,
    SourceColor,
    Zero
};
enum class ProgramType { Vertex, Fragment };
// The value is the number of 32-bit components read.
enum class VertexFormat { Float1 = 1, Float2 = 2, Float3 = 3, Float4 = 4 };
enum class TextureFormat { Bgra, Compressed, CompressedAlpha };
enum class BufferUsage { StaticDraw, DynamicDraw };

// Translation of the constant names into settings. A name that is not one of the set's
// values throws ArgumentError "Parameter <parameter> must be one of the accepted values." (2008),
// naming the argument as the caller's operation calls it.
namespace GpuNames {

CompareMode compareMode(std::string_view name, std::string_view parameter);
TriangleFace triangleFace(std::string_view name, std::string_view parameter);
StencilAction stencilAction(std::string_view name, std::string_view parameter);
BlendFactor blendFactor(std::string_view name, std::string_view parameter);
ProgramType programType(std::string_view name, std::string_view parameter);
VertexFormat vertexFormat(std::string_view name, std::string_view parameter);
TextureFormat textureFormat(std::string_view name, std::string_view parameter);
BufferUsage bufferUsage(std::string_view name, std::string_view parameter);
// Checks a profile or render-mode name, throwing as above.
void requireProfile(std::string_view name, std::string_view parameter);
void requireRenderMode(std::string_view name, std::string_view parameter);

}  // namespace GpuNames

}  // namespace platform
