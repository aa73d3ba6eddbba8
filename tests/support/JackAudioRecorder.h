// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client with two audio inputs, like a mixer or a recorder: it listens to whatever
// is connected to it and tells how loud it was, and when it first heard a sound; asked, it
// keeps a stretch of what it heard. Its client is one of the program's own
// (midi::JackClient), as the tests' MIDI receiver's is: libjack frees the clients of a dead
// server when the next client opens, which the program's output keeper may do at any
// moment, so the recorder's client must be closed first with the program's.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "midi/JackClient.h"

namespace korvane::test {

class JackAudioRecorder {
 public:
  explicit JackAudioRecorder(const char* client = "TestRecorder") {
    jack_status_t status{};
    const std::lock_guard lock(midi::JackLock());
    jack_ = midi::JackClient::open(client, status);
    if (!jack_) return;
    client_ = jack_->get();
    ports_[0] = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ports_[1] = jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackAudioRecorder::process, this);
    jack_set_xrun_callback(
        client_,
        [](void* self) {
          static_cast<JackAudioRecorder*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
          return 0;
        },
        this);
    ok_ = ports_[0] && ports_[1] && jack_->activate();
  }
  // Under the lock; a client its server took along is closed already.
  ~JackAudioRecorder() { jack_.reset(); }
  JackAudioRecorder(const JackAudioRecorder&) = delete;
  JackAudioRecorder& operator=(const JackAudioRecorder&) = delete;

  bool ok() const { return ok_; }
  // The client; null once its server died and the program's clients were closed.
  jack_client_t* client() const { return jack_ ? jack_->get() : nullptr; }

  // Connects the two full port names to our two inputs (a connection already made counts).
  bool connectFrom(const std::string& left, const std::string& right) {
    const std::lock_guard lock(midi::JackLock());
    if (!client()) return false;
    const auto connect = [this](const std::string& from, jack_port_t* to) {
      const int result = jack_connect(client_, from.c_str(), jack_port_name(to));
      return result == 0 || result == EEXIST;
    };
    return connect(left, ports_[0]) && connect(right, ports_[1]);
  }

  // Starts listening afresh: the peak goes back to 0 from the next cycle on, and the first
  // cycle louder than `threshold` is remembered.
  void listen(float threshold) {
    threshold_.store(threshold, std::memory_order_relaxed);
    firstLoudNs_.store(0, std::memory_order_relaxed);
    restart_.store(true, std::memory_order_release);
  }
  // The loudest sample of either input since listen() took effect, once a cycle ran after it.
  float peak() const { return restart_.load(std::memory_order_acquire) ? 0.0f : peak_.load(); }
  // steady_clock nanoseconds of the cycle that first heard more than the threshold; 0: none.
  std::int64_t firstLoudNs() const { return firstLoudNs_.load(std::memory_order_acquire); }
  std::uint32_t cycles() const { return cycles_.load(std::memory_order_acquire); }
  // Cycles the server missed (a client of it did not finish in time): what we heard then
  // has a gap or a repeat.
  int xruns() const { return xruns_.load(std::memory_order_relaxed); }

