/*
 * Records drawing calls as a flat list of Commands, then replays that list to measure, hit-test
 * and draw with cairo. Every recording call goes through add, which appends and calls
 * DisplayObject::invalidate. draw splits the list into blocks at each BeginFill and EndFill.
 * drawBlock fills a block's figures with that block's fill, then strokes them with the line style
 * in force, a style that carries from block to block through a reference. bounds and hitTest
 * replay the same list, with a Pen for the last point and a margin of half the current line
 * thickness. tracePath is the single place where commands become cairo path segments.
 */
#include "platform/display/Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/display/DisplayObject.h"

namespace platform {

namespace {

// Splits 0xRRGGBB into three channels scaled to 0..1. Alpha is clamped because callers pass it
// unchecked.
void setSource(cairo_t* cairo, std::uint32_t color, double alpha) {
    cairo_set_source_rgba(cairo, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                          std::clamp(alpha, 0.0, 1.0));
}

// The extent of what has been drawn, grown point by point.
struct Extent {
    // The extent starts inverted, so the first add sets all four sides and an extent that never
    // grew can be detected.
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void add(double x, double y, double margin) {
        minX = std::min(minX, x - margin);
        minY = std::min(minY, y - margin);
        maxX = std::max(maxX, x + margin);
        maxY = std::max(maxY, y + margin);
    }
    Rectangle rectangle() const {
        // Still inverted means no point was added, so the result is an empty rectangle.
        if (minX > maxX) return {};
        return Rectangle(minX, minY, maxX - minX, maxY - minY);
    }
};

// Whether (x, y) lies within `reach` of the segment from (x0, y0) to (x1, y1).
bool nearSegment(double x, double y, double x0, double y0, double x1, double y1, double reach) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    // t projects the point onto the segment and is clamped to its ends; a zero-length segment uses
    // its start. For segment (0,0)-(10,0) and point (5,3), t = 50/100 = 0.5, the nearest point is
    // (5,0) and the distance is 3.
    const double t = lengthSquared > 0.0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / lengthSquared, 0.0, 1.0) : 0.0;
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= reach;
}

}  // namespace

struct Graphics::Pen {
    double x = 0.0;
    double y = 0.0;
};

void Graphics::clear() {
    // Clearing an empty list does not invalidate.
    if (mCommands.empty()) return;
    mCommands.clear();
    DisplayObject::invalidate();
}

void Graphics::add(Command command) {
    mCommands.push_back(command);
    DisplayObject::invalidate();
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
    // values[0] holds the fill alpha, and the colour is cut to 24 bits so any high byte is
    // dropped.
    add(Command{Kind::BeginFill, {alpha}, color & 0xFFFFFF, Cap::Round, Joint::Round, false});
}

void Graphics::endFill() { add(Command{Kind::EndFill, {}, 0, Cap::Round, Joint::Round, false}); }

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha, bool /*pixelHinting*/,
                         std::string_view scaleMode, std::string_view caps, std::string_view joints,
                         double miterLimit) {
    // Unrecognised names, including the empty default, give round caps; joints fall back to round
    // the same way.
    const Cap cap = caps == "none" ? Cap::None : caps == "square" ? Cap::Square : Cap::Round;
    const Joint joint = joints == "bevel" ? Joint::Bevel : joints == "miter" ? Joint::Miter : Joint::Round;
    // NaN passes through because it means lines off; any other thickness is clamped to 0..255.
    const double width = std::isnan(thickness) ? thickness : std::clamp(thickness, 0.0, 255.0);
    // values holds the thickness, the alpha and a miter limit of at least 1. screenThickness is
    // set only for scaleMode "none".
    add(Command{
        Kind::LineStyle, {width, alpha, std::max(1.0, miterLimit)}, color & 0xFFFFFF, cap, joint, scaleMode == "none"});
}

void Graphics::moveTo(double x, double y) { add(Command{Kind::MoveTo, {x, y}, 0, Cap::Round, Joint::Round, false}); }

void Graphics::lineTo(double x, double y) { add(Command{Kind::LineTo, {x, y}, 0, Cap::Round, Joint::Round, false}); }

void Graphics::drawRect(double x, double y, double width, double height) {
    add(Command{Kind::Rect, {x, y, width, height}, 0, Cap::Round, Joint::Round, false});
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             double ellipseHeight) {
    // A NaN height copies the width, so both corner axes are the same.
    if (std::isnan(ellipseHeight)) ellipseHeight = ellipseWidth;
    add(Command{
        Kind::RoundRect, {x, y, width, height, ellipseWidth, ellipseHeight}, 0, Cap::Round, Joint::Round, false});
}

void Graphics::drawCircle(double x, double y, double radius) {
    add(Command{Kind::Circle, {x, y, radius}, 0, Cap::Round, Joint::Round, false});
}

bool Graphics::isFigure(Kind kind) noexcept {
    return kind == Kind::MoveTo || kind == Kind::LineTo || kind == Kind::Rect || kind == Kind::RoundRect ||
           kind == Kind::Circle;
}

