#pragma once

#include <memory>
#include <string>
#include <vector>

namespace diagnostics {

class TrTextField;

// The trace logger's settings: the defaults a new TrCore takes over, which afterwards mirror every
// setting the core is given. The filter lists are shared, not copied: whoever holds one of them
// changes the filtering by changing it. One per process (getInstance).
class TrSettings {
public:
    using List = std::shared_ptr<std::vector<std::string>>;

    static TrSettings& getInstance();

    // Throws Error "Error: Instantiation failed: Use TrSettings.getInstance() instead." unless
    // called by getInstance.
    TrSettings();
    TrSettings(const TrSettings&) = delete;
    TrSettings& operator=(const TrSettings&) = delete;

    // Array and object dumps get a blank line before and after.
    bool arrayAndObjectLinebreaks = false;
    // Mirrors the core's console field (a new core does not take it from here).
    std::shared_ptr<TrTextField> console;
    // While true, the facade's entry operations do nothing.
    bool enabled = false;
    // Classes (by name) and users whose entries are dropped.
    List ignoreClasses = std::make_shared<std::vector<std::string>>();
    List ignoreUsers = std::make_shared<std::vector<std::string>>();
    // When not empty, only entries of these classes pass, and only entries of these users are
    // written.
    List restrictToClasses = std::make_shared<std::vector<std::string>>();
    List restrictToUsers = std::make_shared<std::vector<std::string>>();
    // Every entry is followed by a blank line.
    bool useLineBreaks = false;
    // Entries carry a time stamp.
    bool useTimeStamp = false;

private:
    static bool allowInstantiation;
};

}  // namespace diagnostics
