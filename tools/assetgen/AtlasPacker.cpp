#include "assetgen/AtlasPacker.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

namespace assetgen {

namespace {

// The packed height of every column range of a page: segments from left to right, each the top of
// what has been placed below it.
struct Segment {
    int x = 0;
    int y = 0;
    int width = 0;
};

struct PageLayout {
    explicit PageLayout(int width) : pageWidth(width), skyline{Segment{0, 0, width}} {}

    int pageWidth;
    std::vector<Segment> skyline;
    std::vector<std::pair<Picture, AtlasRegion>> placed;
    int usedWidth = 0;
    int usedHeight = 0;

    // The lowest top at which a cell of that width could rest when its left edge is at segment
    // `first`; -1 when it would stick out on the right.
    int restingTop(std::size_t first, int cellWidth) const {
        if (skyline[first].x + cellWidth > pageWidth) return -1;
        int top = 0;
        int covered = 0;
        for (std::size_t index = first; covered < cellWidth; ++index) {
            top = std::max(top, skyline[index].y);
            covered += skyline[index].width;
        }
        return top;
    }

    // Places a cell of the padded size at the lowest place, leftmost among equals (bottom-left
    // rule); false when the page has no room for it.
    bool place(int cellWidth, int cellHeight, int& x, int& y) {
        int bestTop = AtlasPacker::MAX_SIDE;
        std::size_t best = skyline.size();
        for (std::size_t index = 0; index < skyline.size(); ++index) {
            const int top = restingTop(index, cellWidth);
            if (top >= 0 && top + cellHeight <= AtlasPacker::MAX_SIDE && top < bestTop) {
                bestTop = top;
                best = index;
            }
        }
        if (best == skyline.size()) return false;
        x = skyline[best].x;
        y = bestTop;
        raise(x, cellWidth, y + cellHeight);
        usedWidth = std::max(usedWidth, x + cellWidth);
        usedHeight = std::max(usedHeight, y + cellHeight);
        return true;
    }

