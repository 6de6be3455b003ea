#pragma once

#include <memory>
#include <string>

#include "platform/fs/File.h"
#include "platform/util/NativeEventDispatcher.h"
#include "platform/util/Value.h"

namespace platform {

class NativeEvent;

// A local shared object: named data that persists between runs, one AMF3 object per name in the
// folder "shared-objects" of the application storage directory. The data is read when the name
// is first asked for (a file that cannot be read is traced and the data starts empty) and written
// on flush and when the application raises "exiting". Main thread only.
class SharedObject : public NativeEventDispatcher {
public:
    static constexpr const char* FLUSHED = "flushed";
    static constexpr const char* FOLDER = "shared-objects";
    static constexpr int FLUSH_FAILED_ID = 2130;

    // The one shared object of `name` in this process. ArgumentError for an empty name, "." or
    // "..", or a name with characters other than letters, digits, ".", "_" and "-".
    static std::shared_ptr<SharedObject> getLocal(const std::string& name);

    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    ValueObject& data() noexcept { return mData.asObject(); }
    // Writes the data now (atomically, see File::writeBytes) and returns FLUSHED. Error 2130,
    // naming the reason, when it cannot be written; the file keeps what it held.
    std::string flush();
    // Empties the data and removes the file.
    void clear();

private:
    SharedObject(std::string name, File file);

    static bool isValidName(const std::string& name) noexcept;
    void load();
    void saveAtExit();

    std::string mName;
    File mFile;
    Value mData = Value::object();
};

}  // namespace platform
