#pragma once

#include <memory>
#include <string>

#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

namespace platform {

// The panel in which the user names a file to save: it covers the whole stage (so nothing below
// it takes the pointer while it shows) with a box holding an input field, filled with the
// proposed name, and the buttons "Save" and "Cancel". FileReference listens to the buttons.
class SavePanel : public Sprite {
public:
    SavePanel(double stageWidth, double stageHeight, const std::string& proposedName);

    const std::shared_ptr<TextField>& nameField() const noexcept { return mNameField; }
    const std::shared_ptr<Sprite>& saveButton() const noexcept { return mSaveButton; }
    const std::shared_ptr<Sprite>& cancelButton() const noexcept { return mCancelButton; }

private:
    std::shared_ptr<Sprite> makeButton(const std::string& label, double x, double y, double width, double fontSize);

    std::shared_ptr<TextField> mNameField;
    std::shared_ptr<Sprite> mSaveButton;
    std::shared_ptr<Sprite> mCancelButton;
};

}  // namespace platform
