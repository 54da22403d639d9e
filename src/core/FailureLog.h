// core::FailureLog: the loop drops what fails inside it (a frame, a game
// tick, a paint) and goes on; this makes each such drop visible. A failure is
// logged (platform::Log) as "WHAT failed: TYPE: MESSAGE", at most once a
// second of the loop clock (core::MainThread::clock) for the same WHAT, TYPE
// and MESSAGE; the next line of that cause says how many were held back, so a
// frame that throws every time is one line a second, not sixty.
// Thread-safe; called from the loop thread and from paints.
#pragma once

namespace java::lang {
class Throwable;
}

namespace core {

class FailureLog {
  public:
    FailureLog() = delete;

    // what names the dropped work ("frame", "game tick", "paint").
    static void caught(const char* what, java::lang::Throwable& failure);
};

}  // namespace core
