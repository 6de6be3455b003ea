#pragma once

#include <cstdint>

#include "engine/display/DisplayObject.h"
#include "engine/utils/VertexData.h"

namespace vovuvuzo {

// An axis-aligned rectangle of four coloured vertices (top left, top right, bottom left, bottom
// right) in its own coordinates. It draws nothing itself: the render support copies its vertices
// into the current quad batch. `tinted` tells the batch whether the vertex colours matter: an
// opaque white quad at alpha 1 is untinted.
class Quad : public DisplayObject {
public:
    // Raises platform::ArgumentError "Invalid size: width and height must not be zero"; negative
    // sizes are accepted. Colours are 0xRRGGBB.
    Quad(double width, double height, std::uint32_t color = 0xFFFFFF, bool premultipliedAlpha = true);

    std::uint32_t getVertexColor(int vertexID) const;
    void setVertexColor(int vertexID, std::uint32_t color);
    double getVertexAlpha(int vertexID) const;
    void setVertexAlpha(int vertexID, double alpha);
    // The colour of vertex 0; setting gives every vertex the colour.
    std::uint32_t color() const;
    void setColor(std::uint32_t value);
    void setAlpha(double value) noexcept override;

    // Copies the four vertices into the target from its vertex vertexID on; the transformed form
    // maps the positions through the matrix when one is given.
    virtual void copyVertexDataTo(VertexData& targetData, int vertexID = 0) const;
    virtual void copyVertexDataTransformedTo(VertexData& targetData, int vertexID = 0,
                                             const platform::Matrix* matrix = nullptr) const;
    // The four vertices as they are drawn: an image's after its texture has adjusted them.
    virtual const VertexData& drawnVertexData() const { return mVertexData; }
    bool tinted() const noexcept { return mTinted; }
    // Whether the four vertices have one colour and alpha, to the bit: a batch then works the
    // quad's colour out once instead of vertex by vertex.
    bool oneColor() const noexcept { return mOneColor; }
    bool premultipliedAlpha() const noexcept { return mVertexData.premultipliedAlpha(); }

    platform::Rectangle& getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const override;
    void render(RenderSupport& support, double parentAlpha) override;

    std::string_view className() const noexcept override { return "Quad"; }

protected:
    // Called after every change of the vertex data.
    virtual void onVertexDataChanged();
    // Copies the first four vertices of `source` into the target at vertexID, positions mapped
    // through the matrix when one is given.
    static void copyQuadTransformed(const VertexData& source, VertexData& targetData, int vertexID,
                                    const platform::Matrix* matrix);

    VertexData mVertexData;

private:
    // Notes whether the vertices still share one colour and alpha after a colour or an alpha changed.
    void noteColors() noexcept;

    bool mTinted;
    bool mOneColor = true;
};

}  // namespace vovuvuzo
