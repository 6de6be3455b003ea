#pragma once

#include <ostream>

#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/geom/Vector3D.h"

// Readable values in GoogleTest failure messages for the geometry types (found by argument-
// dependent lookup, so they must live in the types' namespace).
namespace platform {

inline void PrintTo(const Point& p, std::ostream* os) { *os << "Point(" << p.x << ", " << p.y << ")"; }

inline void PrintTo(const Vector3D& v, std::ostream* os) {
    *os << "Vector3D(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

inline void PrintTo(const Rectangle& r, std::ostream* os) {
    *os << "Rectangle(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

inline void PrintTo(const Matrix& m, std::ostream* os) {
    *os << "Matrix(" << m.a << ", " << m.b << ", " << m.c << ", " << m.d << ", " << m.tx << ", " << m.ty << ")";
}

inline void PrintTo(const Matrix3D& m, std::ostream* os) {
    *os << "Matrix3D[";
    for (std::size_t i = 0; i < m.rawData.size(); ++i) *os << (i ? ", " : "") << m.rawData[i];
    *os << "]";
}

}  // namespace platform
