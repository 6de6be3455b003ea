#pragma once

#include <memory>
#include <string>

#include "platform/gpu/Context3DProvider.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/gpu/GlDevice.h"
#include "platform/gpu/IndexBuffer3D.h"

namespace testsupport {

// A GL context that counts its draw calls. Header-only: benchmarks use it too.
class CountingGlContext3D : public platform::GlContext3D {
public:
    using GlContext3D::GlContext3D;
    int draws = 0;

    // Hands out counting contexts on the device (none without one); `made` holds the latest.
    static platform::Context3DProvider provider(std::shared_ptr<platform::GlDevice> device,
                                                std::shared_ptr<CountingGlContext3D>& made) {
        return [device = std::move(device), &made](const std::string&,
                                                   const std::string& profile) -> std::shared_ptr<platform::Context3D> {
            if (!device) return nullptr;
            made = std::make_shared<CountingGlContext3D>(device, profile);
            return made;
        };
    }

protected:
    void drawIndexed(const std::shared_ptr<platform::IndexBuffer3D>& indexBuffer, int firstIndex,
                     int numTriangles) override {
        ++draws;
        GlContext3D::drawIndexed(indexBuffer, firstIndex, numTriangles);
    }
};

}  // namespace testsupport
