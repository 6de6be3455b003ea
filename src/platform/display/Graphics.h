#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/geom/Rectangle.h"

typedef struct _cairo cairo_t;  // as cairo.h declares it

namespace platform {

// The vector drawing of a Shape or Sprite, kept as a list of commands and drawn in order. As in
// the runtime: a fill runs from beginFill to endFill (or the next beginFill) and covers every
// figure drawn in between with the even-odd rule, its outlines drawn above it; the line style in
// force when a figure is drawn strokes it. Colours are 0xRRGGBB, alphas 0..1.
class Graphics {
public:
    void clear();
    void beginFill(std::uint32_t color, double alpha = 1.0);
    void endFill();
    // A thickness that is not a number switches lines off; 0 draws hairlines. scaleMode "none"
    // keeps the thickness in screen pixels; caps "none"/"round"/"square" (default round), joints
    // "bevel"/"miter"/"round" (default round). Pixel hinting is accepted and not applied.
    void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), std::uint32_t color = 0,
                   double alpha = 1.0, bool pixelHinting = false, std::string_view scaleMode = "normal",
                   std::string_view caps = "", std::string_view joints = "", double miterLimit = 3.0);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void drawRect(double x, double y, double width, double height);
    // Corners are quarter ellipses of ellipseWidth x ellipseHeight (ellipseHeight not a number:
    // the same as ellipseWidth).
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
    void drawCircle(double x, double y, double radius);

    bool isEmpty() const noexcept { return mCommands.empty(); }
    // Bounds of every figure, outlines included.
    Rectangle bounds() const;
    // Whether the point lies on a figure: inside a rectangle (rounded or not) or circle, or on a
    // line (within half its thickness, at least half a pixel), outlines included.
    bool hitTest(double x, double y) const;
    void draw(cairo_t* cairo) const;

private:
    enum class Kind { BeginFill, EndFill, LineStyle, MoveTo, LineTo, Rect, RoundRect, Circle };
    enum class Cap { None, Round, Square };
    enum class Joint { Bevel, Miter, Round };

    struct Command {
        Kind kind;
        double values[6];
        std::uint32_t color;
        Cap cap;
        Joint joint;
        bool screenThickness;
    };

    struct Pen;
    void add(Command command);
    void drawBlock(cairo_t* cairo, std::size_t begin, std::size_t end, const Command* fill, const Command*& line) const;
    static void tracePath(cairo_t* cairo, const Command& command, Pen& pen);
    static void stroke(cairo_t* cairo, const Command& line);
    static bool isFigure(Kind kind) noexcept;

    std::vector<Command> mCommands;
};

}  // namespace platform