    // Sets the skyline over [x, x + width) to `top`, splitting the segments it cuts.
    void raise(int x, int width, int top) {
        std::vector<Segment> next;
        for (const Segment& segment : skyline) {
            const int end = segment.x + segment.width;
            if (end <= x || segment.x >= x + width) {
                next.push_back(segment);
                continue;
            }
            if (segment.x < x) next.push_back(Segment{segment.x, segment.y, x - segment.x});
            if (segment.x <= x) next.push_back(Segment{x, top, width});
            if (end > x + width) next.push_back(Segment{x + width, segment.y, end - x - width});
        }
        skyline = std::move(next);
    }
};

void copyRect(platform::BitmapData& target, const platform::BitmapData& source, int x, int y, int width, int height,
              int toX, int toY) {
    target.copyPixels(source, platform::Rectangle(x, y, width, height), platform::Point(toX, toY));
}

// Repeats the region's outermost rows and columns into the EXTRUDE pixels around it.
void extrude(platform::BitmapData& page, const AtlasRegion& region) {
    const int e = AtlasPacker::EXTRUDE;
    for (int step = 1; step <= e; ++step) {
        copyRect(page, page, region.x, region.y, region.width, 1, region.x, region.y - step);
        copyRect(page, page, region.x, region.y + region.height - 1, region.width, 1, region.x,
                 region.y + region.height - 1 + step);
    }
    for (int step = 1; step <= e; ++step) {
        copyRect(page, page, region.x, region.y - e, 1, region.height + 2 * e, region.x - step, region.y - e);
        copyRect(page, page, region.x + region.width - 1, region.y - e, 1, region.height + 2 * e,
                 region.x + region.width - 1 + step, region.y - e);
    }
}

AtlasPage drawPage(std::string name, const PageLayout& layout) {
    AtlasPage page{std::move(name),
                   std::make_shared<platform::BitmapData>(AtlasPacker::powerOfTwo(layout.usedWidth),
                                                          AtlasPacker::powerOfTwo(layout.usedHeight), true, 0),
                   {}};
    for (const auto& [picture, region] : layout.placed) {
        copyRect(*page.bitmap, *picture.bitmap, 0, 0, region.width, region.height, region.x, region.y);
        extrude(*page.bitmap, region);
        page.regions.push_back(region);
    }
    std::sort(page.regions.begin(), page.regions.end(),
              [](const AtlasRegion& left, const AtlasRegion& right) { return left.name < right.name; });
    return page;
}

}  // namespace

int AtlasPacker::powerOfTwo(int size) noexcept {
    int power = 1;
    while (power < size) power *= 2;
    return power;
}

std::string AtlasPage::xml() const {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"" + name + ".png\">\n";
    for (const AtlasRegion& region : regions) {
        text += "  <SubTexture name=\"" + region.name + "\" x=\"" + std::to_string(region.x) + "\" y=\"" +
                std::to_string(region.y) + "\" width=\"" + std::to_string(region.width) + "\" height=\"" +
                std::to_string(region.height) + "\"/>\n";
    }
    return text + "</TextureAtlas>\n";
}

namespace {

// The pages of the pictures (in packing order) on pages `pageWidth` pixels wide at most.
std::vector<PageLayout> layoutPages(const std::vector<Picture>& pictures, int pageWidth) {
    std::vector<PageLayout> layouts;
    for (const Picture& picture : pictures) {
        const int cellWidth = picture.bitmap->width() + 2 * AtlasPacker::EXTRUDE;
        const int cellHeight = picture.bitmap->height() + 2 * AtlasPacker::EXTRUDE;
        int x = 0;
        int y = 0;
        auto page = std::find_if(layouts.begin(), layouts.end(),
                                 [&](PageLayout& layout) { return layout.place(cellWidth, cellHeight, x, y); });
        if (page == layouts.end()) {
            layouts.emplace_back(pageWidth).place(cellWidth, cellHeight, x, y);
            page = std::prev(layouts.end());
        }
        page->placed.emplace_back(picture, AtlasRegion{picture.name, x + AtlasPacker::EXTRUDE,
                                                       y + AtlasPacker::EXTRUDE, picture.bitmap->width(),
                                                       picture.bitmap->height()});
    }
    return layouts;
}

// What loading the pages costs: the area of the largest page, then the area of all. The pages
// decode on worker threads side by side, so the largest one sets how long a load takes.
std::pair<long long, long long> loadCostOf(const std::vector<PageLayout>& layouts) {
    long long largest = 0;
    long long area = 0;
    for (const PageLayout& layout : layouts) {
        const long long pageArea = static_cast<long long>(AtlasPacker::powerOfTwo(layout.usedWidth)) *
                                   AtlasPacker::powerOfTwo(layout.usedHeight);
        largest = std::max(largest, pageArea);
        area += pageArea;
    }
    return {largest, area};
}

}  // namespace

std::vector<AtlasPage> AtlasPacker::pack(std::vector<Picture> pictures, std::string_view pagePrefix) {
    std::sort(pictures.begin(), pictures.end(), [](const Picture& left, const Picture& right) {
        return std::make_tuple(-left.bitmap->height(), -left.bitmap->width(), left.name) <
               std::make_tuple(-right.bitmap->height(), -right.bitmap->width(), right.name);
    });
    int widest = 0;
    for (const Picture& picture : pictures) {
        if (picture.bitmap->width() + 2 * EXTRUDE > MAX_SIDE || picture.bitmap->height() + 2 * EXTRUDE > MAX_SIDE) {
            throw std::invalid_argument("picture too large for an atlas: " + picture.name);
        }
        widest = std::max(widest, picture.bitmap->width() + 2 * EXTRUDE);
    }
    // Narrower pages make the pictures stack instead of spreading along one row; the width whose
    // pages load soonest wins: the smallest largest page, then the least empty area (the widest
    // among equals).
    std::vector<PageLayout> best;
    for (int width = MAX_SIDE; width >= widest; width /= 2) {
        std::vector<PageLayout> candidate = layoutPages(pictures, width);
        if (best.empty() || loadCostOf(candidate) < loadCostOf(best)) best = std::move(candidate);
    }
    std::vector<AtlasPage> pages;
    for (std::size_t index = 0; index < best.size(); ++index) {
        pages.push_back(drawPage(std::string(pagePrefix) + std::to_string(index + 1), best[index]));
    }
    return pages;
}

}  // namespace assetgen
