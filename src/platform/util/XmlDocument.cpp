/*
 * Wraps pugixml behind element views that hold a raw node pointer. A document owns its pugixml
 * tree through a unique_ptr, so moving the document leaves the tree where it is and every
 * XmlElement still valid. Child iteration skips nodes that are not elements, and with a name given
 * also elements of other names, ending at a null node that equals the default end iterator.
 */
#include "platform/util/XmlDocument.h"

#include <pugixml.hpp>

#include <sstream>

#include "platform/util/Error.h"

namespace platform {

namespace {

// Standard parsing without document-type processing: a DOCTYPE is skipped, never interpreted, so
// no entity declared there is expanded and nothing external is read.
constexpr unsigned int PARSE_OPTIONS = pugi::parse_default & ~pugi::parse_doctype;

// An empty name matches every element; text, comment and other non-element nodes never match.
bool nameMatches(const pugi::xml_node& node, std::string_view name) noexcept {
    return node.type() == pugi::node_element && (name.empty() || name == node.name());
}

// Starts at `node` itself, inclusive, and walks forward; when the siblings run out it returns
// null, the end state.
pugi::xml_node_struct* nextMatch(pugi::xml_node node, std::string_view name) noexcept {
    while (node && !nameMatches(node, name)) node = node.next_sibling();
    return node.internal_object();
}

}  // namespace

// Only a view of the name is kept, so the caller's string must outlive the iterator.
XmlElement::ChildIterator::ChildIterator(pugi::xml_node_struct* node, std::string_view name) noexcept
    : mNode(nextMatch(pugi::xml_node(node), name)), mName(name) {}

// The search starts at the next sibling because the current node already matched; from a null node
// pugixml's next_sibling is null again.
XmlElement::ChildIterator& XmlElement::ChildIterator::operator++() noexcept {
    mNode = nextMatch(pugi::xml_node(mNode).next_sibling(), mName);
    return *this;
}

XmlElement::ChildIterator XmlElement::ChildIterator::operator++(int) noexcept {
    ChildIterator previous = *this;
    ++*this;
    return previous;
}

std::string_view XmlElement::name() const noexcept { return pugi::xml_node(mNode).name(); }

std::optional<std::string_view> XmlElement::attribute(std::string_view name) const noexcept {
    for (const pugi::xml_attribute& attribute : pugi::xml_node(mNode).attributes()) {
        if (name == attribute.name()) return std::string_view(attribute.value());
    }
    return std::nullopt;
}

std::string XmlElement::attributeOr(std::string_view name, std::string_view fallback) const {
    return std::string(attribute(name).value_or(fallback));
}

// For a null element first_child is null too, so the iterator starts at end and the result is a
// null element.
XmlElement XmlElement::child(std::string_view name) const noexcept {
    return XmlElement(*ChildIterator(pugi::xml_node(mNode).first_child().internal_object(), name));
}

XmlElement::ChildRange XmlElement::children(std::string_view name) const noexcept {
    return {ChildIterator(pugi::xml_node(mNode).first_child().internal_object(), name), ChildIterator()};
}

std::string_view XmlElement::text() const noexcept { return pugi::xml_node(mNode).text().get(); }

// Trailing line breaks that pugixml's indented printing adds are stripped before returning.
std::string XmlElement::markup() const {
    if (!mNode) return {};
    std::ostringstream out;
    pugi::xml_node(mNode).print(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

XmlDocument::XmlDocument() : mDocument(std::make_unique<pugi::xml_document>()) {}
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

// load_buffer copies the text, so `text` need not outlive the document; a failed result, including
// one for input without a root element, is raised with its byte offset.
XmlDocument XmlDocument::parse(std::string_view text) {
    XmlDocument document;
    const pugi::xml_parse_result result =
        document.mDocument->load_buffer(text.data(), text.size(), PARSE_OPTIONS, pugi::encoding_utf8);
    if (!result) {
        throw Error(std::string("XML parse error: ") + result.description() + " at offset " +
                    std::to_string(result.offset));
    }
    return document;
}

// The bytes are only reinterpreted as characters, not copied, before the text overload parses
// them.
XmlDocument XmlDocument::parse(std::span<const std::uint8_t> bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// parse raises on input without a root element, so a parsed document's root is not null.
XmlElement XmlDocument::root() const noexcept { return XmlElement(mDocument->document_element().internal_object()); }

}  // namespace platform
