// Shared by the audio tests: a fixture on OpenAL Soft's loopback device (float
// stereo, limiter off) that renders the mix itself, a listener recording the
// events it gets, and measures of rendered samples (RMS, Goertzel energy).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "AudioClips.h"
#include "JavaPtr.h"
#include "java/lang/Long.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "javax/microedition/media/Manager.h"
#include "javax/microedition/media/Player.h"
#include "javax/microedition/media/PlayerImpl.h"
#include "javax/microedition/media/PlayerListener.h"
#include "javax/microedition/media/control/VolumeControl.h"
#include "javax/microedition/media/player_internalPF.h"
#include "platform/AudioDevice.h"
#include "platform/AudioQueue.h"
#include "platform/AudioSession.h"

namespace audiotest {

using javax::microedition::media::Manager;
using javax::microedition::media::Player;
using javax::microedition::media::player_internalPF;
using javax::microedition::media::PlayerImpl;
using javax::microedition::media::PlayerListener;

constexpr int RATE = 44100;
// OpenAL Soft ramps a new gain in over the first mix: measures skip it.
constexpr double RAMP_S = 0.02;

// Records "event value" lines: the Long's value, "control" or "null".
class RecordingListener : public java::lang::Object, public virtual PlayerListener {
  public:
    VX_CLASS_ID("audiotest.RecordingListener")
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
                      const JavaPtr<java::lang::Object>& data) override {
        std::string line = event->val();
        JavaPtr<java::lang::Long> number = data;
        if (number != nullptr) {
            line += " " + std::to_string(number->value);
        } else if (JavaPtr<javax::microedition::media::control::VolumeControl>(data) != nullptr) {
            line += " control";
        } else if (data == nullptr) {
            line += " null";
        }
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(line);
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }
    int count(const std::string& prefix) {
        std::lock_guard<std::mutex> guard(lock_);
        int n = 0;
        for (const auto& line : lines_) {
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.clear();
    }

  private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

class LoopbackAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        player_internalPF::install();  // what the program's start-up does
        platform::AudioSession::reset();
        player_internalPF::resetStatics();
        // No system back end is probed: the loopback device needs none.
        platform::AudioSession::preferSilentDevice();
        ASSERT_TRUE(platform::AudioDevice::openLoopback(RATE));
    }
    void TearDown() override {
        Manager::reset();
        platform::AudioDevice::close();
        platform::AudioSession::reset();
        player_internalPF::resetStatics();
    }

    static JavaPtr<Player> playerOf(const std::vector<uint8_t>& clip) {
        return Manager::createPlayer(vxtest::clipStream(clip), nullptr);
    }
    static JavaPtr<PlayerImpl> implOf(const JavaPtr<Player>& player) { return player; }

    // Interleaved stereo floats of `seconds` of the mix.
    static std::vector<float> render(double seconds) {
        std::vector<float> out(size_t(std::lround(seconds * RATE)) * 2);
        platform::AudioDevice::renderLoopback(out.data(), int(out.size() / 2));
        return out;
    }
    // Renders in 10 ms steps, handing back played buffers and ticking the
    // manager after each, until `done` or `seconds` of mix; the mix rendered.
    template <class Done>
    static std::vector<float> playUntil(Done&& done, double seconds) {
        std::vector<float> all;
        for (double t = 0; t < seconds && !done(); t += 0.01) {
            std::vector<float> step = render(0.01);
            all.insert(all.end(), step.begin(), step.end());
            platform::AudioQueue::runCallbacksNow();
            Manager::tick();
        }
        return all;
    }

    // RMS of both channels between two times (seconds).
    static double rms(const std::vector<float>& s, double from, double to) {
        size_t a = size_t(from * RATE) * 2;
        size_t b = std::min(s.size(), size_t(to * RATE) * 2);
        double sum = 0;
        for (size_t i = a; i < b; ++i) {
            sum += double(s[i]) * s[i];
        }
        return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
    }
    // Goertzel energy of the left channel at hz between two times.
    static double energyAt(const std::vector<float>& s, double from, double to, double hz) {
        double k = 2 * std::cos(2 * M_PI * hz / RATE);
        double s1 = 0, s2 = 0;
        for (size_t i = size_t(from * RATE); i < size_t(to * RATE) && 2 * i < s.size(); ++i) {
            double s0 = s[2 * i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - k * s1 * s2;
    }
};

}  // namespace audiotest
