#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/gpu/AgalProgram.h"
#include "platform/gpu/Context3DResource.h"

namespace platform {

// A shader program pair made by Context3D::createProgram.
class Program3D : public Context3DResource {
public:
    virtual ~Program3D() = default;

    // Checks both bytecodes completely (ArgumentError "AGAL validation failed: ..." on the first
    // fault, including empty bytecode from a failed assembly) and then installs them. A failed
    // upload leaves the program as it was.
    void upload(std::span<const std::uint8_t> vertexProgram, std::span<const std::uint8_t> fragmentProgram);

    bool isUploaded() const noexcept { return mVertex.has_value(); }
    // The checked programs of the last successful upload (null before).
    const AgalProgram* vertexProgram() const noexcept { return mVertex ? &*mVertex : nullptr; }
    const AgalProgram* fragmentProgram() const noexcept { return mFragment ? &*mFragment : nullptr; }

protected:
    using Context3DResource::Context3DResource;

    // Makes the checked pair the program's code; throws when the implementation cannot.
    virtual void install(const AgalProgram& vertex, const AgalProgram& fragment) = 0;

private:
    std::optional<AgalProgram> mVertex;
    std::optional<AgalProgram> mFragment;
};

}  // namespace platform
