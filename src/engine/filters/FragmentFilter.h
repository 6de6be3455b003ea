#pragma once

namespace vovuvuzo {

class DisplayObject;
class RenderSupport;

// An image filter attached to a display object: the object's container draws the object through
// the filter's `render` instead of the object's own. Filters are held by std::shared_ptr; the
// object they are attached to disposes them.
class FragmentFilter {
public:
    FragmentFilter(const FragmentFilter&) = delete;
    FragmentFilter& operator=(const FragmentFilter&) = delete;
    virtual ~FragmentFilter() = default;

    // Draws the object through the filter with the alpha accumulated by its parents.
    virtual void render(DisplayObject& object, RenderSupport& support, double parentAlpha) = 0;
    // Releases what the filter holds for drawing.
    virtual void dispose() {}

protected:
    FragmentFilter() = default;
};

}  // namespace vovuvuzo
