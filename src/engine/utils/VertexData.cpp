/*
 * Holds vertices in one flat vector of doubles, ELEMENTS_PER_VERTEX per vertex, with position,
 * colour channels, alpha and texture coordinates at fixed offsets; mNumVertices counts them.
 * Colour channels are stored 0..1, multiplied by alpha when mPremultipliedAlpha is set. Setters
 * convert 0xRRGGBB through storeColor, and getters divide back out in colorOf. Single-vertex
 * access is checked by vertexAt. Spans go through clampedCount, which also caps a count that runs
 * past the end. Bounds fold optionally transformed or projected positions into Extremes, and
 * toString prints numbers with the runtime's fixed-point rules.
 */
#include "engine/utils/VertexData.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/utils/MathUtil.h"
#include "engine/utils/MatrixUtil.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

constexpr std::size_t kStride = VertexData::ELEMENTS_PER_VERTEX;
constexpr std::size_t kRed = VertexData::COLOR_OFFSET;
constexpr std::size_t kGreen = VertexData::COLOR_OFFSET + 1;
constexpr std::size_t kBlue = VertexData::COLOR_OFFSET + 2;
constexpr std::size_t kAlpha = VertexData::COLOR_OFFSET + 3;
constexpr std::size_t kU = VertexData::TEXCOORD_OFFSET;
constexpr std::size_t kV = VertexData::TEXCOORD_OFFSET + 1;

// Callers check the ID first, so the cast never sees a negative value.
std::size_t elementOf(int vertexID) noexcept { return static_cast<std::size_t>(vertexID) * kStride; }

// Long long keeps first + count - 1 from overflowing: first 3 and count 2 read "Vertices 3 to 4".
[[noreturn]] void throwVertexOutOfRange(long long first, long long count, int numVertices) {
    throw platform::RangeError("Vertices " + std::to_string(first) + " to " + std::to_string(first + count - 1) +
                               " are outside the vertex data of " + std::to_string(numVertices) + " vertices.");
}

// Writes the stored channels of one colour, each 0..255 scaled to 0..1 and multiplied.
void storeColor(double* vertex, std::uint32_t color, double multiplier) noexcept {
    // Example: 0xFF8000 at multiplier 0.5 stores red 0.5, green 128/255·0.5 (about 0.251) and blue
    // 0. Alpha is left untouched.
    vertex[kRed] = ((color >> 16) & 0xFF) / 255.0 * multiplier;
    vertex[kGreen] = ((color >> 8) & 0xFF) / 255.0 * multiplier;
    vertex[kBlue] = (color & 0xFF) / 255.0 * multiplier;
}

// The vertex's colour 0xRRGGBB, each channel truncated to 0..255 after the alpha is divided out of
// a premultiplied one; 0 for a premultiplied vertex with alpha 0.
std::uint32_t colorOf(const double* vertex, bool premultipliedAlpha) noexcept {
    const double divisor = premultipliedAlpha ? vertex[kAlpha] : 1.0;
    // Avoids dividing by zero; the channels cannot be recovered then.
    if (divisor == 0.0) return 0;
    const auto channel = [&](std::size_t offset) {
        return static_cast<std::uint32_t>(platform::toInt32(vertex[offset] / divisor * 255));
    };
    return (channel(kRed) << 16) | (channel(kGreen) << 8) | channel(kBlue);
}

// Gives the vertex the colour and the alpha clamped to MIN_ALPHA..1.
void storeColorAndAlpha(double* vertex, std::uint32_t color, double alpha, bool premultipliedAlpha) noexcept {
    // Alpha is stored first so that the colour is multiplied by the clamped value, not the raw
    // one.
    vertex[kAlpha] = VertexData::storedAlpha(alpha);
    storeColor(vertex, color, premultipliedAlpha ? vertex[kAlpha] : 1.0);
}

void transformPositions(const double* source, double* target, std::size_t count, const platform::Matrix& m) noexcept {
    for (std::size_t i = 0; i < count; ++i, source += kStride, target += kStride) {
        const double x = source[0];
        const double y = source[1];
        // Affine map: x' = a·x + c·y + tx and y' = b·x + d·y + ty. With a = d = 1, tx = 5 and the
        // rest 0, (1, 3) becomes (6, 3).
        target[0] = (m.a * x + m.c * y) + m.tx;
        target[1] = (m.d * y + m.b * x) + m.ty;
        // In place, the other elements are already where they belong.
        if (target != source) std::copy(source + 2, source + kStride, target + 2);
    }
}

