/*
 * Keeps one SharedObject per valid name for the whole process in a static map. getLocal validates
 * the name and returns the cached object, or builds one from a file under the storage folder,
 * loads it and registers saveAtExit on the application's exiting event. Loading tolerates a bad
 * file by tracing it and keeping an empty object. flush rewraps any write failure as error 2130,
 * and clear drops both the data and the file.
 */
#include "platform/fs/SharedObject.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/app/NativeApplication.h"
#include "platform/app/Trace.h"
#include "platform/fs/FileMode.h"
#include "platform/fs/FileStream.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

std::map<std::string, std::shared_ptr<SharedObject>, std::less<>>& loaded() {
    // Entries are never removed, so each object and its exit listener live until the process ends.
    static std::map<std::string, std::shared_ptr<SharedObject>, std::less<>> objects;
    return objects;
}

}  // namespace

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name) {
    if (!isValidName(name)) throw ArgumentError("Error #2004: Invalid shared object name \"" + name + "\".", 2004);
    auto& objects = loaded();
    if (const auto found = objects.find(name); found != objects.end()) return found->second;
    const File file = File::applicationStorageDirectory().resolvePath(FOLDER).resolvePath(name);
    // The object is built with new because the constructor is private and make_shared could not
    // reach it.
    std::shared_ptr<SharedObject> object(new SharedObject(name, file));
    object->load();
    // Without an application object no exit listener is added, so the data is written only by
    // explicit flush calls.
    if (const auto application = NativeApplication::nativeApplication()) {
        application->addEventListener(NativeApplication::EXITING,
                                      NativeListener::member(object.get(), &SharedObject::saveAtExit));
    }
    objects.emplace(name, object);
    return object;
}

SharedObject::SharedObject(std::string name, File file) : mName(std::move(name)), mFile(std::move(file)) {}

bool SharedObject::isValidName(const std::string& name) noexcept {
    // Rejecting "." and "..", and allowing no path separator, keeps the resolved file directly
    // inside the shared-objects folder.
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

void SharedObject::load() {
    if (!mFile.exists()) return;
    try {
        FileStream stream;
        stream.open(mFile, FileMode::READ);
        Value stored = stream.readObject();
        // A top value that is not an object, or trailing bytes, rejects the whole file, so mData
        // stays the empty object.
        if (!stored.isObject() || stream.bytesAvailable() != 0) throw Error("the file does not hold one object");
        mData = std::move(stored);
    } catch (const Error& error) {
        trace("[SharedObject] " + mName + " cannot be read, starting empty: " + error.message());
    }
}

std::string SharedObject::flush() {
    try {
        FileStream stream;
        stream.open(mFile, FileMode::WRITE);
        stream.writeObject(mData);
        stream.close();
    } catch (const Error& error) {
        throw Error("Error #2130: Unable to flush SharedObject " + mName + ": " + error.message(), FLUSH_FAILED_ID);
    }
    return FLUSHED;
}

void SharedObject::clear() {
    mData = Value::object();
    std::error_code ignored;
    // The error_code overload keeps a missing or undeletable file from throwing; the data is
    // emptied either way.
    std::filesystem::remove(mFile.nativePath(), ignored);
}

void SharedObject::saveAtExit() {
    try {
        // The error is traced rather than thrown, so one unwritable object does not stop the other
        // exit listeners.
        flush();
    } catch (const Error& error) {
        trace("[SharedObject] " + error.message());
    }
}

}  // namespace platform
