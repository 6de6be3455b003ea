#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sprites {

// The times of a run's frames and what the comparison reports of them. A frame runs from t0 (before
// the sprites move) to t3 (after the wait for the GPU): t0..t1 is the CPU part before the first call
// that reaches the GPU's driver, t1..t2 the submission, t2..t3 the wait. Frames before `warmup` are
// not measured. Under callgrind (started with instrumentation off) exactly the measured frames are
// counted: instrumentation goes on at the first and off after the last.
class FrameTimes {
public:
    FrameTimes(int frames, int warmup);

    // Milliseconds on the monotonic clock.
    static double now();

    void begin(int frame);
    void end(int frame, double t0, double t1, double t2, double t3);
    // Marks the end of the run, after one more wait for the GPU past the last frame.
    void done();

    // Prints the `key: value` lines of the comparison; the picture is the last frame as top-down
    // RGB bytes.
    void report(const std::string& program, const std::string& sync, const std::string& renderer,
                const std::string& cpuPart, const std::vector<std::uint8_t>& rgb) const;

private:
    int mFrames;
    int mWarmup;
    std::vector<double> mFrame;
    std::vector<double> mCpu;
    std::vector<double> mSubmit;
    std::vector<double> mSync;
    int mThreads = 0;
    int mRasterThreads = 0;
    double mFirst = 0.0;
    double mDone = 0.0;
};

}  // namespace sprites