// The script runtime's fixed-point text: digits after the point, ties rounded away from zero,
// "-" only for values below zero, and the ordinary number text from 1e21 on.
std::string toFixed(double value, int digits) {
    if (std::isnan(value)) return "NaN";
    // -0 is not below zero, so it prints without a sign.
    if (value < 0) return "-" + toFixed(-value, digits);
    if (value >= 1e21) return platform::numberToString(value);
    // A tie lies exactly halfway between two results: value·2^(digits+1) is then an odd integer.
    const double twice = std::ldexp(value, digits + 1);
    std::array<char, 64> buffer{};
    if (std::trunc(twice) == twice && std::fmod(twice, 2.0) == 1.0) {
        std::uint64_t fives = 1;
        for (int i = 0; i < digits; ++i) fives *= 5;
        // twice·5^digits equals 2·value·10^digits, an odd integer, so adding one and halving
        // rounds the half up. For 0.125: (1·25 + 1)/2 = 13, padded to "013", giving "0.13". For
        // 2.5 with 0 digits: (5 + 1)/2 = 3.
        const std::uint64_t rounded = (static_cast<std::uint64_t>(twice) * fives + 1) / 2;
        std::string text = std::to_string(rounded);
        if (digits == 0) return text;
        if (text.size() <= static_cast<std::size_t>(digits)) {
            text.insert(0, static_cast<std::size_t>(digits) + 1 - text.size(), '0');
        }
        text.insert(text.size() - static_cast<std::size_t>(digits), ".");
        return text;
    }
    // Without a tie, correct rounding to the nearest value already agrees with rounding away from
    // zero.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits);
    return std::string(buffer.data(), result.ptr);
}

std::string toHex(std::uint32_t value) {
    std::array<char, 8> buffer{};
    // Lowercase hex digits without padding: 255 gives "ff" and 0 gives "0".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
    return std::string(buffer.data(), result.ptr);
}

// Running extremes of a set of points; a NaN coordinate never replaces an extreme.
struct Extremes {
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    // The start values are overwritten by the first point added; callers only write out after
    // adding at least one point.
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();

    void add(double x, double y) noexcept {
        if (minX > x) minX = x;
        if (maxX < x) maxX = x;
        if (minY > y) minY = y;
        if (maxY < y) maxY = y;
    }
    platform::Rectangle& writeTo(platform::Rectangle& rect) const noexcept {
        // Example: points (1, 2) and (4, 0) give x 1, y 0, width 3 and height 2.
        rect.setTo(minX, minY, maxX - minX, maxY - minY);
        return rect;
    }
};

}  // namespace

VertexData::VertexData(int numVertices, bool premultipliedAlpha) : mPremultipliedAlpha(premultipliedAlpha) {
    setNumVertices(numVertices);
}

double* VertexData::vertexAt(int vertexID) {
    // The const overload does the range check, so both share it.
    return const_cast<double*>(static_cast<const VertexData&>(*this).vertexAt(vertexID));
}

const double* VertexData::vertexAt(int vertexID) const {
    if (vertexID < 0 || vertexID >= mNumVertices) throwVertexOutOfRange(vertexID, 1, mNumVertices);
    return mRawData.data() + elementOf(vertexID);
}

int VertexData::clampedCount(int vertexID, int numVertices) const {
    // vertexID equal to the count is allowed, as an empty span at the end. The message reports at
    // least one vertex.
    if (vertexID < 0 || vertexID > mNumVertices) throwVertexOutOfRange(vertexID, std::max(numVertices, 1), mNumVertices);
    // A negative count, or one running past the end, means "to the end". With 10 vertices, ID 6
    // and either -1 or 7 give 4. Long long keeps the sum from overflowing.
    if (numVertices < 0 || static_cast<long long>(vertexID) + numVertices > mNumVertices) return mNumVertices - vertexID;
    return numVertices;
}

void VertexData::setNumVertices(int value) {
    if (value < 0) throw platform::RangeError("The vertex count " + std::to_string(value) + " is negative.");
    const std::size_t oldSize = mRawData.size();
    mRawData.resize(elementOf(value), 0.0);
    // Starting at the old size skips existing vertices. New ones stay zero except alpha 1, so they
    // are opaque black. When shrinking, the loop does not run.
    for (std::size_t k = oldSize + kAlpha; k < mRawData.size(); k += kStride) mRawData[k] = 1.0;
    mNumVertices = value;
}

