#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "platform/util/Value.h"

namespace platform {
class Bitmap;
}  // namespace platform

namespace vovuvuzo {

// An asset compiled into the program, standing in for the runtime's embedded asset classes: a
// type that is instantiated without arguments and yields a new picture or new bytes each time.
class EmbeddedAsset {
public:
    // An instance of a kind that textures cannot be made of, known by its class name.
    struct OtherInstance {
        std::string className;
    };
    using Instance = std::variant<std::shared_ptr<platform::Bitmap>, std::shared_ptr<platform::Bytes>, OtherInstance>;
    using Factory = std::function<Instance()>;

    // className is the asset type's qualified name ("package::Class") used in messages.
    EmbeddedAsset(std::string className, Factory factory);

    // A compiled-in PNG, JPEG or GIF: every instance decodes the bytes anew into a new bitmap.
    // The bytes must live as long as the asset (compiled-in data does).
    static EmbeddedAsset picture(std::string className, std::span<const std::uint8_t> encodedPicture);
    // Compiled-in raw bytes (ATF data): every instance is a new copy.
    static EmbeddedAsset bytes(std::string className, std::span<const std::uint8_t> data);

    const std::string& className() const noexcept { return mClassName; }
    Instance instantiate() const { return mFactory(); }

private:
    std::string mClassName;
    Factory mFactory;
};

}  // namespace vovuvuzo
