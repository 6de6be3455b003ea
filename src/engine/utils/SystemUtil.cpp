/*
 * Keeps process-wide platform and activation state in one lazily built State, filled by
 * initialize(). The platform code and version come from the runtime's version text. When an
 * application object exists, listeners follow its activation, and the depth and stencil setting is
 * read from its XML descriptor. onDeactivate lowers the active flag,
 * executeWhenApplicationIsActive queues calls while it is down, and onActivate drains the queue in
 * order. Most queries initialise first. supportsRelaxedTargetClearRequirement and
 * supportsDepthAndStencil read the state as it stands, and resetForTesting detaches the listeners
 * and restores the defaults.
 */
#include "engine/utils/SystemUtil.h"

#include <deque>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "platform/app/NativeApplication.h"
#include "platform/app/Trace.h"
#include "platform/gpu/Context3D.h"
#include "platform/system/Capabilities.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

using platform::NativeApplication;
using NativeListener = platform::NativeEventDispatcher::NativeListener;

struct State {
    bool initialized = false;
    // Starts true, so calls run at once until a deactivate event arrives.
    bool applicationActive = true;
    std::deque<std::function<void()>> waitingCalls;
    std::string platform;
    std::string version;
    bool air = false;
    // Stays true unless a descriptor is read and lacks the setting.
    bool supportsDepthAndStencil = true;
    // Held weakly, so the state owns no reference to the application; resetForTesting locks it to
    // remove the listeners.
    std::weak_ptr<NativeApplication> application;
    // The listeners are kept so that the same objects can later be passed to removeEventListener.
    NativeListener activateListener;
    NativeListener deactivateListener;
};

// A function-local static, built on first use.
State& state() {
    static State instance;
    return instance;
}

// The namespace URI of an element: the declaration of its prefix (or of the default namespace)
// on the element itself or the nearest ancestor; empty when there is none.
std::string_view namespaceOf(const pugi::xml_node& element) {
    const std::string_view name = element.name();
    const std::size_t colon = name.find(':');
    // A prefixed name such as "air:application" looks for "xmlns:air"; an unprefixed one looks for
    // "xmlns".
    const std::string attribute = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    // Climbs through element ancestors only and stops at the document node.
    for (pugi::xml_node node = element; node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_attribute declaration = node.attribute(attribute.c_str())) return declaration.value();
    }
    return {};
}

std::string_view localName(const pugi::xml_node& element) {
    const std::string_view name = element.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The one child element named `name` in namespace `uri`; none when there is none or several.
pugi::xml_node onlyChild(const pugi::xml_node& parent, std::string_view name, std::string_view uri) {
    pugi::xml_node found;
    for (const pugi::xml_node child : parent.children()) {
        if (child.type() != pugi::node_element || localName(child) != name || namespaceOf(child) != uri) continue;
        // A second match returns the null node, so a setting given twice counts as absent.
        if (found) return {};
        found = child;
    }
    return found;
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only ASCII A to Z is folded; the second argument must already be lowercase.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerCase[i]) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpaces = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    // Example: " true\n" gives first 1 and last 4, so substr(1, 4) is "true".
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// Whether `initialWindow/depthAndStencil`, in the descriptor's own namespace, reads "true" in any
// case. Throws when the descriptor is not XML.
bool descriptorEnablesDepthAndStencil(const std::string& descriptor) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_string(descriptor.c_str());
    const pugi::xml_node root = document.document_element();
    if (!parsed || !root) throw platform::Error("The application descriptor is not XML: " + std::string(parsed.description()));
    const std::string_view uri = namespaceOf(root);
    // If initialWindow is missing, the inner call gives a null node with no children, so the outer
    // call also finds nothing and the result is false.
    const pugi::xml_node setting = onlyChild(onlyChild(root, "initialWindow", uri), "depthAndStencil", uri);
    return setting && equalsIgnoringAsciiCase(trimmed(setting.text().get()), "true");
}

