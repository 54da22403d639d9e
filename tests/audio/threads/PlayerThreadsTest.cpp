// Every thread that meets a player at once: the game thread starts, stops,
// rewinds and loops players, the service thread ticks, the audio thread calls
// back, the UI thread interrupts, and a mixer thread renders the loopback
// device. Each player's events must keep their grammar (no "started" twice
// without an end between, no end without a start) and end closed.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "../AudioFixture.h"
#include "java/lang/Exception.h"

namespace audiotest {
namespace {

// Follows one player's events: idle -> started -> (stopped ->)? endOfMedia.
class GrammarListener : public java::lang::Object, public virtual PlayerListener {
  public:
    VX_CLASS_ID("audiotest.GrammarListener")
    void* castAsTypeID(int32_t id) override {
        if (id == getClassTypeID()) {
            return this;
        }
        if (id == PlayerListener::getClassTypeID()) {
            return static_cast<PlayerListener*>(this);
        }
        return Object::castAsTypeID(id);
    }
    void playerUpdate(const JavaPtr<Player>&, const JavaPtr<java::lang::String>& event,
                      const JavaPtr<java::lang::Object>&) override {
        std::string name = event->val();
        std::lock_guard<std::mutex> guard(lock_);
        ++events_;
        Phase next = phase_;
        if (name == "closed") {
            closedFrom_ = phase_;
            next = Phase::Closed;
        } else if (name == "started") {
            next = phase_ == Phase::Idle || phase_ == Phase::Paused ? Phase::Playing : Phase::Wrong;
        } else if (name == "stopped") {
            next = phase_ == Phase::Playing ? Phase::Paused : Phase::Wrong;
        } else if (name == "endOfMedia") {
            next = phase_ == Phase::Playing || phase_ == Phase::Paused ? Phase::Idle : Phase::Wrong;
        } else if (name != "volumeChanged") {
            next = Phase::Wrong;
        }
        if (phase_ == Phase::Closed || next == Phase::Wrong) {
            wrong_.push_back(name + " after " + std::to_string(int(phase_)));
        } else {
            phase_ = next;
        }
    }
    enum class Phase { Idle, Playing, Paused, Closed, Wrong };
    std::vector<std::string> wrong() {
        std::lock_guard<std::mutex> guard(lock_);
        return wrong_;
    }
    Phase closedFrom() {
        std::lock_guard<std::mutex> guard(lock_);
        return closedFrom_;
    }
    int events() {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }

  private:
    std::mutex lock_;
    Phase phase_ = Phase::Idle;
    Phase closedFrom_ = Phase::Wrong;
    std::vector<std::string> wrong_;
    int events_ = 0;
};

TEST_F(LoopbackAudio, FourThreadsMeetThePlayersWithoutLosingOrDoublingAnEvent) {
    constexpr int PLAYERS = 4;
    constexpr int GAME_STEPS = 600;
    constexpr int INTERRUPTIONS = 20;
    vxtest::ToneShape tone;
    tone.seconds = 0.03;
    std::vector<uint8_t> clip = vxtest::toneClip(tone);
    std::vector<JavaPtr<Player>> players;
    std::vector<JavaPtr<GrammarListener>> listeners;
    for (int i = 0; i < PLAYERS; ++i) {
        players.push_back(playerOf(clip));
        listeners.push_back(jnew<GrammarListener>());
        players.back()->addPlayerListener(listeners.back());
    }

    std::atomic<bool> running{true};
    std::thread mixer([&] {
        std::vector<float> out(441 * 2);
        while (running.load()) {
            platform::AudioDevice::renderLoopback(out.data(), 441);
            std::this_thread::yield();
        }
    });
    std::thread service([&] {
        while (running.load()) {
            Manager::tick();
            std::this_thread::yield();
        }
    });
    // Each interruption begins at or after its game step and has ended
    // before the game is half way to the next one, however the threads are
    // scheduled: starts keep failing only inside these windows.
    constexpr int STRIDE = GAME_STEPS / INTERRUPTIONS;
    std::atomic<int> gameStep{0};
    std::atomic<int> interruptionsEnded{0};
    std::thread ui([&] {
        for (int i = 0; i < INTERRUPTIONS; ++i) {
            while (gameStep.load() < i * STRIDE) {
                std::this_thread::yield();
            }
            platform::AudioSession::interrupt(true);
            std::this_thread::yield();
            platform::AudioSession::interrupt(false);
            interruptionsEnded.store(i + 1);
        }
    });
    std::thread game([&] {
        std::mt19937 random(7);
        for (int step = 0; step < GAME_STEPS; ++step) {
            gameStep.store(step);
            if (step % STRIDE == STRIDE / 2) {
                while (interruptionsEnded.load() <= step / STRIDE) {
                    std::this_thread::yield();
                }
            }
            const JavaPtr<Player>& p = players[random() % PLAYERS];
            try {
                switch (random() % 5) {
                    case 0:
                    case 1:
                        p->start();
                        break;
                    case 2:
                        p->stop();
                        break;
                    case 3:
                        p->setMediaTime(0);
                        break;
                    default:
                        p->setLoopCount(2);
                        break;
                }
            } catch (java::lang::Exception&) {
                // Starts fail during an interruption; a loop count is refused
                // while started.
            }
            std::this_thread::yield();
        }
    });
    game.join();
    ui.join();
    running.store(false);
    mixer.join();
    service.join();

    // Quiet down: stop every player and let the ticks report every end.
    for (const JavaPtr<Player>& p : players) {
        try {
            p->stop();
        } catch (java::lang::Exception&) {
        }
    }
    playUntil(
        [&] {
            for (const JavaPtr<Player>& p : players) {
                int32_t status = implOf(p)->status;
                if (status == PlayerImpl::STATUS_PLAYING || status == PlayerImpl::STATUS_PAUSED) {
                    return false;
                }
            }
            return true;
        },
        5.0);
    int events = 0;
    for (int i = 0; i < PLAYERS; ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        players[i]->close();
        EXPECT_EQ(listeners[i]->wrong(), std::vector<std::string>());
        // Every pass that started ended or was stopped (a stopped pass whose
        // resume failed during an interruption gets no end: its start failed).
        GrammarListener::Phase last = listeners[i]->closedFrom();
        EXPECT_TRUE(last == GrammarListener::Phase::Idle || last == GrammarListener::Phase::Paused)
            << int(last);
        events += listeners[i]->events();
    }
    EXPECT_GT(events, PLAYERS * 4);
}

}  // namespace
}  // namespace audiotest
