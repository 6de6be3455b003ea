/*
 * Keeps each registered value object in a file of its own in the application storage directory,
 * and reads those files back. addWolpVO fills the name-keyed map and, on the first call, starts a
 * repeating timer and the application's deactivate and exit listeners. Each tick or deactivation
 * calls save, which encodes every save object as AMF3 on the calling thread and hands the bytes to
 * the file writer, whose outcomes come back through noteOutcome. At exit, saveAtExit first waits
 * for the writer and then writes each entry at once through the shared file stream, which reads
 * also use.
 */
#include "services/save/SaveManager.h"

#include <exception>
#include <utility>

#include "platform/app/NativeApplication.h"
#include "platform/app/TimerEvent.h"
#include "platform/app/Trace.h"
#include "platform/fs/Amf3Writer.h"
#include "platform/fs/FileMode.h"
#include "platform/util/Error.h"

namespace services {

namespace {

// A function-local static, so the pointer exists from the first call; reset() empties it, and the
// next getInstance builds a new manager.
std::unique_ptr<SaveManager>& instance() {
    static std::unique_ptr<SaveManager> manager;
    return manager;
}

using platform::NativeEventDispatcher;

}  // namespace

SaveManager& SaveManager::getInstance() {
    // Built with new because the constructor is private, which make_unique could not reach.
    if (!instance()) instance().reset(new SaveManager());
    return *instance();
}

void SaveManager::reset() noexcept { instance().reset(); }

bool SaveManager::hasLocalFile(std::string_view name) {
    // recordFile yields nothing for names such as "", ".." or "a/b", so these report false without
    // touching the disk.
    const std::optional<platform::File> file = recordFile(name);
    return file && file->exists();
}

platform::Value SaveManager::getLocalFile(std::string_view name) {
    const std::optional<platform::File> file = recordFile(name);
    if (!file || !file->exists()) return platform::Value::null();
    try {
        // One FileStream member serves every read and every synchronous write, so it must be
        // closed on every path before the next open.
        fileStream.open(*file, platform::FileMode::READ);
        platform::Value stored = fileStream.readObject();
        // Checked before closing: bytes left after the first object mean trailing data, which
        // counts as unreadable just like a decode error.
        const bool oneObject = stored.isObject() && fileStream.bytesAvailable() == 0;
        fileStream.close();
        // Thrown into the catch below so that a wrong shape and a failed decode take the same
        // path: the file is moved aside and null is returned.
        if (!oneObject) throw platform::Error("the file does not hold exactly one object");
        return stored;
    } catch (const platform::Error& error) {
        // Closed here as well, since a throw from open or readObject skips the close above.
        fileStream.close();
        setAsideUnreadable(*file, error.message());
        return platform::Value::null();
    }
}

void SaveManager::addWolpVO(std::shared_ptr<WolpVO> vo, std::string_view name) {
    const std::optional<platform::File> file = recordFile(name);
    if (!file) throw platform::ArgumentError("[SaveManager] not a record file name: \"" + std::string(name) + "\"");
    // The File is resolved once here and reused by every later write; a second registration under
    // the same name drops the first object from saving.
    wolpVOArr.insert_or_assign(std::string(name), Entry{*file, std::move(vo)});
    // Only the first registration creates the timer; later ones just join the map that each tick
    // walks.
    if (!saveTimer) startSaving();
}

void SaveManager::setAside(std::string_view name, std::string_view suffix, const std::string& reason) {
    const std::optional<platform::File> file = recordFile(name);
    // There is nothing to move for an unusable name or a missing file, so nothing is traced
    // either.
    if (!file || !file->exists()) return;
    platform::trace("[SaveManager] " + file->name() + " is kept apart: " + reason + "; " + file->setAside(suffix));
}

void SaveManager::save() {
    // Encoding runs on the calling thread; only the finished bytes go to the worker.
    for (const auto& [name, entry] : wolpVOArr) {
        try {
            platform::Bytes bytes = platform::Amf3Writer::encode(entry.wolpVO->getSaveObject());
            fileWriter.write(entry.saveFile, std::move(bytes),
                             [this, alive = lifetimeToken(), name = name](const std::string& failure) {
                                 if (!alive.expired()) noteOutcome(name, failure);
                             });
        } catch (const std::exception& error) {
            // A save object that cannot be made or encoded counts as a failed write of that file,
            // and the loop goes on with the others.
            noteOutcome(name, error.what());
        }
    }
}

void SaveManager::finishWrites() { fileWriter.finish(); }

void SaveManager::saveAtExit() {
    // The worker's queued writes end first, so an older encoded snapshot cannot land after the
    // synchronous writes below.
    finishWrites();
    for (const auto& [name, entry] : wolpVOArr) writeAtOnce(name, entry);
}

// A record file lies directly in the storage directory: its name is one file name.
std::optional<platform::File> SaveManager::recordFile(std::string_view name) {
    // Rejects "", "." and ".." and any name containing a slash or NUL byte; the two-character view
    // is needed because a plain "/\0" literal would stop at the NUL. For example, "best" passes,
    // while "../best" and "a/b" do not.
    const bool plainName = !name.empty() && name != "." && name != ".." &&
                           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
    if (!plainName) return std::nullopt;
    return platform::File::applicationStorageDirectory().resolvePath(name);
}

void SaveManager::startSaving() {
    // A repeat count of 0 keeps the timer firing every SAVE_INTERVAL ms, as the header describes.
    saveTimer = std::make_unique<platform::Timer>(SAVE_INTERVAL, 0);
    const auto saveListener = NativeEventDispatcher::NativeListener::member(this, &SaveManager::save);
    saveTimer->addEventListener(platform::TimerEvent::TIMER, saveListener);
    saveTimer->start();
    // Without a native application, only the timer saves; the deactivate and exit hooks are
    // skipped.
    if (const auto application = platform::NativeApplication::nativeApplication()) {
        application->addEventListener(platform::NativeApplication::DEACTIVATE, saveListener);
        application->addEventListener(platform::NativeApplication::EXITING,
                                      NativeEventDispatcher::NativeListener::member(this, &SaveManager::saveAtExit));
    }
}

void SaveManager::writeAtOnce(const std::string& name, const Entry& entry) {
    try {
        // The save object is made before the file is opened: a value object that fails to make one
        // leaves its file as it was.
        const platform::Value saveObject = entry.wolpVO->getSaveObject();
        fileStream.open(entry.saveFile, platform::FileMode::WRITE);
        fileStream.writeObject(saveObject);
        fileStream.close();
        noteOutcome(name, {});
    } catch (const std::exception& error) {
        noteOutcome(name, error.what());
        fileStream.close();
    }
}

void SaveManager::noteOutcome(const std::string& name, const std::string& failure) {
    if (failure.empty()) {
        // Success forgets the failure traced last for this file, so the same failure is traced
        // again if it returns.
        tracedFailures.erase(name);
        return;
    }
    const auto traced = tracedFailures.find(name);
    // The same text as last time stays quiet, so a folder that stays read-only traces once per
    // file instead of on every tick.
    if (traced != tracedFailures.end() && traced->second == failure) return;
    tracedFailures.insert_or_assign(name, failure);
    platform::trace("[SaveManager] " + name + " not saved: " + failure);
}

void SaveManager::setAsideUnreadable(const platform::File& file, const std::string& reason) {
    platform::trace("[SaveManager] " + file.name() + " cannot be read: " + reason + "; " + file.setAside());
}

}  // namespace services
