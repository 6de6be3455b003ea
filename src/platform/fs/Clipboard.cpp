/*
 * Keeps plain text on SDL's desktop clipboard while SDL video is initialised, otherwise in mText.
 * When mText is set, it takes precedence over the desktop clipboard on reads.
 */
#include "platform/fs/Clipboard.h"

#include <SDL.h>

#include "platform/fs/ClipboardFormats.h"

namespace platform {

namespace {

bool desktopClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

Clipboard& Clipboard::generalClipboard() {
    static Clipboard clipboard;
    return clipboard;
}

bool Clipboard::setData(std::string_view format, std::string text) {
    if (format != ClipboardFormats::TEXT_FORMAT) return false;
    // A desktop clipboard that refuses the text (a video driver without one) leaves the text here.
    if (desktopClipboard() && SDL_SetClipboardText(text.c_str()) == 0) {
        // The desktop now holds the text, so a stale local copy must not shadow it.
        mText.reset();
        return true;
    }
    mText = std::move(text);
    return true;
}

std::optional<std::string> Clipboard::getData(std::string_view format) const {
    if (format != ClipboardFormats::TEXT_FORMAT) return std::nullopt;
    // With no desktop clipboard or no text on it, this returns mText, which may be null.
    if (mText || !desktopClipboard() || !SDL_HasClipboardText()) return mText;
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

bool Clipboard::hasFormat(std::string_view format) const { return getData(format).has_value(); }

void Clipboard::clear() {
    mText.reset();
    if (desktopClipboard()) SDL_SetClipboardText("");
}

}  // namespace platform
