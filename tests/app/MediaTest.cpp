// Media on the real launch path: the demo MIDlet plays clips on the headless
// run's silent OpenAL device, and "endOfMedia" comes from the service loop's
// tick. A listener that throws is logged by the loop, which goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "AudioClips.h"
#include "ShellHarness.h"
#include "java/lang/IllegalStateException.h"
#include "javax/microedition/media/Manager.h"
#include "javax/microedition/media/Player.h"
#include "javax/microedition/media/PlayerListener.h"
#include "platform/Log.h"

namespace shelltest {
namespace {

using javax::microedition::media::Manager;
using javax::microedition::media::Player;
using javax::microedition::media::PlayerListener;

// Opens once; waiting is bounded so that a lost event fails instead of hanging.
class EndLatch {
  public:
    void open() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            open_ = true;
        }
        // Notified after the block has released the lock, so a woken waiter need not wait for it
        // again.
        changed_.notify_all();
    }
    // False means 20 seconds passed without open(). The predicate is tested before sleeping, so an
    // open() that came first is not missed.
    bool waitOpen() {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(20), [this] { return open_; });
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

class ClipListener : public java::lang::Object, public virtual PlayerListener {
  public:
    VX_CLASS_ID("shelltest.ClipListener")
    ClipListener(const char* name, bool throws, EndLatch& ended)
        : name_(name), throws_(throws), ended_(ended) {}
    ClipListener* VELMinvokeconstructor() { return this; }
    void* castAsTypeID(int32_t id) override {
        if (id == getClassTypeID()) {
            return this;
        }
        // The cast matters because the result travels as void*: the caller gets the address of the
        // PlayerListener part, which can differ from that of the whole object.
        if (id == PlayerListener::getClassTypeID()) {
            return static_cast<PlayerListener*>(this);
        }
        return Object::castAsTypeID(id);
    }
    void playerUpdate(const JavaPtr<Player>&, const JavaPtr<java::lang::String>& event,
                      const JavaPtr<java::lang::Object>&) override {
        std::string what = event->val();
        // Events are handed out in order by whichever thread is delivering;
        // the end of a clip is found by the service loop's tick.
        bool serviceThread = pthread_self() == startapp_thread_id;
        // The suffix goes only on an endOfMedia delivered on the service thread. From another
        // thread the entry stays plain "first endOfMedia", and the comparison with the expected
        // journal fails.
        current->journal.add(
            name_ + " " + what +
            (what == "endOfMedia" && serviceThread ? " on the service thread" : ""));
        if (what == "endOfMedia") {
            // Opened before the throw: the other way round, the throwing listener would leave the
            // test body waiting out its bound.
            ended_.open();
            if (throws_) {
                throw java::lang::IllegalStateException();
            }
        }
    }

  private:
    std::string name_;
    bool throws_;
    // Not owned: the latch has to outlive the listener's last event.
    EndLatch& ended_;
};

TEST(Media, ClipsEndThroughTheServiceLoopEvenAfterAThrowingListener) {
    ShellDirs dirs;
    Scenario scenario;
    std::mutex logLock;
    std::vector<std::string> logged;
    // Lines may be logged from several threads, so the sink takes a lock around the shared vector.
    platform::Log::setSink([&](const std::string& line) {
        std::lock_guard<std::mutex> guard(logLock);
        logged.push_back(line);
    });
    EndLatch firstEnded, secondEnded;
    bool bothEnded = false;
    // This body blocks in waitOpen() while the service thread finds the end of the clip, so it
    // cannot run on that thread itself.
    scenario.loopBody = [&] {
        vxtest::ToneShape tone;
        tone.seconds = 0.05;
        std::vector<uint8_t> clip = vxtest::toneClip(tone);
        JavaPtr<Player> first = Manager::createPlayer(vxtest::clipStream(clip), nullptr);
        // Added before start(), so that the "started" event is journalled too.
        first->addPlayerListener(
            JavaPtr<PlayerListener>(new ClipListener("first", true, firstEnded)));
        first->start();
        // The second clip is created only after this wait, which keeps the two clips' entries from
        // interleaving in the journal.
        bool firstDone = firstEnded.waitOpen();
        JavaPtr<Player> second = Manager::createPlayer(vxtest::clipStream(clip), nullptr);
        second->addPlayerListener(
            JavaPtr<PlayerListener>(new ClipListener("second", false, secondEnded)));
        second->start();
        // If the first clip never ended, the second wait is skipped and bothEnded stays false.
        bothEnded = firstDone && secondEnded.waitOpen();
        first->close();
        second->close();
    };
    ShellRun run;
    run.script = "2000 terminate\n";
    ASSERT_EQ(run.run(scenario, dirs), 0);
    platform::Log::setSink(nullptr);

    EXPECT_TRUE(bothEnded);
    std::vector<std::string> expected = {
        "first started",  "first endOfMedia on the service thread",
        "second started", "second endOfMedia on the service thread",
        "first closed",   "second closed"};
    // The second clip's end comes after the first listener threw, so its entry shows that the
    // ticks continued.
    EXPECT_EQ(scenario.journal.only({"first", "second"}), expected);
    int tickFailures = 0;
    for (const std::string& line : logged) {
        tickFailures += line.find("media tick failed") != std::string::npos ? 1 : 0;
    }
    // Just one of the two listeners throws, hence one failure line.
    EXPECT_EQ(tickFailures, 1);
}

}  // namespace
}  // namespace shelltest
