#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/geom/Vector3D.h"

namespace vovuvuzo {

// The engine's vertex container: one contiguous array of doubles, ELEMENTS_PER_VERTEX per vertex
// in the order x, y, r, g, b, a, u, v. Colour channels and alpha are fractions 0..1; in
// premultiplied mode r, g and b are stored already multiplied by the vertex's alpha. The layout
// is the one every shader program reads (position at va0, colour at va1, texture coordinates at
// va2).
//
// Vertex indices count vertices. Where an operation takes a start vertex and a count (-1: the
// rest), the count is clamped to the vertices from the start on; the start itself must lie within
// 0..numVertices(). Every index outside the data raises platform::RangeError before anything is
// written, except that a copy into a target that is too short first writes the vertices that fit.
class VertexData {
public:
    static constexpr int ELEMENTS_PER_VERTEX = 8;
    static constexpr int POSITION_OFFSET = 0;
    static constexpr int COLOR_OFFSET = 2;
    static constexpr int TEXCOORD_OFFSET = 6;
    // The least alpha a vertex stores.
    static constexpr double MIN_ALPHA = 0.001;

    // Every vertex starts at zero except its alpha, which is 1.
    explicit VertexData(int numVertices, bool premultipliedAlpha = false);

    // A new vertex data in the same alpha mode holding a copy of the vertices from vertexID on.
    VertexData clone(int vertexID = 0, int numVertices = -1) const;
    // Copies the numbers as they stand (no alpha-mode conversion) into the target from its vertex
    // targetVertexID on; with a matrix, positions are mapped through it.
    void copyTo(VertexData& targetData, int targetVertexID = 0, int vertexID = 0, int numVertices = -1) const;
    void copyTransformedTo(VertexData& targetData, int targetVertexID = 0, const platform::Matrix* matrix = nullptr,
                           int vertexID = 0, int numVertices = -1) const;
    // Adds every vertex of `data` at the end (data may be this object).
    void append(const VertexData& data);

    void setPosition(int vertexID, double x, double y);
    void getPosition(int vertexID, platform::Point& position) const;
    // Colour 0xRRGGBB (the top byte is ignored); alpha is clamped to 0.001..1.
    void setColorAndAlpha(int vertexID, std::uint32_t color, double alpha);
    // Keeps the stored alpha (and multiplies by it in premultiplied mode).
    void setColor(int vertexID, std::uint32_t color);
    // The channels as 0..255 integers, truncated; 0 for a premultiplied vertex with alpha 0.
    std::uint32_t getColor(int vertexID) const;
    // Premultiplied: re-multiplies the colour and clamps alpha to 0.001..1; straight: stored as given.
    void setAlpha(int vertexID, double alpha);
    double getAlpha(int vertexID) const;
    void setTexCoords(int vertexID, double u, double v);
    // Fills the point with u in x and v in y.
    void getTexCoords(int vertexID, platform::Point& texCoords) const;

    void translateVertex(int vertexID, double deltaX, double deltaY);
    // Maps the positions of numVertices vertices from vertexID on in place (the count is not clamped).
    void transformVertex(int vertexID, const platform::Matrix& matrix, int numVertices = 1);
    void setUniformColor(std::uint32_t color);
    void setUniformAlpha(double alpha);
    void scaleAlpha(int vertexID, double factor, int numVertices = 1);
    // The colour channels and alpha (r, g, b, a) that scaleAlpha gives a vertex of the alpha mode
    // whose numbers start at `vertex`, written to `channels` (which may be the vertex's own).
    static void scaledColorAndAlpha(const double* vertex, double factor, bool premultipliedAlpha,
                                    double* channels) noexcept;
    // Whether the premultiplied vertex whose numbers start at `vertex` is white: every channel equal
    // to its alpha, which lies in (0, 1]. Scaling its alpha keeps it white, every channel equal to
    // the new alpha.
    static bool premultipliedWhite(const double* vertex) noexcept {
        const double alpha = vertex[COLOR_OFFSET + 3];
        return vertex[COLOR_OFFSET] == alpha && vertex[COLOR_OFFSET + 1] == alpha && vertex[COLOR_OFFSET + 2] == alpha &&
               alpha > 0.0 && alpha <= 1.0;
    }
    // An alpha as the vertices store it: clamped to 0.001..1 (NaN stays NaN).
    static double storedAlpha(double alpha) noexcept {
        if (alpha < MIN_ALPHA) return MIN_ALPHA;
        return alpha > 1.0 ? 1.0 : alpha;
    }

    // Axis-aligned bounds of the positions, mapped through the matrix when one is given. Without
    // vertices: the empty rectangle, or the image of (0, 0) with size 0 under the matrix.
    platform::Rectangle& getBounds(const platform::Matrix* matrix, int vertexID, int numVertices,
                                   platform::Rectangle& resultRect) const;
    platform::Rectangle getBounds(const platform::Matrix* matrix = nullptr, int vertexID = 0, int numVertices = -1) const;
    // Bounds of the positions (as points at z = 0, mapped through the matrix when one is given)
    // projected onto the plane z = 0 as seen from camPos. A null camPos raises
    // platform::ArgumentError "camPos must not be null".
    platform::Rectangle& getBoundsProjected(const platform::Matrix3D* matrix, const platform::Vector3D* camPos, int vertexID,
                                            int numVertices, platform::Rectangle& resultRect) const;
    platform::Rectangle getBoundsProjected(const platform::Matrix3D* matrix, const platform::Vector3D* camPos, int vertexID = 0,
                                           int numVertices = -1) const;

    // "[VertexData \n  [Vertex 0: x=0.0, y=0.0, rgb=0, a=1.00, u=0.0000, v=0.0000]\n]"
    std::string toString() const;

    // True when any colour channel or alpha of any vertex is not exactly 1.
    bool tinted() const noexcept;

    // Switches the alpha mode; with updateData the stored colours are converted (vertices with
    // alpha 0 are left as they are), without it the numbers are taken to be in the new form already.
    void setPremultipliedAlpha(bool value, bool updateData = true);
    bool premultipliedAlpha() const noexcept { return mPremultipliedAlpha; }

    int numVertices() const noexcept { return mNumVertices; }
    // Drops the vertices past the new count, or adds vertices that are zero except alpha 1.
    void setNumVertices(int value);

    // The live numbers, numVertices() × ELEMENTS_PER_VERTEX of them; their count is fixed.
    std::span<double> rawData() noexcept { return mRawData; }
    std::span<const double> rawData() const noexcept { return mRawData; }

private:
    // The start of vertex vertexID, which must exist.
    double* vertexAt(int vertexID);
    const double* vertexAt(int vertexID) const;
    // The count of a range after clamping; the start must lie in 0..numVertices().
    int clampedCount(int vertexID, int numVertices) const;

    std::vector<double> mRawData;
    bool mPremultipliedAlpha;
    int mNumVertices = 0;
};

}  // namespace vovuvuzo