Rectangle Graphics::bounds() const {
    Extent extent;
    Pen pen;
    double margin = 0.0;
    for (const Command& command : mCommands) {
        const double* v = command.values;
        switch (command.kind) {
            // Outlines reach half the thickness past the geometry. A NaN thickness draws no line,
            // so it adds no margin.
            case Kind::LineStyle: margin = std::isnan(v[0]) ? 0.0 : v[0] / 2.0; break;
            // MoveTo only places the pen, so a MoveTo on its own adds nothing to the bounds.
            case Kind::MoveTo: pen = {v[0], v[1]}; break;
            case Kind::LineTo:
                extent.add(pen.x, pen.y, margin);
                extent.add(v[0], v[1], margin);
                pen = {v[0], v[1]};
                break;
            case Kind::Rect:
            case Kind::RoundRect:
                // Both corners are added, so a negative width or height still gives the right
                // extent.
                extent.add(v[0], v[1], margin);
                extent.add(v[0] + v[2], v[1] + v[3], margin);
                break;
            case Kind::Circle:
                // A circle's box is its centre plus and minus the radius on each axis.
                extent.add(v[0] - v[2], v[1] - v[2], margin);
                extent.add(v[0] + v[2], v[1] + v[2], margin);
                break;
            case Kind::BeginFill:
            case Kind::EndFill: break;
        }
    }
    return extent.rectangle();
}

bool Graphics::hitTest(double x, double y) const {
    Pen pen;
    double margin = 0.0;
    for (const Command& command : mCommands) {
        const double* v = command.values;
        switch (command.kind) {
            case Kind::LineStyle: margin = std::isnan(v[0]) ? 0.0 : v[0] / 2.0; break;
            case Kind::MoveTo: pen = {v[0], v[1]}; break;
            case Kind::LineTo:
                // The reach is at least half a pixel, so hairlines, whose thickness is 0 and
                // margin 0, can still be hit.
                if (nearSegment(x, y, pen.x, pen.y, v[0], v[1], std::max(margin, 0.5))) return true;
                pen = {v[0], v[1]};
                break;
            case Kind::Rect:
            case Kind::RoundRect:
                // The rectangle is grown by the margin on every side, so the outline counts as
                // part of the figure.
                if (Rectangle(v[0] - margin, v[1] - margin, v[2] + 2.0 * margin, v[3] + 2.0 * margin).contains(x, y)) {
                    return true;
                }
                break;
            case Kind::Circle:
                if (std::hypot(x - v[0], y - v[1]) <= v[2] + margin) return true;
                break;
            case Kind::BeginFill:
            case Kind::EndFill: break;
        }
    }
    return false;
}

void Graphics::draw(cairo_t* cairo) const {
    // fill is the BeginFill that opened the current block, or null outside a fill. line is updated
    // by drawBlock and kept across blocks.
    const Command* fill = nullptr;
    const Command* line = nullptr;
    std::size_t blockStart = 0;
    for (std::size_t i = 0; i < mCommands.size(); ++i) {
        const Kind kind = mCommands[i].kind;
        // Only fill boundaries split blocks; everything in between is drawn together.
        if (kind != Kind::BeginFill && kind != Kind::EndFill) continue;
        drawBlock(cairo, blockStart, i, fill, line);
        // After an EndFill, the next block is drawn unfilled.
        fill = kind == Kind::BeginFill ? &mCommands[i] : nullptr;
        blockStart = i + 1;
    }
    // This draws the block after the last boundary, or the whole list when there is no fill
    // command.
    drawBlock(cairo, blockStart, mCommands.size(), fill, line);
}

void Graphics::drawBlock(cairo_t* cairo, std::size_t begin, std::size_t end, const Command* fill,
                         const Command*& line) const {
    // Drops any path left over from earlier drawing.
    cairo_new_path(cairo);
    if (fill) {
        Pen pen;
        // All the block's figures go into one path, so the even-odd rule leaves holes where they
        // overlap: a circle inside a rectangle is left unfilled.
        for (std::size_t i = begin; i < end; ++i) {
            // Each pass starts a fresh Pen, so a LineTo with no point before it starts from (0,0).
            if (isFigure(mCommands[i].kind)) tracePath(cairo, mCommands[i], pen);
        }
        cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
        setSource(cairo, fill->color, fill->values[0]);
        // cairo_fill consumes the path, so the outline pass starts from an empty path.
        cairo_fill(cairo);
    }
    // Outlines: consecutive lines form one path (so their joints are drawn); each figure is its own.
    Pen pen;
    // Strokes the pending path with the current style. With lines off, it discards the path so it
    // cannot join a later stroke.
    auto flush = [&] {
        if (line) {
            stroke(cairo, *line);
        } else {
            cairo_new_path(cairo);
        }
    };
    for (std::size_t i = begin; i < end; ++i) {
        const Command& command = mCommands[i];
        if (command.kind == Kind::LineStyle) {
            // The path traced so far is stroked with the style in force while it was traced.
            flush();
            // A NaN thickness stores null, which turns lines off.
            line = std::isnan(command.values[0]) ? nullptr : &command;
        } else if (command.kind == Kind::MoveTo || command.kind == Kind::LineTo) {
            // Consecutive moves and lines build up one path until the next flush.
            tracePath(cairo, command, pen);
        } else if (isFigure(command.kind)) {
            // Pending lines are stroked first, then the figure on its own.
            flush();
            tracePath(cairo, command, pen);
            flush();
        }
    }
    // Strokes any trailing lines; line keeps its value for the next block.
    flush();
}

