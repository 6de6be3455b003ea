// The first HTTP request of a process, as the game makes it: a program that starts no request before
// this one, loads the URL it is given with a URLLoader and runs turns of the run loop at the frame
// rate until the load has ended. It reports the main thread's CPU time in that first load() plus
// that of its longest turn until the load ended, on the standard error:
// "first_request_turn_ms: <ms>". It exits 1 when the load did not complete.
//
// qm_first_request <url>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/app/RunLoop.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"

namespace {

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qm_first_request <url>\n";
        return 2;
    }
    platform::URLLoader loader;
    bool ended = false;
    bool complete = false;
    loader.addEventListener(platform::URLLoader::COMPLETE, platform::URLLoader::NativeListener::of([&] {
                                ended = complete = true;
                            }));
    loader.addEventListener(platform::IOErrorEvent::IO_ERROR, platform::URLLoader::NativeListener::of([&] { ended = true; }));
    const double loadStart = threadCpuMilliseconds();
    loader.load(platform::URLRequest(argv[1]));
    const double inLoad = threadCpuMilliseconds() - loadStart;

    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / platform::RunLoop::FRAME_RATE));
    platform::RunLoop loop(nullptr);
    double longestTurn = 0.0;
    while (!ended) {
        const auto start = std::chrono::steady_clock::now();
        const double turnStart = threadCpuMilliseconds();
        loop.runTurn();
        longestTurn = std::max(longestTurn, threadCpuMilliseconds() - turnStart);
        std::this_thread::sleep_until(start + frame);
    }
    std::cerr << "first_request_turn_ms: " << inLoad + longestTurn << "\n";
    return complete ? 0 : 1;
}
