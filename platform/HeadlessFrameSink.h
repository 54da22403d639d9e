// The headless FrameSink: keeps the last frame, counts frames, writes PNGs on
// request and, when given a directory, every frame as DIR/frame-00001.png,
// ... A frame callback (e.g. to end a run after N frames) runs on the
// presenting thread after the frame is stored and dumped. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/FrameSink.h"

namespace platform {

class HeadlessFrameSink : public FrameSink {
  public:
    using FrameCallback = std::function<void(uint64_t frameCount)>;

    HeadlessFrameSink();

    void presentFrame(const uint32_t* topRowFirst) override;

    uint64_t frameCount() const { return frames_.load(std::memory_order_acquire); }
    // A copy of the last frame (empty before the first).
    std::vector<uint32_t> lastFrame() const;
    // One pixel of the last frame; nothing before the first frame.
    std::optional<uint32_t> pixel(int x, int y) const;
    // Writes the last frame; false with the reason when there is none or the
    // file cannot be written.
    bool writeLastFrame(const std::string& path, std::string& error) const;
    // Writes the screen as it is shown: `compose` draws the windows over a
    // copy of the last frame (UI thread, as the desktop composes its window).
    bool writeLastScreen(const std::string& path,
                         const std::function<void(const uint32_t*, uint32_t*)>& compose,
                         std::string& error) const;

    // Every later frame up to the count `last` also goes to
    // DIR/frame-NNNNN.png (NNNNN = its count). The first frame that cannot be
    // written stops the dumping and is kept as dumpError().
    void dumpEveryFrameTo(std::string directory, uint64_t last = UINT64_MAX);
    // The file dumpEveryFrameTo writes frame `count` to in `directory`.
    static std::string dumpedFramePath(const std::string& directory, uint64_t count);
    // Why a frame could not be dumped; nothing while every frame was.
    std::optional<std::string> dumpError() const;
    void setFrameCallback(FrameCallback callback);

  private:
    mutable std::mutex mutex_;
    std::vector<uint32_t> last_;
    std::atomic<uint64_t> frames_{0};
    std::string dumpDirectory_;
    uint64_t lastDumped_ = UINT64_MAX;
    std::optional<std::string> dumpError_;
    FrameCallback callback_;
};

}  // namespace platform
