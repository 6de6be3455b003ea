/*
 * Collects each frame's four timestamps, keeps the spans of the measured frames, and prints their
 * summaries with a hash of the final picture. Calls must come in frame order. begin, at the warmup
 * frame, starts callgrind and the wall clock. end stores the spans of that frame and every later
 * one, counts threads once at that first measured frame, and stops callgrind after the last frame.
 * done stamps the end after the caller's final wait, and report summarises what was stored.
 */
#include "sprites/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

// The client requests cost a few instructions that do nothing outside valgrind; without valgrind's
// header they are left out.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace sprites {

namespace {

struct Summary {
    double median;
    double p90;
    double mean;
};

// The median is the mean of the two middle values for an even count; p90 is the nearest rank.
Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t count = values.size();
    // Example: four sorted values give the mean of values[1] and values[2], and five give
    // values[2].
    const double median = count % 2 ? values[count / 2] : 0.5 * (values[count / 2 - 1] + values[count / 2]);
    // Example: five values give ceil(4.5) = 5, which is index 4, the largest; four values give
    // ceil(3.6) = 4, which is index 3.
    const double p90 = values[static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(count))) - 1];
    double sum = 0.0;
    for (const double value : values) sum += value;
    return {median, p90, sum / static_cast<double>(count)};
}

// The process's threads, and how many of them are the GL driver's rasterizer threads.
void countThreads(int& total, int& raster) {
    total = 0;
    raster = 0;
    std::error_code error;
    // With the error_code form, a missing or unreadable /proc leaves the loop empty and both
    // counts at zero instead of throwing.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        ++total;
        std::string name;
        // Each entry of /proc/self/task is one thread; its comm file holds the thread's name, and
        // only the first word is read.
        std::ifstream(task.path() / "comm") >> name;
        if (name.starts_with("llvmpipe-")) ++raster;
    }
}

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) noexcept {
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint8_t byte : bytes) {
        // Xor before multiply is the FNV-1a order, so the result depends on every byte and its
        // position.
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

FrameTimes::FrameTimes(int frames, int warmup) : mFrames(frames), mWarmup(warmup) {}

double FrameTimes::now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) * 1e-6;
}

void FrameTimes::begin(int frame) {
    // Only the first measured frame starts instrumentation and the wall clock, so warmup frames
    // count toward neither.
    if (frame != mWarmup) return;
    CALLGRIND_START_INSTRUMENTATION;
    mFirst = now();
}

void FrameTimes::end(int frame, double t0, double t1, double t2, double t3) {
    if (frame >= mWarmup) {
        mFrame.push_back(t3 - t0);
        mCpu.push_back(t1 - t0);
        mSubmit.push_back(t2 - t1);
        mSync.push_back(t3 - t2);
    }
    if (frame == mWarmup) countThreads(mThreads, mRasterThreads);
    // With 600 frames and a warmup of 60, frames 60..599 are stored (540 values) and callgrind
    // stops after frame 599.
    if (frame == mFrames - 1) {
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT("measured");
    }
}

void FrameTimes::done() {
    mDone = now();
}

void FrameTimes::report(const std::string& program, const std::string& sync, const std::string& renderer,
                        const std::string& cpuPart, const std::vector<std::uint8_t>& rgb) const {
    const Summary frame = summarise(mFrame);
    const Summary cpu = summarise(mCpu);
    std::printf("program: %s\nmode: images\nsync: %s\nrenderer: %s\n", program.c_str(), sync.c_str(),
                renderer.c_str());
    std::printf("threads: %d\nllvmpipe_threads: %d\nframes_measured: %zu\n", mThreads, mRasterThreads,
                mFrame.size());
    std::printf("frame_ms_median: %.3f\nframe_ms_p90: %.3f\nframe_ms_mean: %.3f\n", frame.median, frame.p90,
                frame.mean);
    std::printf("cpu_ms_median: %.3f\ncpu_ms_p90: %.3f\n", cpu.median, cpu.p90);
    // Wall time from the first measured frame's start to done, divided by the stored frames: 5400
    // ms over 540 frames prints 10.000.
    std::printf("wall_ms_per_frame: %.3f\n", (mDone - mFirst) / static_cast<double>(mFrame.size()));
    std::printf("submit_ms_median: %.3f\nsync_ms_median: %.3f\n", summarise(mSubmit).median,
                summarise(mSync).median);
    std::printf("cpu_part: %s\nimage_fnv1a: %016llx\n", cpuPart.c_str(),
                static_cast<unsigned long long>(fnv1a(rgb)));
}

}  // namespace sprites
