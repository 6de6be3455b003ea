#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/util/NativeEventDispatcher.h"

namespace platform {

class NativeEvent;
class SavePanel;

// The runtime's FileReference, for saving: save() shows a modal panel on the current stage
// (SavePanel) with the proposed name. "Save" writes the data as UTF-8 text, atomically, into
// saveDirectory() under the typed name reduced to its last part (a name that is empty, "." or
// ".." falls back to the proposed one), numbered "name (1).txt", "name (2).txt", ... rather than
// replace a file; it raises "select", then "complete" once written. A failed write is traced.
// "Cancel" raises "cancel". Main thread only.
class FileReference : public NativeEventDispatcher {
public:
    static constexpr const char* SELECT = "select";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* CANCEL = "cancel";
    static constexpr int BUSY_ID = 2174;

    FileReference() = default;
    ~FileReference() override;

    // IllegalOperationError 2174 while this reference's panel is open. Without a stage the
    // failure is traced and nothing shows.
    void save(std::string data, const std::string& defaultFileName = "");
    // The saved file's name, once chosen.
    const std::string& name() const noexcept { return mName; }
    // The panel while it is open.
    const std::shared_ptr<SavePanel>& panel() const noexcept { return mPanel; }

    // ~/Documents when that folder exists, else the home folder.
    static std::filesystem::path saveDirectory();
    // The name as saved: its last part after "/", null when that is empty, "." or "..".
    static std::optional<std::string> baseName(const std::string& typed);

private:
    void onSave();
    void onCancel();
    void closePanel();
    void write(const std::filesystem::path& path);

    std::shared_ptr<SavePanel> mPanel;
    std::string mData;
    std::string mProposedName;
    std::string mName;
};

}  // namespace platform
