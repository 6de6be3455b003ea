// Feeds arbitrary text to the shader assembler. The first byte picks the program kind, the
// version and the ignore-limits switch; the rest is the source. Whatever the input, an assembly
// either fails with an error and no bytes, or succeeds with a header and whole 24-byte tokens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/agal/AgalAssembler.h"
#include "platform/app/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = [] {
        platform::Trace::setSink([](std::string_view) {});
        return true;
    }();
    (void)silenced;
    if (size == 0) return 0;

    const std::uint8_t selector = data[0];
    const std::string_view mode = (selector & 1) != 0 ? "fragment" : "vertex";
    const std::uint32_t version = (selector >> 1) & 3;
    const bool ignoreLimits = (selector & 8) != 0;
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);

    vovuvuzo::AgalAssembler assembler((selector & 16) != 0);
    assembler.verbose = (selector & 32) != 0;
    const auto bytes = assembler.assemble(mode, source, version, ignoreLimits);

    const bool failed = !assembler.error().empty();
    if (failed && !bytes.empty()) std::abort();
    if (!failed && (bytes.size() < 7 || (bytes.size() - 7) % 24 != 0)) std::abort();
    if (!failed && (bytes[0] != 0xA0 || bytes[5] != 0xA1)) std::abort();
    return 0;
}
