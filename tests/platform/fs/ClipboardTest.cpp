/*
 * Checks the general clipboard with no window present. Text set in the text format reads back byte
 * for byte, and a non-text format is refused on set and absent on get. A refused format leaves the
 * stored text alone, and clear removes the text format.
 */
#include <gtest/gtest.h>

#include "platform/fs/Clipboard.h"
#include "platform/fs/ClipboardFormats.h"

namespace {

using platform::Clipboard;
using platform::ClipboardFormats;

TEST(ClipboardTest, HoldsTextWithoutAWindowAndRefusesOtherFormats) {
    Clipboard& clipboard = Clipboard::generalClipboard();
    EXPECT_TRUE(clipboard.setData(ClipboardFormats::TEXT_FORMAT, "A ready\r\xE4\xB8\xAD\r"));
    EXPECT_EQ(clipboard.getData(ClipboardFormats::TEXT_FORMAT), "A ready\r\xE4\xB8\xAD\r");
    EXPECT_FALSE(clipboard.setData("air:bitmap", "x"));
    EXPECT_EQ(clipboard.getData("air:bitmap"), std::nullopt);
    EXPECT_EQ(clipboard.getData(ClipboardFormats::TEXT_FORMAT), "A ready\r\xE4\xB8\xAD\r")
        << "a refused format leaves the text";
    clipboard.clear();
    EXPECT_FALSE(clipboard.hasFormat(ClipboardFormats::TEXT_FORMAT));
}

}  // namespace
