/*
 * Fills a screen's display-object fields from one board of the shared layout document. importData
 * must run first: it stores the layout and the scale divisor for every screen, and cookXML without
 * a layout only traces. cookXML names the screen, finds the board, sorts its "sp" entries with
 * BoardEntrySort and applies them in that order. applyEntry resolves each entry's name through the
 * screen's field table, then either creates a text field in that field or positions the object the
 * field already holds. Every coordinate and size is divided by the scale factor.
 */
#include "toolkit/boards/YoltCook.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/app/Trace.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/XmlDocument.h"
#include "toolkit/animation/ZembGrammar.h"
#include "toolkit/boards/BoardEntrySort.h"
#include "toolkit/utils/TraceText.h"
#include "toolkit/widgets/YoltCover.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace yolt {

namespace {

// Only an exact match of the entry's type attribute creates a text field; any other or absent type
// places an existing object.
constexpr std::string_view TEXT_FIELD_TYPE = "TextField";

// An attribute as the runtime reads it: absent reads as "", which converts to 0; "0x" hexadecimal
// is accepted; other text gives NaN.
double numberAttribute(const platform::XmlElement& entry, std::string_view name) {
    return platform::toNumber(entry.attribute(name).value_or(""));
}

// An absent attribute reads as the empty string.
std::string textAttribute(const platform::XmlElement& entry, std::string_view name) {
    return entry.attributeOr(name, "");
}

}  // namespace

void YoltCook::importData(std::shared_ptr<const platform::XmlDocument> layout, int scaleFactor) {
    sLayout = std::move(layout);
    sScaleFactor = scaleFactor;
}

bool YoltCook::verbose() noexcept {
    return ZembGrammar::verbose();
}

// The base table declares nothing, so every entry of a board reports an undeclared property.
const BoardFieldTable& YoltCook::boardFields() const {
    static const BoardFieldTable none;
    return none;
}

void YoltCook::cookXML(std::string_view boardName) {
    // Held for the whole cooking: the entries point into it, even if another one is imported meanwhile.
    const std::shared_ptr<const platform::XmlDocument> layout = sLayout;
    if (!layout) {
        platform::trace("[!][YoltCook] not init ! Please init with static function *YoltCook.init()*");
        return;
    }
    // The name is set before the board lookup, so a missing board still renames the screen.
    setName(std::string(boardName));
    const platform::XmlElement board = findBoard(*layout, boardName);
    if (!board) {
        platform::trace(tracetext::joined({"[!][YoltCook] not board XML:", boardName}));
        return;
    }
    std::vector<platform::XmlElement> entries;
    for (const platform::XmlElement entry : board.children("sp")) entries.push_back(entry);
    BoardEntrySort::sort(entries);
    for (const platform::XmlElement& entry : entries) applyEntry(entry, boardName);
}

std::shared_ptr<vovuvuzo::DisplayObject> YoltCook::boardObject(std::string_view fieldName) {
    const BoardFieldTable& fields = boardFields();
    const auto field = fields.find(fieldName);
    return field == fields.end() ? nullptr : field->second.read(*this);
}

// The first board whose name attribute equals the name wins; a board without that attribute never
// matches.
platform::XmlElement YoltCook::findBoard(const platform::XmlDocument& layout, std::string_view boardName) {
    for (const platform::XmlElement board : layout.root().children("board")) {
        if (board.attribute("name") == boardName) return board;
    }
    return {};
}

// An entry without a name attribute looks up the field named by the empty string.
void YoltCook::applyEntry(const platform::XmlElement& entry, std::string_view boardName) {
    const std::string fieldName = textAttribute(entry, "name");
    const BoardFieldTable& fields = boardFields();
    const auto field = fields.find(fieldName);
    if (field == fields.end()) {
        platform::trace(tracetext::joined(
            {"[!][YoltCook] not property:[", fieldName, "] please declear in AS file ! in:", boardName}));
        return;
    }
    if (verbose()) {
        platform::trace(tracetext::joined({"[YoltCook] [" + std::string(boardName) + "] use:", entry.markup()}));
    }
    if (entry.attribute("type") == TEXT_FIELD_TYPE) {
        createTextField(entry, fieldName, field->second);
    } else {
        placeObject(entry, fieldName, field->second);
    }
}

void YoltCook::createTextField(const platform::XmlElement& entry, const std::string& fieldName,
                               const BoardField& field) {
    // Every size, position and font size below is divided by this; the color is only converted.
    const double divisor = sScaleFactor;
    auto textField = std::make_shared<YoltTextfield>(
        platform::toInt32(numberAttribute(entry, "width") / divisor),
        platform::toInt32(numberAttribute(entry, "height") / divisor), textAttribute(entry, "text"),
        textAttribute(entry, "font"), platform::toInt32(numberAttribute(entry, "fontSize") / divisor),
        platform::toUint32(numberAttribute(entry, "color")), false);
    textField->setX(numberAttribute(entry, "x") / divisor);
    textField->setY(numberAttribute(entry, "y") / divisor);
    textField->setName(fieldName);
    textField->setHAlign(textAttribute(entry, "hAlign"));
    textField->setVAlign(textAttribute(entry, "vAlign"));
    // The leading is made an integer before the division and again after it, so 7 at scale 2 gives
    // 3.5 and then 3.
    textField->setLeading(platform::toInt32(platform::toInt32(numberAttribute(entry, "leading")) / divisor));
    // An object already in the field is only traced and then replaced; it is not removed from this
    // container here.
    if (field.read(*this)) platform::trace(tracetext::joined({"[!][ZembCook] had exist:", fieldName}));
    field.assign(*this, textField);
    addChild(textField);
}

void YoltCook::placeObject(const platform::XmlElement& entry, const std::string& fieldName, const BoardField& field) {
    const std::shared_ptr<vovuvuzo::DisplayObject> object = field.read(*this);
    if (!object) {
        platform::trace(tracetext::joined({"[!][ZembCook] property:", fieldName, "is null, please generate it"}));
        return;
    }
    const double divisor = sScaleFactor;
    object->setX(numberAttribute(entry, "x") / divisor);
    object->setY(numberAttribute(entry, "y") / divisor);
    // A cover takes the board's width and height and is not added here as a child; any other
    // object keeps its size and is added as a child.
    if (dynamic_cast<YoltCover*>(object.get())) {
        object->setWidth(numberAttribute(entry, "width") / divisor);
        object->setHeight(numberAttribute(entry, "height") / divisor);
    } else {
        addChild(object);
    }
}

}  // namespace yolt
