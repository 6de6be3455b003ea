/*
 * Inherits every GlContext3D constructor and overrides drawIndexed to bump the public draws
 * counter before forwarding, so a reader can reset the counter between frames.
 */
#pragma once

#include <memory>

#include "platform/gpu/GlContext3D.h"
#include "platform/gpu/IndexBuffer3D.h"

namespace benchsupport {

// A GL context that counts its draw calls.
class CountingGlContext3D : public platform::GlContext3D {
public:
    using GlContext3D::GlContext3D;
    int draws = 0;

protected:
    void drawIndexed(const std::shared_ptr<platform::IndexBuffer3D>& indexBuffer, int firstIndex,
                     int numTriangles) override {
        ++draws;
        GlContext3D::drawIndexed(indexBuffer, firstIndex, numTriangles);
    }
};

}  // namespace benchsupport
