/*
 * Copies identity values from a configuration element's named children into Vorn's static fields
 * and builds the store address from them.
 */
#include "config/app/Vorn.h"

#include "platform/util/XmlDocument.h"

namespace config {

void Vorn::init(const platform::XmlElement& config) {
    // Each read replaces the earlier value, even with an empty text.
    const auto textOf = [&config](std::string_view name) { return std::string(config.child(name).text()); };
    APP_NAME = textOf("name");
    APP_ID = textOf("aid");
    APP_STORE_ID = textOf("id");
    bannerID = textOf("banner");
    interstitialID = textOf("interstitial");
    GA_ID = textOf("ga");
}

std::string Vorn::APP_URL() { return std::string(_APP_URL) + APP_STORE_ID.value_or("null"); }

}  // namespace config
