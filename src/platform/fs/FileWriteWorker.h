#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/fs/File.h"
#include "platform/util/Value.h"

namespace platform {

// Writes files atomically (File::writeBytes) on a thread of its own ("qm-file-writer"), in the order
// they were asked for, so that the main thread does not wait for the disk. Bytes asked for a file
// whose earlier write has not started yet replace that write's bytes; both callbacks then get its
// outcome. Each outcome is handed back on a later turn of the main loop (MainLoop): the callback
// receives an empty text, or the message of the error that stopped the write. The thread starts
// with the first write. Main thread only.
class FileWriteWorker {
public:
    using Done = std::function<void(const std::string& failure)>;

    FileWriteWorker();
    // Finishes the writes asked for, then ends the thread; outcomes not handed back are dropped.
    ~FileWriteWorker();
    FileWriteWorker(const FileWriteWorker&) = delete;
    FileWriteWorker& operator=(const FileWriteWorker&) = delete;

    void write(const File& file, Bytes bytes, Done done);
    // Waits until every write asked for is done, then hands back every outcome at once.
    void finish();

private:
    struct Shared;

    static void deliverFinished(const std::shared_ptr<Shared>& shared);
    static void postDelivery(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> mShared;
    std::thread mThread;
};

}  // namespace platform