VertexData VertexData::clone(int vertexID, int numVertices) const {
    const int count = clampedCount(vertexID, numVertices);
    // The copy keeps this data's alpha mode.
    VertexData copy(0, mPremultipliedAlpha);
    const auto first = mRawData.begin() + static_cast<std::ptrdiff_t>(elementOf(vertexID));
    copy.mRawData.assign(first, first + static_cast<std::ptrdiff_t>(elementOf(count)));
    copy.mNumVertices = count;
    return copy;
}

void VertexData::copyTo(VertexData& targetData, int targetVertexID, int vertexID, int numVertices) const {
    copyTransformedTo(targetData, targetVertexID, nullptr, vertexID, numVertices);
}

void VertexData::copyTransformedTo(VertexData& targetData, int targetVertexID, const platform::Matrix* matrix, int vertexID,
                                   int numVertices) const {
    const int count = clampedCount(vertexID, numVertices);
    if (count == 0) return;
    // A negative target is rejected before anything is written.
    if (targetVertexID < 0) throwVertexOutOfRange(targetVertexID, count, targetData.mNumVertices);
    // Vertices that fit in the target are written first. Any remainder then raises a RangeError.
    const int fitting = std::clamp(targetData.mNumVertices - targetVertexID, 0, count);
    const double* source = mRawData.data() + elementOf(vertexID);
    double* target = targetData.mRawData.data() + elementOf(targetVertexID);
    if (fitting > 0) {
        if (matrix != nullptr) {
            transformPositions(source, target, static_cast<std::size_t>(fitting), *matrix);
        } else {
            // memmove allows source and target ranges to overlap when both are this same data.
            std::memmove(target, source, elementOf(fitting) * sizeof(double));
        }
    }
    if (fitting < count) throwVertexOutOfRange(targetVertexID, count, targetData.mNumVertices);
}

void VertexData::append(const VertexData& data) {
    const std::size_t oldSize = mRawData.size();
    const std::size_t added = data.mRawData.size();
    const int addedVertices = data.mNumVertices;
    mRawData.resize(oldSize + added);
    // Values are copied as stored, with no conversion between alpha modes.
    std::copy_n(data.mRawData.data(), added, mRawData.data() + oldSize);
    mNumVertices += addedVertices;
}

void VertexData::setPosition(int vertexID, double x, double y) {
    double* vertex = vertexAt(vertexID);
    vertex[POSITION_OFFSET] = x;
    vertex[POSITION_OFFSET + 1] = y;
}

void VertexData::getPosition(int vertexID, platform::Point& position) const {
    const double* vertex = vertexAt(vertexID);
    position.setTo(vertex[POSITION_OFFSET], vertex[POSITION_OFFSET + 1]);
}

void VertexData::setColorAndAlpha(int vertexID, std::uint32_t color, double alpha) {
    storeColorAndAlpha(vertexAt(vertexID), color, alpha, mPremultipliedAlpha);
}

void VertexData::setColor(int vertexID, std::uint32_t color) {
    double* vertex = vertexAt(vertexID);
    storeColor(vertex, color, mPremultipliedAlpha ? vertex[kAlpha] : 1.0);
}

std::uint32_t VertexData::getColor(int vertexID) const {
    return colorOf(vertexAt(vertexID), mPremultipliedAlpha);
}

void VertexData::setAlpha(int vertexID, double alpha) {
    double* vertex = vertexAt(vertexID);
    if (mPremultipliedAlpha) {
        // Premultiplied, the colour is read back (truncated to 0..255) and stored again at the
        // new, clamped alpha. Red 0.5 at alpha 0.5 reads 255, and alpha 0.25 then stores red 0.25.
        // Straight, the alpha is stored unclamped.
        storeColorAndAlpha(vertex, colorOf(vertex, true), alpha, true);
    } else {
        vertex[kAlpha] = alpha;
    }
}

double VertexData::getAlpha(int vertexID) const { return vertexAt(vertexID)[kAlpha]; }

void VertexData::setTexCoords(int vertexID, double u, double v) {
    double* vertex = vertexAt(vertexID);
    vertex[kU] = u;
    vertex[kV] = v;
}

void VertexData::getTexCoords(int vertexID, platform::Point& texCoords) const {
    const double* vertex = vertexAt(vertexID);
    texCoords.setTo(vertex[kU], vertex[kV]);
}

void VertexData::translateVertex(int vertexID, double deltaX, double deltaY) {
    double* vertex = vertexAt(vertexID);
    vertex[POSITION_OFFSET] += deltaX;
    vertex[POSITION_OFFSET + 1] += deltaY;
}

