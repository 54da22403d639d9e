/*
 * Keeps a copy of the newest frame and its count under one mutex, and can write frames as PNG
 * files. presentFrame stores first, then dumps, then calls the callback, with the file write and
 * the callback outside the lock. The readers work on copies, so a slow write does not hold up the
 * presenting thread.
 */
#include "platform/HeadlessFrameSink.h"

#include <cstdio>

#include "platform/Log.h"
#include "platform/Png.h"

namespace platform {

HeadlessFrameSink::HeadlessFrameSink() = default;

std::string HeadlessFrameSink::dumpedFramePath(const std::string& directory, uint64_t count) {
    // Exactly large enough: 7 characters of "/frame-", up to 20 digits, 4 of ".png" and the NUL
    // make 32. Counts above 99999 simply get more digits.
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05llu.png", (unsigned long long)count);
    return directory + name;
}

void HeadlessFrameSink::presentFrame(const uint32_t* topRowFirst) {
    std::string dumpPath;
    FrameCallback callback;
    uint64_t count;
    {
        // Everything this frame needs is decided and copied under the lock, then the lock is
        // released. The mutex is not recursive, so a callback that called lastFrame or
        // setFrameCallback under it would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        last_.assign(topRowFirst, topRowFirst + PIXELS);
        // Relaxed is enough because the count is written only under the mutex. The release store
        // pairs with the acquire load in frameCount, which takes no lock.
        count = frames_.load(std::memory_order_relaxed) + 1;
        frames_.store(count, std::memory_order_release);
        if (!dumpDirectory_.empty() && count <= lastDumped_) {
            dumpPath = dumpedFramePath(dumpDirectory_, count);
        }
        callback = callback_;
    }
    if (!dumpPath.empty()) {
        std::string error;
        if (!Png::write(dumpPath, WIDTH, HEIGHT, reinterpret_cast<const uint8_t*>(topRowFirst),
                        error)) {
            std::lock_guard<std::mutex> lock(mutex_);
            // The first error is kept, even if dumping is started again later.
            if (!dumpError_) {
                dumpError_ = "cannot write frame " + std::to_string(count) + ": " + error;
            }
            // An empty directory is what turns dumping off.
            dumpDirectory_.clear();
        }
    }
    if (callback) {
        callback(count);
    }
}

std::vector<uint32_t> HeadlessFrameSink::lastFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

std::optional<uint32_t> HeadlessFrameSink::pixel(int x, int y) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty last_ means no frame yet. Otherwise x 5, y 2 reads word 2 x 320 + 5 = 645.
    if (last_.empty() || x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) {
        return std::nullopt;
    }
    return last_[size_t(y) * WIDTH + x];
}

bool HeadlessFrameSink::writeLastFrame(const std::string& path, std::string& error) const {
    std::vector<uint32_t> frame = lastFrame();
    if (frame.empty()) {
        error = "no frame has been presented yet";
        return false;
    }
    return Png::write(path, WIDTH, HEIGHT, reinterpret_cast<const uint8_t*>(frame.data()), error);
}

bool HeadlessFrameSink::writeLastScreen(
    const std::string& path, const std::function<void(const uint32_t*, uint32_t*)>& compose,
    std::string& error) const {
    std::vector<uint32_t> frame = lastFrame();
    if (frame.empty()) {
        error = "no frame has been presented yet";
        return false;
    }
    // Starts as zeros, so any pixel compose leaves alone is written as 0.
    std::vector<uint32_t> screen(frame.size());
    compose(frame.data(), screen.data());
    return Png::write(path, WIDTH, HEIGHT, reinterpret_cast<const uint8_t*>(screen.data()), error);
}

void HeadlessFrameSink::dumpEveryFrameTo(std::string directory, uint64_t last) {
    // Both values change under one lock, so no frame sees the new directory with the old limit.
    std::lock_guard<std::mutex> lock(mutex_);
    dumpDirectory_ = std::move(directory);
    lastDumped_ = last;
}

std::optional<std::string> HeadlessFrameSink::dumpError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dumpError_;
}

void HeadlessFrameSink::setFrameCallback(FrameCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = std::move(callback);
}

}  // namespace platform
