// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/WinMmInputKeeper.h"

#include <algorithm>
#include <chrono>

#include "midi/MidiLog.h"
#include "midi/WinMmInput.h"
#include "system/WinMmKeeper.h"

namespace korvane {

namespace {

midi::WinMmInput* PortOf(const KeptInput& input) {
  return static_cast<midi::WinMmInput*>(input.port(0));
}

}  // namespace

WinMmInputKeeper::~WinMmInputKeeper() {
  rounds_.stop();
}

void WinMmInputKeeper::start() {
  rounds_.start([this] { refresh(); });
}

void WinMmInputKeeper::refresh() {
  const std::vector<std::string> apiNames = midi::WinMmInputNames();
  const std::vector<std::string> kept = WinMmKeeper::KeptNames(apiNames);
  bool changed = false;
  std::vector<std::shared_ptr<KeptInput>> inputs;
  {
    const std::lock_guard guard(lock_);
    for (Device& d : devices_) {
      const bool present = std::find(kept.begin(), kept.end(), d.name) != kept.end();
      changed = changed || present != d.present;
      d.present = present;
    }
    for (const std::string& name : kept) {
      if (name.empty()) continue;
      if (std::none_of(devices_.begin(), devices_.end(),
                       [&](const Device& d) { return d.name == name; })) {
        devices_.push_back({name, true});
        changed = true;
      }
    }
    inputs = inputs_;
  }
  if (changed) version_.fetch_add(1, std::memory_order_acq_rel);
  for (const auto& input : inputs) keep(*input, apiNames);
}

void WinMmInputKeeper::keep(KeptInput& input, const std::vector<std::string>& apiNames) {
  std::unique_ptr<midi::MidiInputPort> old;
  {
    const std::lock_guard guard(input.work);
    if (input.closed) return;
    const int number = WinMmKeeper::ApiNumber(apiNames, input.name);
    const bool gone = PortOf(input) && PortOf(input)->gone();
    if (PortOf(input) && (number < 0 || gone)) {
      old = input.setPort(0, nullptr);
      input.setState(MidiOutState::Lost);
      midi::MidiLog("winmm input %s lost", input.name.c_str());
    } else if (!PortOf(input) && number >= 0) {
      MMResult result = MMSYSERR_NOERROR;
      auto port = midi::WinMmInput::open(static_cast<unsigned>(number), input, result);
      if (!port) return;  // the next round tries again
      input.setPort(0, std::move(port));
      input.setState(MidiOutState::Connected);
      midi::MidiLog("winmm input %s opened again", input.name.c_str());
    } else {
      return;
    }
  }
  version_.fetch_add(1, std::memory_order_acq_rel);
  input.retire(std::move(old));  // outside the lock: a gone device's driver may take its time
}

std::vector<WinMmInputKeeper::Device> WinMmInputKeeper::devices() {
  start();
  const std::lock_guard guard(lock_);
  return devices_;
}

bool WinMmInputKeeper::device(unsigned id, Device& device) {
  start();
  const std::lock_guard guard(lock_);
  if (id >= devices_.size()) return false;
  device = devices_[id];
  return true;
}

unsigned WinMmInputKeeper::find(std::string_view name) {
  start();
  if (name.empty()) return kNoMidiDevice;
  const std::lock_guard guard(lock_);
  for (std::size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].name == name) return static_cast<unsigned>(i);
  devices_.push_back({std::string(name), false});
  version_.fetch_add(1, std::memory_order_acq_rel);
  return static_cast<unsigned>(devices_.size() - 1);
}

std::shared_ptr<KeptInput> WinMmInputKeeper::open(unsigned id, MidiInTarget& target,
                                                  MMResult& result) {
  Device d;
  if (!device(id, d)) {
    result = MMSYSERR_BADDEVICEID;
    return nullptr;
  }
  auto input = std::make_shared<KeptInput>(MidiInKind::WinMm, d.name, clock_, target);
  if (!input->valid()) {
    result = MMSYSERR_NOMEM;
    return nullptr;
  }
  input->watch();
  const int number = WinMmKeeper::ApiNumber(midi::WinMmInputNames(), d.name);
  if (number >= 0) {
    auto port = midi::WinMmInput::open(static_cast<unsigned>(number), *input, result);
    if (!port) {
      input->unwatch();
      return nullptr;
    }
    input->setPort(0, std::move(port));
  } else {
    input->setState(MidiOutState::Lost);  // opened as soon as the device appears
  }
  {
    const std::lock_guard guard(lock_);
    inputs_.push_back(input);
  }
  result = MMSYSERR_NOERROR;
  return input;
}

void WinMmInputKeeper::close(const std::shared_ptr<KeptInput>& input) {
  std::unique_ptr<midi::MidiInputPort> old;
  {
    const std::lock_guard guard(input->work);
    input->closed = true;
    old = input->setPort(0, nullptr);
  }
  input->retire(std::move(old));
  const std::lock_guard guard(lock_);
  inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
}

}  // namespace korvane
