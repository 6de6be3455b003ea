// Feeds arbitrary bytes as bitmap-font XML. The first byte picks the texture scale, the box, the
// alignment and the auto-scale switch; the rest is the document. Whatever the input, parsing
// either fails with a platform::Error or gives a font that lays a fixed text out into a batch
// with no more quads than the text has characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "FuzzTexture.h"
#include "engine/display/QuadBatch.h"
#include "engine/text/BitmapFont.h"
#include "engine/textures/Texture.h"
#include "platform/app/Trace.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"

namespace {

using fuzzsupport::FuzzTexture;

constexpr std::string_view TEXT = "Hello, World!\nAVA To\t\xC3\x83 \xE2\x82\xAC wrap me please";
constexpr std::string_view H_ALIGNS[] = {"left", "center", "right", "other"};
constexpr std::string_view V_ALIGNS[] = {"top", "center", "bottom", "other"};
// Font sizes beyond this are laid out at a fixed size: shrinking runs one pass per point.
constexpr double LARGEST_NATIVE_SIZE = 1000.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = [] {
        platform::Trace::setSink([](std::string_view) {});
        return true;
    }();
    (void)silenced;
    if (size == 0) return 0;

    const std::uint8_t selector = data[0];
    const double scale = (selector & 1) != 0 ? 2.0 : 1.0;
    std::unique_ptr<platform::XmlDocument> document;
    std::unique_ptr<vovuvuzo::BitmapFont> font;
    try {
        document = std::make_unique<platform::XmlDocument>(platform::XmlDocument::parse(std::span(data + 1, size - 1)));
        font = std::make_unique<vovuvuzo::BitmapFont>(std::make_shared<FuzzTexture>(scale), document->root());
    } catch (const platform::Error&) {
        return 0;
    }

    const bool nativeSize = font->size() <= LARGEST_NATIVE_SIZE;
    const double fontSize = nativeSize ? vovuvuzo::BitmapFont::NATIVE_SIZE : 20.0;
    const double width = (selector & 2) != 0 ? 40.0 : 300.0;
    vovuvuzo::QuadBatch batch;
    font->fillQuadBatch(batch, width, 200.0, TEXT, fontSize, 0xFFFFFF, H_ALIGNS[(selector >> 2) & 3],
                        V_ALIGNS[(selector >> 4) & 3], (selector & 64) != 0, (selector & 128) != 0);
    if (batch.numQuads() > static_cast<int>(TEXT.size())) std::abort();
    (void)font->hasChars(TEXT);
    return 0;
}