void Graphics::tracePath(cairo_t* cairo, const Command& command, Pen& pen) {
    const double* v = command.values;
    switch (command.kind) {
        case Kind::MoveTo:
            cairo_move_to(cairo, v[0], v[1]);
            pen = {v[0], v[1]};
            break;
        case Kind::LineTo:
            // After a fill or a flush the path is empty, so a LineTo resumes from the pen's last
            // point.
            if (!cairo_has_current_point(cairo)) cairo_move_to(cairo, pen.x, pen.y);
            cairo_line_to(cairo, v[0], v[1]);
            pen = {v[0], v[1]};
            break;
        case Kind::Rect: cairo_rectangle(cairo, v[0], v[1], v[2], v[3]); break;
        case Kind::RoundRect: {
            // Each radius is half the ellipse size, capped at half the box. A 100x40 box with
            // ellipses of 60 gives rx 30 and ry 20.
            const double rx = std::min(std::abs(v[4]) / 2.0, std::abs(v[2]) / 2.0);
            const double ry = std::min(std::abs(v[5]) / 2.0, std::abs(v[3]) / 2.0);
            // Written as a negation so that NaN radii also fall back to a plain rectangle.
            if (!(rx > 0.0 && ry > 0.0)) {
                cairo_rectangle(cairo, v[0], v[1], v[2], v[3]);
                break;
            }
            // Normalising a negative width or height lets the corner centres be computed from
            // left, top, right and bottom.
            const double left = std::min(v[0], v[0] + v[2]);
            const double top = std::min(v[1], v[1] + v[3]);
            const double right = left + std::abs(v[2]);
            const double bottom = top + std::abs(v[3]);
            constexpr double quarter = std::numbers::pi / 2.0;
            // Each row gives a corner's centre and the start angle of its quarter arc. The rows
            // run top-right, bottom-right, bottom-left, top-left, with angles growing toward
            // positive y.
            const double corners[4][3] = {{right - rx, top + ry, -quarter},
                                          {right - rx, bottom - ry, 0.0},
                                          {left + rx, bottom - ry, quarter},
                                          {left + rx, top + ry, 2.0 * quarter}};
            // A new sub-path keeps the first arc from being joined to the previous current point.
            cairo_new_sub_path(cairo);
            for (const auto& corner : corners) {
                cairo_save(cairo);
                cairo_translate(cairo, corner[0], corner[1]);
                // Scaling by rx and ry turns the unit arc into a quarter ellipse. save and restore
                // keep that scale from affecting later segments or the stroke width.
                cairo_scale(cairo, rx, ry);
                cairo_arc(cairo, 0.0, 0.0, 1.0, corner[2], corner[2] + quarter);
                cairo_restore(cairo);
            }
            cairo_close_path(cairo);
            break;
        }
        case Kind::Circle:
            // A zero or negative radius adds nothing.
            if (v[2] > 0.0) {
                cairo_new_sub_path(cairo);
                cairo_arc(cairo, v[0], v[1], v[2], 0.0, 2.0 * std::numbers::pi);
                cairo_close_path(cairo);
            }
            break;
        case Kind::BeginFill:
        case Kind::EndFill:
        case Kind::LineStyle: break;
    }
}

void Graphics::stroke(cairo_t* cairo, const Command& line) {
    setSource(cairo, line.color, line.values[1]);
    cairo_set_line_cap(cairo, line.cap == Cap::None     ? CAIRO_LINE_CAP_BUTT
                              : line.cap == Cap::Square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, line.joint == Joint::Bevel   ? CAIRO_LINE_JOIN_BEVEL
                               : line.joint == Joint::Miter ? CAIRO_LINE_JOIN_MITER
                                                            : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cairo, line.values[2]);
    const double thickness = line.values[0];
    // A hairline (thickness 0) or a scaleMode "none" line resets the matrix, so its width is
    // measured in device pixels; a hairline is 1 pixel wide.
    if (thickness == 0.0 || line.screenThickness) {
        // Hairlines and unscaled lines keep their width in pixels of the target.
        cairo_save(cairo);
        // The path is already stored in device space, so resetting the matrix changes only how the
        // width is measured.
        cairo_identity_matrix(cairo);
        cairo_set_line_width(cairo, thickness == 0.0 ? 1.0 : thickness);
        cairo_stroke(cairo);
        cairo_restore(cairo);
        return;
    }
    cairo_set_line_width(cairo, thickness);
    cairo_stroke(cairo);
}

}  // namespace platform
