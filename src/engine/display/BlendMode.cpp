/*
 * Keeps the blend factors of every mode in one process-wide table built on first use, with one map
 * for straight alpha and one for premultiplied colours. getBlendFactors reads that table and
 * registerBlendMode writes to it. Mode names are numbered separately, through an interned-name
 * list seeded with the eight built-in names.
 */
#include "engine/display/BlendMode.h"

#include <functional>
#include <map>

#include "platform/gpu/Context3DBlendFactor.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

using Half = std::map<std::string, BlendMode::Factors, std::less<>>;

// The two maps use std::less<>, so find takes a string_view without building a std::string first.
struct Table {
    Half straight;
    Half premultiplied;

    // True selects the premultiplied map and false the straight one. Every other function reaches
    // a map only through this selector.
    Half& half(bool premultipliedAlpha) noexcept { return premultipliedAlpha ? premultiplied : straight; }
};

Table& table() {
    namespace F = platform::Context3DBlendFactor;
    // A function-local static, built on the first call from either lookup or registration. "auto"
    // is in neither map, so looking it up throws.
    static Table instance{
        Half{
            {std::string(BlendMode::NONE), {F::ONE, F::ZERO}},
            {std::string(BlendMode::NORMAL), {F::SOURCE_ALPHA, F::ONE_MINUS_SOURCE_ALPHA}},
            {std::string(BlendMode::ADD), {F::SOURCE_ALPHA, F::DESTINATION_ALPHA}},
            {std::string(BlendMode::MULTIPLY), {F::DESTINATION_COLOR, F::ONE_MINUS_SOURCE_ALPHA}},
            {std::string(BlendMode::SCREEN), {F::SOURCE_ALPHA, F::ONE}},
            {std::string(BlendMode::ERASE), {F::ZERO, F::ONE_MINUS_SOURCE_ALPHA}},
            {std::string(BlendMode::BELOW), {F::ONE_MINUS_DESTINATION_ALPHA, F::DESTINATION_ALPHA}},
        },
        Half{
            {std::string(BlendMode::NONE), {F::ONE, F::ZERO}},
            {std::string(BlendMode::NORMAL), {F::ONE, F::ONE_MINUS_SOURCE_ALPHA}},
            {std::string(BlendMode::ADD), {F::ONE, F::ONE}},
            {std::string(BlendMode::MULTIPLY), {F::DESTINATION_COLOR, F::ONE_MINUS_SOURCE_ALPHA}},
            {std::string(BlendMode::SCREEN), {F::ONE, F::ONE_MINUS_SOURCE_COLOR}},
            {std::string(BlendMode::ERASE), {F::ZERO, F::ONE_MINUS_SOURCE_ALPHA}},
            {std::string(BlendMode::BELOW), {F::ONE_MINUS_DESTINATION_ALPHA, F::DESTINATION_ALPHA}},
        },
    };
    return instance;
}

InternedNames& names() {
    // AUTO and NORMAL stand at positions 0 and 2 of this list, as do the header's AUTO_ID and
    // NORMAL_ID constants; keep the order if names are added.
    static InternedNames instance{BlendMode::AUTO,     BlendMode::NONE,   BlendMode::NORMAL, BlendMode::ADD,
                                  BlendMode::MULTIPLY, BlendMode::SCREEN, BlendMode::ERASE,  BlendMode::BELOW};
    return instance;
}

}  // namespace

BlendMode::Id BlendMode::idOf(std::string_view mode) {
    return names().idOf(mode);
}

const std::string& BlendMode::nameOf(Id id) {
    return names().nameOf(id);
}

const BlendMode::Factors& BlendMode::getBlendFactors(std::string_view mode, bool premultipliedAlpha) {
    const Half& half = table().half(premultipliedAlpha);
    // The returned reference points into the map and stays valid as long as the entry is not
    // reassigned.
    const auto found = half.find(mode);
    if (found == half.end()) throw platform::ArgumentError("Invalid blend mode");
    return found->second;
}

void BlendMode::registerBlendMode(std::string_view name, std::string_view srcFactor, std::string_view dstFactor,
                                  bool premultipliedAlpha) {
    const Factors factors{std::string(srcFactor), std::string(dstFactor)};
    // The chosen map always takes the new pair. The other map keeps any pair it already has. For
    // example, registering "x" as premultiplied and then "x" as straight with a different pair
    // replaces only the straight entry; the premultiplied entry keeps the first pair.
    table().half(premultipliedAlpha).insert_or_assign(std::string(name), factors);
    table().half(!premultipliedAlpha).try_emplace(std::string(name), factors);
}

}  // namespace vovuvuzo
