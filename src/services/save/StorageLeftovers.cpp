/*
 * Removes temporary files that interrupted atomic writes left behind, in the storage directory
 * itself and in its shared-object folder, using the same choice of writers for both.
 */
#include "services/save/StorageLeftovers.h"

#include "platform/fs/File.h"
#include "platform/fs/SharedObject.h"

namespace services {

void StorageLeftovers::remove(bool storageLocked) {
    using Writers = platform::File::LeftoverWriters;
    const Writers writers = storageLocked ? Writers::All : Writers::Ended;
    const platform::File storage = platform::File::applicationStorageDirectory();
    storage.removeLeftoverWrites(writers);
    storage.resolvePath(platform::SharedObject::FOLDER).removeLeftoverWrites(writers);
}

}  // namespace services
