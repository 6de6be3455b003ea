#pragma once

namespace game {

// A collision shape of the play layer (points, y downward, angles in radians): a centre offset
// from its owner's origin, fixed when made, and the current centre, moved with the owner by
// setCenter. The base shape itself never hits anything; Round and RectangleShape do.
class HitTestShape {
public:
    enum class Kind { Base, Round, Rectangle };

    HitTestShape(double x, double y, double rotate) : HitTestShape(Kind::Base, x, y, rotate) {}
    virtual ~HitTestShape() = default;

    // Puts the centre at the owner's origin (px, py) plus the offset.
    void setCenter(double px, double py);

    Kind kind() const noexcept { return mKind; }

    double oX;
    double oY;
    double x;
    double y;
    double rotate;

protected:
    HitTestShape(Kind kind, double x, double y, double rotate)
        : oX(x), oY(y), x(x), y(y), rotate(rotate), mKind(kind) {}

    // Brings values derived from the centre up to date.
    virtual void reCaculate() {}

private:
    Kind mKind;
};

}  // namespace game