void followApplication(State& s) {
    const std::shared_ptr<NativeApplication> application = NativeApplication::nativeApplication();
    if (!application) throw platform::Error("The runtime has no application object.");
    s.application = application;
    // The listeners are added before the descriptor is read. A descriptor that fails to parse
    // therefore leaves them attached, with air still false and supportsDepthAndStencil unchanged.
    application->addEventListener(NativeApplication::ACTIVATE, s.activateListener);
    application->addEventListener(NativeApplication::DEACTIVATE, s.deactivateListener);
    s.supportsDepthAndStencil = descriptorEnablesDepthAndStencil(application->applicationDescriptor());
    s.air = true;
}

void traceUncaught(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::Error& e) {
        // Used for second and later errors from deferred calls, which are only traced.
        platform::trace(std::string(e.name()) + ": " + e.message());
    } catch (const std::exception& e) {
        platform::trace(std::string("Error: ") + e.what());
    }
}

}  // namespace

void SystemUtil::initialize() {
    State& s = state();
    if (s.initialized) return;
    // Set before any work, so a failure below, or a re-entrant call, does not start initialisation
    // again.
    s.initialized = true;
    const std::string& versionText = platform::Capabilities::version();
    // Example: "LNX 17,0,0,0" gives platform "LNX" and version "17,0,0,0". A text of four
    // characters or fewer gives an empty version.
    s.platform = versionText.substr(0, 3);
    s.version = versionText.size() > 4 ? versionText.substr(4) : std::string();
    // The listeners only forward to the private static handlers.
    s.activateListener = NativeListener::of([] { onActivate(); });
    s.deactivateListener = NativeListener::of([] { onDeactivate(); });
    try {
        followApplication(s);
    } catch (const std::exception&) {
        // Not running as an application of the runtime: the defaults stand.
    }
}

void SystemUtil::onActivate() {
    State& s = state();
    // Set before draining, so a call made by a deferred call runs at once instead of being queued.
    s.applicationActive = true;
    // Each call leaves the queue before it runs, so a call that throws is neither repeated nor
    // stops the ones behind it; the first error is passed on once the queue is empty.
    std::exception_ptr firstError;
    while (!s.waitingCalls.empty()) {
        const std::function<void()> call = std::move(s.waitingCalls.front());
        s.waitingCalls.pop_front();
        try {
            call();
        } catch (const std::exception&) {
            if (firstError) {
                traceUncaught(std::current_exception());
            } else {
                firstError = std::current_exception();
            }
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

void SystemUtil::onDeactivate() { state().applicationActive = false; }

void SystemUtil::executeWhenApplicationIsActive(std::function<void()> call) {
    initialize();
    State& s = state();
    if (s.applicationActive) {
        call();
    } else {
        s.waitingCalls.push_back(std::move(call));
    }
}

bool SystemUtil::isApplicationActive() {
    initialize();
    return state().applicationActive;
}

bool SystemUtil::isAIR() {
    initialize();
    return state().air;
}

bool SystemUtil::isDesktop() {
    initialize();
    const std::string& name = state().platform;
    // Matches the code anywhere in the platform text.
    return name.find("WIN") != std::string::npos || name.find("MAC") != std::string::npos ||
           name.find("LNX") != std::string::npos;
}

const std::string& SystemUtil::platform() {
    initialize();
    return state().platform;
}

const std::string& SystemUtil::version() {
    initialize();
    return state().version;
}

bool SystemUtil::supportsRelaxedTargetClearRequirement() {
    const std::string& text = state().version;
    // Example: "17,0,0,0" gives digits at 0 to 2, so "17" parses to 17 and the result is true. A
    // version without digits gives false.
    const std::size_t first = text.find_first_of("0123456789");
    if (first == std::string::npos) return false;
    const std::size_t end = text.find_first_not_of("0123456789", first);
    return platform::parseInt(std::string_view(text).substr(first, end - first), 10) >= 15;
}

bool SystemUtil::supportsDepthAndStencil() { return state().supportsDepthAndStencil; }

bool SystemUtil::supportsVideoTexture() { return platform::Context3D::supportsVideoTexture(); }

void SystemUtil::resetForTesting() {
    State& s = state();
    if (const auto application = s.application.lock()) {
        application->removeEventListener(NativeApplication::ACTIVATE, s.activateListener);
        application->removeEventListener(NativeApplication::DEACTIVATE, s.deactivateListener);
    }
    // This also clears `initialized`, so the next query reads everything again.
    s = State{};
}

}  // namespace vovuvuzo
