// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/InputKeeper.h"

#include <algorithm>

#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"
#include "system/DeviceList.h"

namespace korvane {

namespace {

using namespace midi;

constexpr std::string_view kOwnPortName = "Korvane:midi_in";

// The ports' places in a kept input.
constexpr std::size_t kJack = 0, kAlsa = 1;

JackMidiInput* JackOf(const KeptInput& input) {
  return static_cast<JackMidiInput*>(input.port(kJack));
}
AlsaMidiInput* AlsaOf(const KeptInput& input) {
  return static_cast<AlsaMidiInput*>(input.port(kAlsa));
}

std::string NameOf(MidiInKind kind, const std::string& address) {
  return kind == MidiInKind::Alsa ? WithoutAlsaNumbers(address) : address;
}

}  // namespace

bool InputKeeper::merge(MidiInKind kind, const std::vector<std::string>& addresses) {
  return MergeAddresses(devices_, kind, addresses,
                        [kind](const std::string& address) { return NameOf(kind, address); });
}

bool InputKeeper::refresh(const JackWatch& jack, bool alsaRead,
                          const std::vector<std::string>& alsaSources, bool alsaPresent) {
  std::vector<std::shared_ptr<KeptInput>> inputs;
  bool changed = false;
  {
    const std::lock_guard guard(lock_);
    if (alsaRead) {
      changed = merge(MidiInKind::Alsa, alsaSources) || changed;
      alsaPresent_ = alsaPresent;
    }
    changed = merge(MidiInKind::Jack, jack.sources()) || changed;
    // Our own port exists wherever one of the systems does.
    const bool any = alsaPresent_ || jack.serverRunning();
    changed = merge(MidiInKind::Virtual, any ? std::vector<std::string>{std::string(kOwnPortName)}
                                             : std::vector<std::string>{}) ||
              changed;
    if (changed) version_.fetch_add(1, std::memory_order_acq_rel);
    inputs = inputs_;
  }
  bool statesChanged = false;
  for (const auto& input : inputs) {
    const MidiOutState before = input->state();
    keep(*input, jack.serverRunning());
    statesChanged = statesChanged || input->state() != before;
  }
  if (statesChanged) version_.fetch_add(1, std::memory_order_acq_rel);
  return changed || statesChanged;
}

bool InputKeeper::present(const KeptInput& input, std::string* address) {
  const std::lock_guard guard(lock_);
  for (const Device& d : devices_) {
    if (d.kind == input.kind && d.name == input.name) {
      if (address) *address = d.address;
      return d.present;
    }
  }
  return false;
}

void InputKeeper::keep(KeptInput& input, bool jackRunning) {
  const std::lock_guard work(input.work);
  if (input.closed) return;
  switch (input.kind) {
    case MidiInKind::Jack:
      keepJack(input, jackRunning);
      break;
    case MidiInKind::Alsa:
      keepAlsa(input);
      break;
    case MidiInKind::Virtual:
      keepOwnPort(input, jackRunning);
      break;
    case MidiInKind::WinMm:  // not on this system
      break;
  }
}

void InputKeeper::keepJack(KeptInput& input, bool jackRunning) {
  if (JackOf(input) && JackOf(input)->gone()) {
    input.setState(MidiOutState::Lost);
    input.retire(input.setPort(kJack, nullptr));
    MidiLog("input lost: %s (JACK server gone)", input.name.c_str());
  }
  const bool there = present(input, nullptr) && jackRunning;
  if (JackOf(input)) {
    if (JackOf(input)->connectedFrom(input.name)) {
      input.setState(MidiOutState::Connected);
    } else if (there && JackOf(input)->connect(input.name) == MMSYSERR_NOERROR) {
      MidiLog("input connected again: %s", input.name.c_str());
      input.setState(MidiOutState::Connected);
    } else {
      if (!input.lost()) MidiLog("input lost: %s (port gone)", input.name.c_str());
      input.setState(MidiOutState::Lost);
    }
  } else if (there) {
    OpenResult result;  // a reopen that fails is tried again at the next look
    if (auto port = JackMidiInput::open(input.name, input, result)) {
      MidiLog("input opened again: %s", input.name.c_str());
      input.setPort(kJack, std::move(port));
      input.setState(MidiOutState::Connected);
    }
  }
}

void InputKeeper::keepAlsa(KeptInput& input) {
  std::string address;
  const bool there = present(input, &address);
  if (AlsaOf(input) && (!there || address != input.address(kAlsa) || !AlsaOf(input)->connected())) {
    // The port went, came back as another client, or its program ended: that connection
    // is dead.
    input.setState(MidiOutState::Lost);
    input.retire(input.setPort(kAlsa, nullptr));
    MidiLog("input lost: %s", input.name.c_str());
  }
  if (!AlsaOf(input) && there) {
    OpenResult result;
    if (auto port = AlsaMidiInput::open(address, input, result)) {
      MidiLog("input opened again: %s", input.name.c_str());
      input.setPort(kAlsa, std::move(port), address);
      input.setState(MidiOutState::Connected);
    }
  }
}

void InputKeeper::keepOwnPort(KeptInput& input, bool jackRunning) {
  if (JackOf(input) && JackOf(input)->gone()) input.retire(input.setPort(kJack, nullptr));
  if (!JackOf(input) && jackRunning) {
    OpenResult result;
    if (auto port = JackMidiInput::open({}, input, result)) input.setPort(kJack, std::move(port));
  }
  bool alsa = false;
  {
    const std::lock_guard guard(lock_);
    alsa = alsaPresent_;
  }
  if (!AlsaOf(input) && alsa) {
    OpenResult result;
    if (auto port = AlsaMidiInput::open({}, input, result)) input.setPort(kAlsa, std::move(port));
  }
  input.setState(JackOf(input) || AlsaOf(input) ? MidiOutState::Connected : MidiOutState::Lost);
}

std::vector<InputKeeper::Device> InputKeeper::devices() {
  const std::lock_guard guard(lock_);
  return devices_;
}

bool InputKeeper::device(unsigned id, Device& device) {
  const std::lock_guard guard(lock_);
  if (id >= devices_.size()) return false;
  device = devices_[id];
  return true;
}

unsigned InputKeeper::find(MidiInKind kind, std::string_view name) {
  const std::lock_guard guard(lock_);
  for (std::size_t id = 0; id < devices_.size(); ++id)
    if (devices_[id].kind == kind && devices_[id].name == name) return static_cast<unsigned>(id);
  // Only sources of the systems can be waited for; our own port has its one name.
  if (name.empty() || kind == MidiInKind::Virtual) return kNoMidiDevice;
  devices_.push_back({kind, std::string(name), std::string(name), false});
  version_.fetch_add(1, std::memory_order_acq_rel);
  return static_cast<unsigned>(devices_.size() - 1);
}

std::shared_ptr<KeptInput> InputKeeper::open(unsigned id, MidiInTarget& target,
                                             OpenResult& result) {
  Device d;
  if (!device(id, d)) {
    result = {MMSYSERR_BADDEVICEID};
    return nullptr;
  }
  auto input = std::make_shared<KeptInput>(d.kind, d.name, clock_, target);
  if (!input->valid()) {
    result = {MMSYSERR_NOMEM};
    return nullptr;
  }
  input->watch();
  result = {};
  switch (d.kind) {
    case MidiInKind::Virtual: {
      OpenResult jackResult, alsaResult;
      input->setPort(kJack, JackMidiInput::open({}, *input, jackResult));
      input->setPort(kAlsa, AlsaMidiInput::open({}, *input, alsaResult));
      if (!JackOf(*input) && !AlsaOf(*input)) {
        result = jackResult;
        return nullptr;
      }
      break;
    }
    case MidiInKind::WinMm:
      result = {MMSYSERR_NODRIVER};
      return nullptr;
    case MidiInKind::Jack:
    case MidiInKind::Alsa:
      if (d.kind == MidiInKind::Jack) {
        input->setPort(kJack, JackMidiInput::open(d.address, *input, result));
      } else {
        input->setPort(kAlsa, AlsaMidiInput::open(d.address, *input, result), d.address);
      }
      if (!JackOf(*input) && !AlsaOf(*input)) {
        // A source the list knows is not there (a remembered input, or one that went while
        // the list was open) is kept and opened as soon as it appears.
        const bool waitable = result.code == KVERR_NODESTINATION ||
                              result.code == KVERR_JACK_NOSERVER || result.code == KVERR_ALSA_NOSEQ;
        if (d.present || !waitable) return nullptr;
        input->setState(MidiOutState::Lost);
        result = {};
      }
      break;
  }
  {
    const std::lock_guard guard(lock_);
    inputs_.push_back(input);
  }
  version_.fetch_add(1, std::memory_order_acq_rel);
  return input;
}

void InputKeeper::close(const std::shared_ptr<KeptInput>& input) {
  {
    const std::lock_guard guard(lock_);
    inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
  }
  std::unique_ptr<MidiInputPort> ports[KeptInput::kPorts];
  {
    const std::lock_guard work(input->work);
    input->closed = true;
    for (std::size_t slot = 0; slot < KeptInput::kPorts; ++slot)
      ports[slot] = input->setPort(slot, nullptr);
  }
  for (auto& port : ports) input->retire(std::move(port));
}

}  // namespace korvane
