#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace platform {

// A read-only view of one element of an XmlDocument; valid while the document lives. A default or
// missing element is "null": every read on it gives nothing (no name, no attributes, no children).
class XmlElement {
public:
    // Iterates the direct child elements, all of them or those of one name, in document order.
    class ChildIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XmlElement;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = XmlElement;

        ChildIterator() = default;
        ChildIterator(pugi::xml_node_struct* node, std::string_view name) noexcept;
        XmlElement operator*() const noexcept { return XmlElement(mNode); }
        ChildIterator& operator++() noexcept;
        ChildIterator operator++(int) noexcept;
        bool operator==(const ChildIterator& other) const noexcept { return mNode == other.mNode; }

    private:
        pugi::xml_node_struct* mNode = nullptr;
        std::string_view mName;
    };

    struct ChildRange {
        ChildIterator first;
        ChildIterator last;
        ChildIterator begin() const noexcept { return first; }
        ChildIterator end() const noexcept { return last; }
    };

    XmlElement() = default;
    explicit XmlElement(pugi::xml_node_struct* node) noexcept : mNode(node) {}

    explicit operator bool() const noexcept { return mNode != nullptr; }
    // The element's name; empty for a null element.
    std::string_view name() const noexcept;
    // The attribute's text, or nothing when the element has no attribute of that name.
    std::optional<std::string_view> attribute(std::string_view name) const noexcept;
    // The attribute's text, or the fallback when it is absent.
    std::string attributeOr(std::string_view name, std::string_view fallback = {}) const;
    // The first direct child element of that name; null when there is none.
    XmlElement child(std::string_view name) const noexcept;
    // The direct child elements of that name (every child element for an empty name).
    ChildRange children(std::string_view name = {}) const noexcept;
    // The text (character data) directly inside the element, entities resolved; empty when none.
    std::string_view text() const noexcept;
    // The element with everything inside it as XML text, children indented by two blanks per
    // level, without a trailing line break; empty for a null element.
    std::string markup() const;

    bool operator==(const XmlElement& other) const noexcept { return mNode == other.mNode; }

private:
    pugi::xml_node_struct* mNode = nullptr;
};

// A parsed XML document. Parsing reads UTF-8 with or without a byte-order mark, resolves only the
// predefined and numeric character entities, and never processes a document type declaration or
// loads anything external. Movable, not copyable; elements point into the document.
class XmlDocument {
public:
    // Raises platform::Error "XML parse error: <reason> at offset <n>" for malformed input, and
    // for input without a root element.
    static XmlDocument parse(std::string_view text);
    static XmlDocument parse(std::span<const std::uint8_t> bytes);

    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // The document (root) element.
    XmlElement root() const noexcept;

private:
    XmlDocument();

    std::unique_ptr<pugi::xml_document> mDocument;
};

}  // namespace platform
