// Feeds arbitrary bytes to the AMF3 reader. Data it refuses must raise its Amf3Error and nothing
// else; a value it reads must be written back as data that reads again, whole, to a value that is
// written the same way.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "platform/fs/Amf3Error.h"
#include "platform/fs/Amf3Reader.h"
#include "platform/fs/Amf3Writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Value value;
    try {
        value = platform::Amf3Reader::decode(std::span<const std::uint8_t>(data, size));
    } catch (const platform::Amf3Error&) {
        return 0;
    }
    const platform::Bytes written = platform::Amf3Writer::encode(value);
    platform::Value reread;
    try {
        reread = platform::Amf3Reader::decode(written);
    } catch (const platform::Amf3Error&) {
        fuzzsupport::check(false, "written AMF3 reads again");
    }
    fuzzsupport::check(platform::Amf3Writer::encode(reread) == written, "a value read back is written the same way");
    return 0;
}