void VertexData::transformVertex(int vertexID, const platform::Matrix& matrix, int numVertices) {
    if (numVertices <= 0) return;
    // Unlike clampedCount, a span past the end throws instead of being shortened; a count of zero
    // or less does nothing.
    if (vertexID < 0 || static_cast<long long>(vertexID) + numVertices > mNumVertices) {
        throwVertexOutOfRange(vertexID, numVertices, mNumVertices);
    }
    double* vertices = mRawData.data() + elementOf(vertexID);
    transformPositions(vertices, vertices, static_cast<std::size_t>(numVertices), matrix);
}

void VertexData::setUniformColor(std::uint32_t color) {
    // Each vertex goes through setColor, so premultiplied channels use that vertex's own alpha.
    for (int i = 0; i < mNumVertices; ++i) setColor(i, color);
}

void VertexData::setUniformAlpha(double alpha) {
    for (int i = 0; i < mNumVertices; ++i) setAlpha(i, alpha);
}

void VertexData::scaleAlpha(int vertexID, double factor, int numVertices) {
    // Returns before any range check.
    if (factor == 1.0) return;
    const int count = clampedCount(vertexID, numVertices);
    double* vertex = mRawData.data() + elementOf(vertexID);
    if (!mPremultipliedAlpha) {
        for (int i = 0; i < count; ++i, vertex += kStride) vertex[kAlpha] *= factor;
        return;
    }
    // The vertices of a quad mostly share colour and alpha: a vertex like the one before it takes
    // that one's result.
    std::array<double, 4> before{};
    for (int i = 0; i < count; ++i, vertex += kStride) {
        double* const channels = vertex + kRed;
        // `before` holds the previous vertex's original channels. On a match, that vertex's
        // already scaled channels, one stride back, are copied.
        if (i > 0 && std::equal(before.begin(), before.end(), channels)) {
            std::copy(channels - kStride, channels - kStride + 4, channels);
            continue;
        }
        std::copy(channels, channels + 4, before.begin());
        // Writes the scaled channels back into the vertex itself.
        scaledColorAndAlpha(vertex, factor, true, channels);
    }
}

// Premultiplied, the colour is taken out at the old alpha and multiplied again at the new one,
// clamped; straight, the alpha alone is scaled.
void VertexData::scaledColorAndAlpha(const double* vertex, double factor, bool premultipliedAlpha,
                                     double* channels) noexcept {
    if (!premultipliedAlpha) {
        // Skips the copy when the target already is the vertex's channels. The straight alpha is
        // not clamped.
        if (channels != vertex + kRed) std::copy(vertex + kRed, vertex + kAlpha, channels);
        channels[kAlpha - kRed] = vertex[kAlpha] * factor;
        return;
    }
    // A premultiplied white vertex holds its alpha in every channel and reads back as white (a
    // channel divided by an alpha of 0..1 equal to it is 1 exactly), without the divisions; white
    // (255 / 255.0, which is 1) times the new alpha is that alpha in every channel.
    if (premultipliedWhite(vertex)) {
        std::fill(channels, channels + 4, storedAlpha(vertex[kAlpha] * factor));
        return;
    }
    // A scratch vertex lets storeColorAndAlpha be reused; only its colour and alpha slots are
    // copied out. Red 0.5 at alpha 0.5 with factor 0.5 reads 0xFF, and storing at alpha 0.25 gives
    // red 0.25.
    double result[kStride];
    storeColorAndAlpha(result, colorOf(vertex, true), vertex[kAlpha] * factor, true);
    std::copy(result + kRed, result + kAlpha + 1, channels);
}

platform::Rectangle& VertexData::getBounds(const platform::Matrix* matrix, int vertexID, int numVertices,
                                           platform::Rectangle& resultRect) const {
    const int count = clampedCount(vertexID, numVertices);
    if (count == 0) {
        // An empty span gives an empty rectangle without a matrix, or a zero-size one at the
        // transformed origin with one.
        if (matrix == nullptr) {
            resultRect.setEmpty();
        } else {
            const platform::Point origin = MatrixUtil::transformCoords(*matrix, 0.0, 0.0);
            resultRect.setTo(origin.x, origin.y, 0.0, 0.0);
        }
        return resultRect;
    }
    Extremes extremes;
    const double* vertex = mRawData.data() + elementOf(vertexID);
    platform::Point mapped;
    for (int i = 0; i < count; ++i, vertex += kStride) {
        if (matrix != nullptr) {
            MatrixUtil::transformCoords(*matrix, vertex[0], vertex[1], mapped);
            extremes.add(mapped.x, mapped.y);
        } else {
            extremes.add(vertex[0], vertex[1]);
        }
    }
    return extremes.writeTo(resultRect);
}

