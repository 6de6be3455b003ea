#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/display/YoltSprite.h"

namespace vovuvuzo {
class TextField;
}  // namespace vovuvuzo

namespace yolt {

// A toolkit sprite around one engine text field, its only child at (0, 0). The widget is not
// touchable, so text never takes a touch from the widgets under it. Text, leading and the
// alignments pass through to the text field, which refuses unknown alignment names with its
// platform::ArgumentError.
class YoltTextfield : public YoltSprite {
public:
    YoltTextfield(int width, int height, std::string_view text, std::string_view fontName, int fontSize,
                  std::uint32_t color, bool bold);

    const std::string& text() const;
    void setText(std::string_view value);
    std::int32_t leading() const;
    void setLeading(std::int32_t value);
    const std::string& hAlign() const;
    void setHAlign(std::string_view value);
    const std::string& vAlign() const;
    void setVAlign(std::string_view value);

    const std::shared_ptr<vovuvuzo::TextField>& tf() const noexcept { return mTf; }

    std::string_view className() const noexcept override { return "YoltTextfield"; }

private:
    std::shared_ptr<vovuvuzo::TextField> mTf;
};

}  // namespace yolt
