#include "platform/stage/WindowIdentity.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/fs/File.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PngDecoder.h"
#include "platform/util/Error.h"

// Last: Xlib's header, also included by SDL's window-system header, defines short macros (None,
// Status) that the headers above use as names.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

constexpr std::size_t MAX_ICON_BYTES = 1u << 20;

std::shared_ptr<BitmapData> iconPicture(int size) {
    try {
        const File file = File::applicationDirectory().resolvePath(WindowIdentity::iconFile(size));
        return PngDecoder::decode(file.readBytes(MAX_ICON_BYTES));
    } catch (const Error&) {
        return nullptr;
    }
}

std::vector<std::shared_ptr<BitmapData>> iconPictures() {
    std::vector<std::shared_ptr<BitmapData>> pictures;
    for (const int size : WindowIdentity::ICON_SIZES) {
        if (auto picture = iconPicture(size)) pictures.push_back(std::move(picture));
    }
    return pictures;
}

// SDL's one icon: the picture as a surface of straight ARGB.
void showOnePicture(SDL_Window* window, const BitmapData& picture) {
    const int width = picture.width();
    const int height = picture.height();
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < width; ++x) row[x] = picture.getPixel32(x, y);
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// _NET_WM_ICON holds every picture, each its width, its height and its straight ARGB pixels row by
// row; Xlib takes a property of format 32 as longs, one value each.
bool showEveryPictureOnX11(SDL_Window* window, const std::vector<std::shared_ptr<BitmapData>>& pictures) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    std::vector<unsigned long> values;
    for (const auto& picture : pictures) {
        values.push_back(static_cast<unsigned long>(picture->width()));
        values.push_back(static_cast<unsigned long>(picture->height()));
        for (int y = 0; y < picture->height(); ++y) {
            for (int x = 0; x < picture->width(); ++x) values.push_back(picture->getPixel32(x, y));
        }
    }
    Display* display = info.info.x11.display;
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XFlush(display);
    return true;
}

}  // namespace

std::string WindowIdentity::iconFile(int size) { return "icons/" + std::to_string(size) + ".png"; }

void WindowIdentity::nameBeforeVideoStarts() {
    // SDL takes the class from these variables (X11's WM_CLASS, Wayland's application id); one the
    // user set is kept.
    const std::string windowClass(WINDOW_CLASS);
    ::setenv("SDL_VIDEO_X11_WMCLASS", windowClass.c_str(), 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass.c_str(), 0);
}

void WindowIdentity::showIcon(SDL_Window* window) {
    const std::vector<std::shared_ptr<BitmapData>> pictures = iconPictures();
    if (pictures.empty()) return;
    if (!showEveryPictureOnX11(window, pictures)) showOnePicture(window, *pictures.back());
}

}  // namespace platform
