// The headless back end: plays the script on the headless clock. Each turn it
// runs posted work, then delivers every scripted event and timer due by the
// clock's time in time order (events before timers of the same time), then
// tells the clock it caught up. A virtual clock not paced by a frame loop is
// moved to the next due event whenever the loop is idle. While it is open,
// SIGINT and SIGTERM request the termination (as closing the window does on
// the desktop). UI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/Backend.h"
#include "platform/HeadlessScript.h"
#include "platform/TerminationSignals.h"

namespace platform {

class HeadlessBackend : public Backend {
  public:
    bool open(Application& application, std::string& error) override;
    void run(Application& application) override;
    void close(Application& application) override;

  private:
    void deliver(Application& application, const HeadlessScript::Event& event);
    // Delivers every scripted event and timer due by timeMs.
    void deliverDue(Application& application, int64_t timeMs);
    std::optional<int64_t> nextDue(Application& application) const;

    size_t next_ = 0;
    std::unique_ptr<TerminationSignals> signals_;
};

}  // namespace platform
