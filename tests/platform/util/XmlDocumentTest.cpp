/*
 * Tests platform::XmlDocument, which parses UTF-8 text or bytes into a document that owns its
 * elements. XmlElement is a light handle for reading names, attributes, child elements and text,
 * and a null handle answers every query with an empty result. Parsing resolves built-in entities,
 * skips a byte order mark, leaves DOCTYPE declarations unprocessed and reports malformed input as
 * platform::Error with a reason and an offset. markup prints an element back indented by two
 * spaces, and handles stay valid when their document is moved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"

namespace {

using platform::XmlDocument;
using platform::XmlElement;

std::vector<std::string> names(XmlElement::ChildRange range) {
    std::vector<std::string> result;
    // Labels each element by its n attribute, falling back to its tag name, so a mixed list of
    // children compares as one vector of strings.
    for (const XmlElement element : range) result.emplace_back(element.attributeOr("n", element.name()));
    return result;
}

TEST(XmlDocumentTest, ReadsElementsAttributesChildrenAndText) {
    const XmlDocument document = XmlDocument::parse(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- atlas -->\n"
        "<atlas path=\"a&amp;b.png\" empty=\"\">"
        "<item n=\"one\"/><other/><item n=\"two\"/>text &lt;here&gt;<item n=\"three\"/></atlas>");
    const XmlElement root = document.root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "atlas");
    EXPECT_EQ(root.attribute("path"), "a&b.png") << "entities in attributes are resolved";
    EXPECT_EQ(root.attribute("empty"), "") << "an empty attribute is present";
    EXPECT_FALSE(root.attribute("missing").has_value());
    EXPECT_EQ(root.attributeOr("missing", "fallback"), "fallback");
    EXPECT_EQ(names(root.children("item")), (std::vector<std::string>{"one", "two", "three"}))
        << "children of one name, in document order";
    EXPECT_EQ(names(root.children()), (std::vector<std::string>{"one", "other", "two", "three"}))
        << "every child element, text skipped";
    EXPECT_EQ(root.child("item").attribute("n"), "one") << "child() is the first of that name";
    // The element's own text, with entities resolved, is returned, while the child elements around
    // it add nothing.
    EXPECT_EQ(root.text(), "text <here>");

    const XmlElement missing = root.child("absent");
    EXPECT_FALSE(missing) << "a missing child is null";
    EXPECT_EQ(missing.name(), "");
    EXPECT_FALSE(missing.attribute("n").has_value());
    // A null element's child range is empty, and asking it for a child gives another null element.
    EXPECT_TRUE(missing.children().begin() == missing.children().end());
    EXPECT_EQ(missing.child("x"), XmlElement());
}

TEST(XmlDocumentTest, AcceptsUtf8WithOrWithoutByteOrderMark) {
    const std::string body = "<font face=\"Ünï\"/>";
    const std::string withMark = "\xEF\xBB\xBF" + body;
    const std::vector<std::uint8_t> bytes(withMark.begin(), withMark.end());
    // The bytes overload gets the same body behind a byte order mark; both documents must read the
    // same non-ASCII attribute.
    const XmlDocument documents[] = {XmlDocument::parse(body), XmlDocument::parse(bytes)};
    for (const XmlDocument& document : documents) {
        EXPECT_EQ(document.root().name(), "font");
        EXPECT_EQ(document.root().attribute("face"), "Ünï");
    }
}

TEST(XmlDocumentTest, DocumentTypeDeclarationsAreNeverProcessed) {
    const XmlDocument document = XmlDocument::parse(
        "<!DOCTYPE r [<!ENTITY inner \"expanded\"><!ENTITY outer SYSTEM \"file:///etc/passwd\">]>"
        "<r a=\"&inner;\">&outer;</r>");
    EXPECT_EQ(document.root().name(), "r");
    // The internal entity must not be expanded, and the external one must bring in no file
    // content; only the lack of expansion is checked, not what the parser leaves in its place.
    EXPECT_NE(document.root().attribute("a"), "expanded") << "declared entities are not expanded";
    EXPECT_EQ(document.root().text().find("root:"), std::string_view::npos) << "nothing external is read";
}

TEST(XmlDocumentTest, MalformedInputRaisesAnErrorWithReasonAndOffset) {
    // Covers empty and blank input, mismatched and unclosed tags, an unterminated attribute value
    // and text with no element; each message must begin with the fixed prefix and name an offset.
    for (const std::string_view text : {"", "   ", "<a><b></a>", "<a x=\"1></a>", "<a>", "no markup"}) {
        SCOPED_TRACE(text);
        try {
            (void)XmlDocument::parse(text);
            ADD_FAILURE() << "parse must fail";
        } catch (const platform::Error& error) {
            const std::string message = error.message();
            EXPECT_EQ(message.rfind("XML parse error: ", 0), 0u) << message;
            EXPECT_NE(message.find(" at offset "), std::string::npos) << message;
        }
    }
}

TEST(XmlDocumentTest, MarkupPrintsTheElementWithItsChildrenIndented) {
    const XmlDocument document =
        XmlDocument::parse("<board><sp name=\"a&amp;b\" x=\"1\"><depth>2</depth><k/></sp><sp/></board>");
    // Attribute values are escaped again, each child element goes on its own line indented two
    // spaces, an element holding only text stays on one line, and an empty element prints as <k
    // />.
    EXPECT_EQ(document.root().child("sp").markup(),
              "<sp name=\"a&amp;b\" x=\"1\">\n  <depth>2</depth>\n  <k />\n</sp>");
    EXPECT_EQ(XmlElement().markup(), "");
}

TEST(XmlDocumentTest, DocumentsMoveWithTheirElements) {
    XmlDocument first = XmlDocument::parse("<a n=\"1\"/>");
    const XmlElement root = first.root();
    XmlDocument moved = std::move(first);
    // A handle taken before the move still equals the moved document's root and still reads its
    // attribute, so moving must not relocate the element storage.
    EXPECT_EQ(moved.root(), root) << "elements stay valid when the document moves";
    EXPECT_EQ(root.attribute("n"), "1");
}

}  // namespace
