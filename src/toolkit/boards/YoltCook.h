#pragma once

#include <memory>
#include <string_view>

#include "toolkit/boards/BoardField.h"
#include "toolkit/display/YoltSprite.h"

namespace platform {
class XmlDocument;
class XmlElement;
}  // namespace platform

namespace yolt {

// The toolkit's screen base: a toolkit sprite whose named children are laid out from one board of
// the layout document. The document and the divisor of its lengths are class-wide, handed over
// once at start-up by `importData`; a screen then calls `cookXML` with its board name. A board is
// the first root child <board name="..."> of that name; each of its <sp> entries names a field the
// screen declares (see boardFields) and places the object held there, or for type="TextField"
// creates a text field into it. Problems are traced and the entry skipped.
class YoltCook : public YoltSprite {
public:
    // Replaces the layout document (null: none) and the length divisor; no validation.
    static void importData(std::shared_ptr<const platform::XmlDocument> layout, int scaleFactor);
    static const std::shared_ptr<const platform::XmlDocument>& currentLayoutXML() noexcept { return sLayout; }
    static int currentScaleFactor() noexcept { return sScaleFactor; }
    // ZembGrammar's verbose switch: when on, each applied entry's markup is traced.
    static bool verbose() noexcept;

    YoltCook() = default;

    // Names the screen after the board and applies the board's entries in their sorted order,
    // which is their stacking order: objects are added on top of the screen's children (an object
    // already among them moves to the top), covers only placed and sized. A text-field entry with
    // an unknown alignment name raises the text field's platform::ArgumentError, ending the cooking
    // at that entry; the entries applied before it stay.
    void cookXML(std::string_view boardName);
    // The object held by the field of that name, which a board entry places: null when the screen
    // declares no such field or holds nothing in it.
    std::shared_ptr<vovuvuzo::DisplayObject> boardObject(std::string_view fieldName);

    std::string_view className() const noexcept override { return "YoltCook"; }

protected:
    // The fields a board may fill, by name. A screen class returns its own table (the base
    // declares none).
    virtual const BoardFieldTable& boardFields() const;

private:
    static platform::XmlElement findBoard(const platform::XmlDocument& layout, std::string_view boardName);
    void applyEntry(const platform::XmlElement& entry, std::string_view boardName);
    void createTextField(const platform::XmlElement& entry, const std::string& fieldName, const BoardField& field);
    void placeObject(const platform::XmlElement& entry, const std::string& fieldName, const BoardField& field);

    static inline std::shared_ptr<const platform::XmlDocument> sLayout;
    static inline int sScaleFactor = 0;
};

}  // namespace yolt
