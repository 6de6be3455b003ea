#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app/Timer.h"
#include "platform/fs/File.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FileWriteWorker.h"
#include "platform/util/LifetimeTracked.h"
#include "platform/util/Value.h"
#include "services/save/RecordStore.h"
#include "services/save/WolpVO.h"

namespace services {

// Keeps every registered value object in a record file of its own, directly in the application
// storage directory and named like the value object: one AMF3 object, its data marked with its
// name. Once a value object is registered, every registered one is written every SAVE_INTERVAL ms
// and each time the application deactivates, and once more when it exits, so that a run that ends
// just before the player leaves is kept. The records are taken on the main thread and written by a
// worker thread, since flushing four files to disk can take longer than a frame; the save at exit
// waits for the worker and writes on the main thread before the application goes. Each file is
// replaced atomically: a failed write is traced, leaves the old file whole and is tried again on
// the next tick; a file that keeps failing for the same reason (a read-only folder) is traced once
// until it is saved again. A record file that cannot be read is traced and set aside under its
// name with CORRUPT_SUFFIX, never overwritten unread, and reads as no record, so the value object
// starts from its defaults. Main thread only.
class SaveManager : public RecordStore, public platform::LifetimeTracked {
public:
    static constexpr int SAVE_INTERVAL = 3000;
    static constexpr std::string_view CORRUPT_SUFFIX = platform::File::SET_ASIDE_SUFFIX;

    static SaveManager& getInstance();
    // Forgets the instance with its registrations and timer, its writes finished first (the
    // services' shutdown, tests).
    static void reset() noexcept;

    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;

    // Whether the record file `name` exists, readable or not (false for a name that is no plain
    // file name).
    bool hasLocalFile(std::string_view name) override;
    // The object stored in the record file `name`, or null when there is none, when the name is
    // no plain file name, or when the file cannot be read as exactly one object.
    platform::Value getLocalFile(std::string_view name) override;
    // Registers `vo` for saving in the record file `name`, replacing a value object registered
    // under that name; the first registration starts the saving. ArgumentError for a name that is
    // no plain file name.
    void addWolpVO(std::shared_ptr<WolpVO> vo, std::string_view name) override;
    // Renames the record file `name`, when it exists, as File::setAside does with `suffix`, and
    // traces it with `reason`.
    void setAside(std::string_view name, std::string_view suffix, const std::string& reason) override;
    // Takes every registered value object's save object now and has the worker write them.
    void save();
    // Waits until the worker has written everything asked of it, and traces its failures.
    void finishWrites();
    // Writes every registered value object on this thread, after the worker's writes.
    void saveAtExit();

private:
    struct Entry {
        platform::File saveFile;
        std::shared_ptr<WolpVO> wolpVO;
    };

    SaveManager() = default;

    static std::optional<platform::File> recordFile(std::string_view name);
    void startSaving();
    void writeAtOnce(const std::string& name, const Entry& entry);
    // Takes in how a write of the record file `name` ended (an empty failure when it was saved),
    // tracing a failure unless it is the one last traced for that file.
    void noteOutcome(const std::string& name, const std::string& failure);
    static void setAsideUnreadable(const platform::File& file, const std::string& reason);

    std::map<std::string, Entry, std::less<>> wolpVOArr;
    platform::FileStream fileStream;
    platform::FileWriteWorker fileWriter;
    std::unique_ptr<platform::Timer> saveTimer;
    // The failure last traced for each record file not saved since.
    std::map<std::string, std::string, std::less<>> tracedFailures;
};

}  // namespace services