platform::Rectangle VertexData::getBounds(const platform::Matrix* matrix, int vertexID, int numVertices) const {
    platform::Rectangle result;
    return getBounds(matrix, vertexID, numVertices, result);
}

platform::Rectangle& VertexData::getBoundsProjected(const platform::Matrix3D* matrix, const platform::Vector3D* camPos,
                                                    int vertexID, int numVertices, platform::Rectangle& resultRect) const {
    // Checked before the range, so a null camera position throws even for an empty span.
    if (camPos == nullptr) throw platform::ArgumentError("camPos must not be null");
    const int count = clampedCount(vertexID, numVertices);
    platform::Vector3D point;
    platform::Point projected;
    // Returns a reference to `projected`, which the next call overwrites, so each result is used
    // before projecting again.
    const auto project = [&](double x, double y) -> const platform::Point& {
        if (matrix != nullptr) {
            MatrixUtil::transformCoords3D(*matrix, x, y, 0.0, point);
        } else {
            point.setTo(x, y, 0.0);
        }
        return MathUtil::intersectLineWithXYPlane(*camPos, point, projected);
    };
    if (count == 0) {
        const platform::Point& origin = project(0.0, 0.0);
        resultRect.setTo(origin.x, origin.y, 0.0, 0.0);
        return resultRect;
    }
    Extremes extremes;
    const double* vertex = mRawData.data() + elementOf(vertexID);
    for (int i = 0; i < count; ++i, vertex += kStride) {
        const platform::Point& mapped = project(vertex[0], vertex[1]);
        extremes.add(mapped.x, mapped.y);
    }
    return extremes.writeTo(resultRect);
}

platform::Rectangle VertexData::getBoundsProjected(const platform::Matrix3D* matrix, const platform::Vector3D* camPos,
                                                   int vertexID, int numVertices) const {
    platform::Rectangle result;
    return getBoundsProjected(matrix, camPos, vertexID, numVertices, result);
}

std::string VertexData::toString() const {
    std::string text = "[VertexData \n";
    for (int i = 0; i < mNumVertices; ++i) {
        const double* vertex = mRawData.data() + elementOf(i);
        // x and y use 1 digit, alpha 2, u and v 4. A fresh vertex prints "x=0.0, y=0.0, rgb=0,
        // a=1.00, u=0.0000, v=0.0000"; the last vertex ends with a newline instead of a comma.
        text += "  [Vertex " + std::to_string(i) + ": x=" + toFixed(vertex[0], 1) + ", y=" + toFixed(vertex[1], 1) +
                ", rgb=" + toHex(getColor(i)) + ", a=" + toFixed(vertex[kAlpha], 2) + ", u=" + toFixed(vertex[kU], 4) +
                ", v=" + toFixed(vertex[kV], 4) + "]" + (i == mNumVertices - 1 ? "\n" : ",\n");
    }
    return text + "]";
}

bool VertexData::tinted() const noexcept {
    for (std::size_t k = 0; k < mRawData.size(); k += kStride) {
        for (std::size_t channel = kRed; channel <= kAlpha; ++channel) {
            // Any colour channel or alpha other than 1 counts: only opaque white is untinted, and
            // no vertices gives false.
            if (mRawData[k + channel] != 1.0) return true;
        }
    }
    return false;
}

void VertexData::setPremultipliedAlpha(bool value, bool updateData) {
    if (value == mPremultipliedAlpha) return;
    if (updateData) {
        for (std::size_t k = 0; k < mRawData.size(); k += kStride) {
            double* vertex = mRawData.data() + k;
            const double alpha = vertex[kAlpha];
            // The channels are divided by the old alpha if they were premultiplied, then
            // multiplied by alpha if they become premultiplied. Straight red 1 at alpha 0.5
            // becomes 0.5.
            const double divisor = mPremultipliedAlpha ? alpha : 1.0;
            const double multiplier = value ? alpha : 1.0;
            // Premultiplied vertices with alpha 0 keep their channels as they are.
            if (divisor == 0.0) continue;
            for (std::size_t channel = kRed; channel <= kBlue; ++channel) {
                vertex[channel] = multiplier * (vertex[channel] / divisor);
            }
        }
    }
    // Without updateData only the flag changes, and the stored numbers are read in the new mode.
    mPremultipliedAlpha = value;
}

}  // namespace vovuvuzo
