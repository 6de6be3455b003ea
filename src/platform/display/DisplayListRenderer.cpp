/*
 * Walks a display tree through Cairo. draw() wraps the target bitmap in a surface, sets the given
 * matrix and recurses, drawing each object's content before its children under their own
 * transforms. Both queries share anyVisible(), which tests the root and then descends only into
 * children that are visible with alpha above zero.
 */
#include "platform/display/DisplayListRenderer.h"

#include <cairo.h>

#include <memory>

#include "platform/display/CairoSurface.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Sprite.h"
#include "platform/media/BitmapData.h"

namespace platform {

namespace {

void drawTree(cairo_t* cairo, const DisplayObject& object) {
    object.drawContent(cairo);
    if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            // Hidden or fully transparent children are skipped together with everything below
            // them.
            if (!child->visible() || child->alpha() <= 0.0) continue;
            cairo_save(cairo);
            const Matrix m = child->transformationMatrix();
            cairo_matrix_t matrix;
            cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
            cairo_transform(cairo, &matrix);
            // Alpha applies to the object as a whole, as one layer.
            const bool layered = child->alpha() < 1.0;
            // Without the group, overlapping children of a half-transparent object would show
            // through one another.
            if (layered) cairo_push_group(cairo);
            drawTree(cairo, *child);
            if (layered) {
                cairo_pop_group_to_source(cairo);
                cairo_paint_with_alpha(cairo, child->alpha());
            }
            cairo_restore(cairo);
        }
    }
}

template <class Test>
bool anyVisible(const DisplayObject& object, const Test& test) {
    if (test(object)) return true;
    if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            if (child->visible() && child->alpha() > 0.0 && anyVisible(*child, test)) return true;
        }
    }
    return false;
}

// Written as a negated inequality so that a NaN determinant also counts as singular.
bool isSingular(const Matrix& m) { return !(m.a * m.d - m.b * m.c != 0.0); }

}  // namespace

void DisplayListRenderer::draw(BitmapData& target, const DisplayObject& source, const Matrix& matrix) {
    if (target.isDisposed() || isSingular(matrix)) return;
    const CairoSurface surface(target);
    // Declared after the surface, so the context is destroyed before the surface is finished.
    const std::unique_ptr<cairo_t, void (*)(cairo_t*)> cairo(cairo_create(surface.surface()), cairo_destroy);
    cairo_matrix_t transform;
    cairo_matrix_init(&transform, matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
    cairo_set_matrix(cairo.get(), &transform);
    drawTree(cairo.get(), source);
}

bool DisplayListRenderer::hasVisibleContent(const DisplayObject& root) {
    return anyVisible(root, [](const DisplayObject& object) {
        // A sprite counts by its own graphics, and its children are reached by the recursion; this
        // test must come before the plain container test.
        if (const auto* sprite = dynamic_cast<const Sprite*>(&object)) return !sprite->graphics().isEmpty();
        if (dynamic_cast<const DisplayObjectContainer*>(&object)) return false;
        return !object.contentBounds().isEmpty();
    });
}

bool DisplayListRenderer::drawsExternalContent(const DisplayObject& root) {
    return anyVisible(root, [](const DisplayObject& object) { return object.drawsExternalContent(); });
}

}  // namespace platform
