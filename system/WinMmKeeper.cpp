// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/WinMmKeeper.h"

#include <algorithm>
#include <chrono>

#include "midi/MidiLog.h"

namespace korvane {

// ---- One open output --------------------------------------------------------------------

MMResult WinMmKept::send(std::uint32_t word) noexcept {
  const std::unique_lock guard(sendLock_, std::try_to_lock);
  if (!guard.owns_lock()) return MIDIERR_NOTREADY;  // a swap takes microseconds
  midi::MidiBytes bytes;
  if (const MMResult cut = running_.cut(word, bytes); cut != MMSYSERR_NOERROR) return cut;
  if (lost() || !port_) return MIDIERR_NODEVICE;
  const MMResult result = port_->send(bytes);
  if (result == MIDIERR_NODEVICE) {
    // Shown at once, before the keeper's next round takes the device away.
    state_.store(MidiOutState::Lost, std::memory_order_release);
    return result;
  }
  if (result == MMSYSERR_NOERROR) running_.sent(bytes);
  return result;
}

MMResult WinMmKept::reset() noexcept {
  const std::lock_guard guard(sendLock_);
  running_.clear();  // the output starts afresh: a data byte needs a status again
  if (lost() || !port_) return MMSYSERR_NOERROR;  // nothing sounds through a lost output
  const MMResult result = port_->reset();
  if (result == MIDIERR_NODEVICE) {
    state_.store(MidiOutState::Lost, std::memory_order_release);
    return MMSYSERR_NOERROR;
  }
  return result;
}

bool WinMmKept::connected() {
  const std::lock_guard guard(sendLock_);
  return port_ != nullptr;
}

std::unique_ptr<midi::WinMmOutput> WinMmKept::setPort(std::unique_ptr<midi::WinMmOutput> port) {
  const std::lock_guard guard(sendLock_);
  std::swap(port_, port);
  running_.clear();  // a new device has heard no status yet
  return port;
}

// ---- The keeper -------------------------------------------------------------------------

std::vector<std::string> WinMmKeeper::KeptNames(const std::vector<std::string>& apiNames) {
  std::vector<std::string> kept;
  kept.reserve(apiNames.size());
  for (std::size_t i = 0; i < apiNames.size(); ++i) {
    if (apiNames[i].empty()) {  // its capabilities could not be read: not there now
      kept.emplace_back();
      continue;
    }
    const auto same =
        std::count(apiNames.begin(), apiNames.begin() + static_cast<long>(i), apiNames[i]);
    kept.push_back(same == 0 ? apiNames[i] : apiNames[i] + " (" + std::to_string(same + 1) + ")");
  }
  return kept;
}

int WinMmKeeper::ApiNumber(const std::vector<std::string>& apiNames, std::string_view name) {
  if (name.empty()) return -1;
  const std::vector<std::string> kept = KeptNames(apiNames);
  const auto it = std::find(kept.begin(), kept.end(), name);
  return it == kept.end() ? -1 : static_cast<int>(it - kept.begin());
}

WinMmKeeper::~WinMmKeeper() {
  rounds_.stop();
}

void WinMmKeeper::start() {
  rounds_.start([this] { refresh(); });
}

void WinMmKeeper::refresh() {
  const std::vector<std::string> apiNames = midi::WinMmOutputNames();
  const std::vector<std::string> kept = KeptNames(apiNames);
  bool changed = false;
  std::vector<std::shared_ptr<WinMmKept>> outputs;
  {
    const std::lock_guard guard(lock_);
    for (Device& d : devices_) {
      const bool present = std::find(kept.begin(), kept.end(), d.name) != kept.end();
      if (present != d.present) {
        d.present = present;
        changed = true;
        midi::MidiLog("winmm device %s: %s", d.name.c_str(), present ? "back" : "gone");
      }
    }
    for (const std::string& name : kept) {
      if (name.empty()) continue;
      if (std::none_of(devices_.begin(), devices_.end(),
                       [&](const Device& d) { return d.name == name; })) {
        devices_.push_back({name, true});
        changed = true;
      }
    }
    outputs = outputs_;
  }
  if (changed) version_.fetch_add(1, std::memory_order_acq_rel);
  for (const auto& output : outputs) keep(*output, apiNames);
}

void WinMmKeeper::keep(WinMmKept& output, const std::vector<std::string>& apiNames) {
  std::unique_ptr<midi::WinMmOutput> old;
  {
    const std::lock_guard guard(output.work);
    if (output.closed) return;
    const int number = ApiNumber(apiNames, output.name);
    if (!output.lost()) {
      if (number >= 0) return;
      // The device went between two messages: none was refused to say so.
      old = output.setPort(nullptr);
      output.setState(MidiOutState::Lost);
    } else if (number < 0) {
      if (output.connected()) old = output.setPort(nullptr);
      return;
    } else {
      MMResult result = MMSYSERR_NOERROR;
      auto port = midi::WinMmOutput::open(static_cast<unsigned>(number), result);
      if (!port) return;  // the next round tries again
      old = output.setPort(std::move(port));
      output.setState(MidiOutState::Connected);
      midi::MidiLog("winmm output %s opened again", output.name.c_str());
    }
  }
  version_.fetch_add(1, std::memory_order_acq_rel);
  // `old` is closed here, outside the locks: a gone device's driver may take its time.
}

std::vector<WinMmKeeper::Device> WinMmKeeper::devices() {
  start();
  const std::lock_guard guard(lock_);
  return devices_;
}

bool WinMmKeeper::device(unsigned id, Device& device) {
  start();
  const std::lock_guard guard(lock_);
  if (id >= devices_.size()) return false;
  device = devices_[id];
  return true;
}

unsigned WinMmKeeper::find(std::string_view name) {
  start();
  if (name.empty()) return kNoMidiDevice;
  const std::lock_guard guard(lock_);
  for (std::size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].name == name) return static_cast<unsigned>(i);
  devices_.push_back({std::string(name), false});
  version_.fetch_add(1, std::memory_order_acq_rel);
  return static_cast<unsigned>(devices_.size() - 1);
}

std::shared_ptr<WinMmKept> WinMmKeeper::open(unsigned id, MMResult& result) {
  Device d;
  if (!device(id, d)) {
    result = MMSYSERR_BADDEVICEID;
    return nullptr;
  }
  auto output = std::make_shared<WinMmKept>(d.name);
  const int number = ApiNumber(midi::WinMmOutputNames(), d.name);
  if (number >= 0) {
    auto port = midi::WinMmOutput::open(static_cast<unsigned>(number), result);
    if (!port) return nullptr;
    output->setPort(std::move(port));
  } else {
    output->setState(MidiOutState::Lost);  // opened as soon as the device appears
  }
  {
    const std::lock_guard guard(lock_);
    outputs_.push_back(output);
  }
  result = MMSYSERR_NOERROR;
  return output;
}

void WinMmKeeper::close(const std::shared_ptr<WinMmKept>& output) {
  std::unique_ptr<midi::WinMmOutput> old;
  {
    const std::lock_guard guard(output->work);
    output->closed = true;
    old = output->setPort(nullptr);
  }
  const std::lock_guard guard(lock_);
  outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
}

}  // namespace korvane