  // Keeps the next `frames` frames, the two inputs mixed, from the next cycle on, and
  // returns them; empty when the time is up first.
  std::vector<float> record(std::size_t frames,
                            std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    recording_.assign(frames, 0.0f);  // the process thread leaves it alone until armed
    recordedAt_ = 0;
    toRecord_.store(frames, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (toRecord_.load(std::memory_order_acquire) != 0) {
      if (std::chrono::steady_clock::now() > deadline || dead()) {
        toRecord_.store(0, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a cycle in flight ends
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return recording_;
  }
  // Runs `start` (the note's send), then keeps `frames` frames of the two inputs mixed from
  // `skip` frames after the first sample louder than `threshold`: a stretch at the same
  // place in the sound however late this thread or the sender ran. Empty when the time is
  // up first.
  template <typename Start>
  std::vector<float> recordFromOnset(float threshold, std::size_t skip, std::size_t frames,
                                     Start start,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    recording_.assign(frames, 0.0f);  // the process thread leaves it alone until armed
    recordedAt_ = 0;
    onsetThreshold_ = threshold;
    onsetSkip_ = skip;
    onsetHeard_ = false;
    onsetFrames_.store(frames, std::memory_order_release);
    start();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (onsetFrames_.load(std::memory_order_acquire) != 0) {
      if (std::chrono::steady_clock::now() > deadline || dead()) {
        onsetFrames_.store(0, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a cycle in flight ends
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return recording_;
  }
  double sampleRate() const {
    const std::lock_guard lock(midi::JackLock());
    return client() ? jack_get_sample_rate(client()) : 0;
  }

  // Waits until a cycle has run after listen() and `holds` is true, or the time is up.
  template <typename Condition>
  bool waitUntil(Condition holds, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (!restart_.load(std::memory_order_acquire) && holds()) return true;
      if (std::chrono::steady_clock::now() > deadline || dead()) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

 private:
  static int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackAudioRecorder*>(arg);
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    float loudest = 0;
    for (jack_port_t* port : self->ports_) {
      const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
      for (jack_nframes_t i = 0; i < frames; ++i)
        loudest = std::fmax(loudest, std::fabs(samples[i]));
    }
    if (const std::size_t wanted = self->toRecord_.load(std::memory_order_acquire)) {
      const auto* left = static_cast<const float*>(jack_port_get_buffer(self->ports_[0], frames));
      const auto* right = static_cast<const float*>(jack_port_get_buffer(self->ports_[1], frames));
      const std::size_t n = wanted < frames ? wanted : frames;
      for (std::size_t i = 0; i < n; ++i)
        self->recording_[self->recordedAt_ + i] = 0.5f * (left[i] + right[i]);
      self->recordedAt_ += n;
      self->toRecord_.store(wanted - n, std::memory_order_release);
    }
    if (const std::size_t wanted = self->onsetFrames_.load(std::memory_order_acquire)) {
      const auto* left = static_cast<const float*>(jack_port_get_buffer(self->ports_[0], frames));
      const auto* right = static_cast<const float*>(jack_port_get_buffer(self->ports_[1], frames));
      std::size_t toKeep = wanted;
      for (jack_nframes_t i = 0; i < frames && toKeep != 0; ++i) {
        if (!self->onsetHeard_) {
          if (std::fabs(left[i]) <= self->onsetThreshold_ &&
              std::fabs(right[i]) <= self->onsetThreshold_)
            continue;
          self->onsetHeard_ = true;
        }
        if (self->onsetSkip_ != 0) {
          --self->onsetSkip_;
          continue;
        }
        self->recording_[self->recordedAt_++] = 0.5f * (left[i] + right[i]);
        --toKeep;
      }
      // Unless the waiting side gave up meanwhile.
      std::size_t expected = wanted;
      self->onsetFrames_.compare_exchange_strong(expected, toKeep, std::memory_order_acq_rel);
    }
    float peak = self->peak_.load(std::memory_order_relaxed);
    if (self->restart_.load(std::memory_order_acquire)) {
      peak = 0;
      self->restart_.store(false, std::memory_order_release);
    }
    self->peak_.store(std::fmax(peak, loudest), std::memory_order_release);
    if (loudest > self->threshold_.load(std::memory_order_relaxed) &&
        self->firstLoudNs_.load(std::memory_order_relaxed) == 0)
      self->firstLoudNs_.store(now, std::memory_order_release);
    self->cycles_.fetch_add(1, std::memory_order_release);
    return 0;
  }

  bool dead() const { return !jack_ || jack_->dead(); }

  std::unique_ptr<midi::JackClient> jack_;
  // The client for the process callback, which runs on while jack_ is being reset.
  jack_client_t* client_ = nullptr;
  jack_port_t* ports_[2] = {};
  bool ok_ = false;
  std::atomic<bool> restart_{false};
  std::atomic<float> peak_{0};
  std::atomic<float> threshold_{1e30f};
  std::atomic<std::int64_t> firstLoudNs_{0};
  std::atomic<std::uint32_t> cycles_{0};
  std::atomic<int> xruns_{0};
  // Written by the process thread only while toRecord_ or onsetFrames_ is not 0.
  std::vector<float> recording_;
  std::size_t recordedAt_ = 0;
  std::atomic<std::size_t> toRecord_{0};
  // recordFromOnset's: the frames still to keep, and (the process thread's while that is not
  // 0) the threshold, the frames still to skip and whether the onset was heard.
  std::atomic<std::size_t> onsetFrames_{0};
  float onsetThreshold_ = 0;
  std::size_t onsetSkip_ = 0;
  bool onsetHeard_ = false;
};

}  // namespace korvane::test
