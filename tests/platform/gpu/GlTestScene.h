/*
 * Base fixture for GL tests. SetUp builds a GlContext3D with error checking on the shared headless
 * device. The helpers upload AGAL programs, draw quads from one reused vertex and index buffer,
 * and read the back buffer back as ARGB pixels. Tests call configure first so a back buffer
 * exists, then compare pixels built with argb using near and print them with hex.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AgalWriter.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/media/BitmapData.h"
#include "support/GlTestDevice.h"

// A GL context on the shared headless device, with GL error checking on, and helpers to draw
// quads and read pixels back.
class GlTestScene : public ::testing::Test {
protected:
    // Edges in clip space, where -1..1 spans the target; top is greater than bottom because y
    // points up.
    struct Rect {
        double left, top, right, bottom;
    };
    static constexpr Rect FULL = {-1, 1, 1, -1};  // clip space, y up

    void SetUp() override {
        device = testsupport::sharedGlDevice();
        // A fatal assertion ends SetUp so the test body does not run with a null device.
        ASSERT_NE(device, nullptr) << "no headless GL device";
        context = std::make_shared<platform::GlContext3D>(device, "baselineConstrained");
        context->setEnableErrorChecking(true);
    }

    void configure(int width, int height, bool depthAndStencil = false) {
        // No antialiasing; with the depth test off every fragment passes, so overlapping quads
        // draw in call order.
        context->configureBackBuffer(width, height, 0, depthAndStencil);
        context->setDepthTest(false, "always");
    }

    std::shared_ptr<platform::Program3D> program(const agal::Writer& vertexProgram,
                                                 const agal::Writer& fragmentProgram) {
        auto made = context->createProgram();
        // An upload failure propagates to the caller as an exception, and the program is not
        // returned.
        made->upload(vertexProgram.bytes(), fragmentProgram.bytes());
        return made;
    }

    // Position from va0, the colour in fc0.
    std::shared_ptr<platform::Program3D> solidProgram() {
        using namespace agal;
        return program(vertex().op(AgalOpcode::Mov, op(), va(0)), fragment().op(AgalOpcode::Mov, oc(), fc(0)));
    }

    // Position from va0, texture coordinates from va1 sampled through fs0.
    std::shared_ptr<platform::Program3D> textureProgram(agal::Sampler sampler = {}) {
        using namespace agal;
        return program(vertex().op(AgalOpcode::Mov, op(), va(0)).op(AgalOpcode::Mov, v(0), va(1)),
                       fragment().tex(oc(), v(0), sampler));
    }

    void setColour(double red, double green, double blue, double alpha) {
        context->setProgramConstantsFromVector("fragment", 0, std::vector<double>{red, green, blue, alpha});
    }

    // Draws a quad (clip-space corners, texture coordinates u0..u1, v0..v1 from its top-left) with
    // the program; va0 = position (float2), va1 = texture coordinates (float2).
    void drawQuad(const std::shared_ptr<platform::Program3D>& quadProgram, Rect rect = FULL,
                  std::array<double, 4> uv = {0, 0, 1, 1}) {
        // The buffers are made on the first draw and reused, so later draws only re-upload the
        // four vertices.
        if (!quadVertices) {
            quadVertices = context->createVertexBuffer(4, 4, "dynamicDraw");
            quadIndices = context->createIndexBuffer(6);
            // Vertices are top-left, top-right, bottom-left and bottom-right, so triangles 0-1-2
            // and 1-3-2 cover the rectangle.
            quadIndices->uploadFromVector(std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}, 0, 6);
        }
        // Four values per vertex, x, y, u, v; FULL with the default uv makes the top-left vertex
        // (-1, 1, 0, 0).
        const std::vector<double> data = {rect.left, rect.top,    uv[0], uv[1], rect.right, rect.top,    uv[2], uv[1],
                                          rect.left, rect.bottom, uv[0], uv[3], rect.right, rect.bottom, uv[2], uv[3]};
        quadVertices->uploadFromVector(data, 0, 4);
        context->setProgram(quadProgram);
        context->setVertexBufferAt(0, quadVertices, 0, "float2");
        // Both attributes read the same buffer: va0 from value 0 of each vertex, va1 from value 2.
        context->setVertexBufferAt(1, quadVertices, 2, "float2");
        context->drawTriangles(quadIndices);
    }

    // The back buffer, top row first, premultiplied ARGB.
    platform::BitmapData readBack() {
        // Sized from the back buffer so drawToBitmapData fills every pixel; it starts as
        // transparent black.
        platform::BitmapData bitmap(context->backBufferWidth(), context->backBufferHeight(), true, 0);
        context->drawToBitmapData(bitmap);
        return bitmap;
    }

    static std::uint32_t at(const platform::BitmapData& bitmap, int x, int y) {
        // Row-major: pixel (x, y) is element y * width + x.
        return bitmap.pixels()[static_cast<std::size_t>(y * bitmap.width() + x)];
    }

    static std::uint32_t argb(double red, double green, double blue, double alpha) {
        // Rounds to the nearest step: 0.5 gives 128.0, i.e. 0x80, and argb(0, 1, 0, 1) is
        // 0xFF00FF00.
        auto channel = [](double value) { return static_cast<std::uint32_t>(value * 255.0 + 0.5); };
        return channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
    }

    // Whether every channel differs by at most `tolerance` (of 255).
    static bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 1) {
        // Compares the four bytes at shifts 0, 8, 16 and 24; 0xCC336699 and 0xCD336698 differ by 1
        // twice and are near at the default tolerance.
        for (int shift = 0; shift < 32; shift += 8) {
            const int difference =
                static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(difference) > tolerance) return false;
        }
        return true;
    }

    static std::string hex(std::uint32_t value) {
        static constexpr char DIGITS[] = "0123456789ABCDEF";
        std::string text = "0x";
        // Eight digits from the highest nibble down, zero-padded: 0xFF00 prints as 0x0000FF00.
        for (int shift = 28; shift >= 0; shift -= 4) text += DIGITS[(value >> shift) & 0xF];
        return text;
    }

    std::shared_ptr<platform::GlDevice> device;
    std::shared_ptr<platform::GlContext3D> context;
    // Created by the first drawQuad and kept for the rest of the test.
    std::shared_ptr<platform::VertexBuffer3D> quadVertices;
    std::shared_ptr<platform::IndexBuffer3D> quadIndices;
};
