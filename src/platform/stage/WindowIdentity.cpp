#include "platform/stage/WindowIdentity.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/fs/File.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PngDecoder.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

constexpr std::size_t MAX_ICON_BYTES = 1u << 20;

std::shared_ptr<BitmapData> iconPicture() {
    try {
        const File file = File::applicationDirectory().resolvePath(WindowIdentity::ICON_FILE);
        return PngDecoder::decode(file.readBytes(MAX_ICON_BYTES));
    } catch (const Error&) {
        return nullptr;
    }
}

}  // namespace

void WindowIdentity::nameBeforeVideoStarts() {
    // SDL takes the class from these variables (X11's WM_CLASS, Wayland's application id); one the
    // user set is kept.
    const std::string windowClass(WINDOW_CLASS);
    ::setenv("SDL_VIDEO_X11_WMCLASS", windowClass.c_str(), 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass.c_str(), 0);
}

void WindowIdentity::showIcon(SDL_Window* window) {
    const std::shared_ptr<BitmapData> picture = iconPicture();
    if (!picture) return;
    const int width = picture->width();
    const int height = picture->height();
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < width; ++x) row[x] = picture->getPixel32(x, y);
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace platform
