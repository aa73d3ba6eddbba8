// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/OutputKeeper.h"

#include <algorithm>
#include <chrono>

#include "midi/AlsaMidiInput.h"
#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"
#include "system/DeviceList.h"

namespace korvane {

namespace {

using namespace midi;

// How often the thread reads the ALSA ports (it looks at JACK every tick).
constexpr std::chrono::milliseconds kAlsaPeriod{1000};

constexpr std::string_view kVirtualName = "Korvane:midi_out";

std::string NameOf(MidiOutKind kind, const std::string& address) {
  return kind == MidiOutKind::Alsa ? WithoutAlsaNumbers(address) : address;
}

}  // namespace

OutputKeeper::OutputKeeper(SynthOpener openSynth, InputKeeper* inputs)
    : openSynth_(std::move(openSynth)), inputs_(inputs) {}

OutputKeeper::~OutputKeeper() {
  rounds_.stop();
}

void OutputKeeper::wake() {
  rounds_.wake();
}

void OutputKeeper::start() {
  rounds_.start([this] { round(); });
}

void OutputKeeper::round() {
  const auto now = std::chrono::steady_clock::now();
  const bool alsa = now - lastAlsa_ >= kAlsaPeriod;  // the first round reads it too
  if (alsa) lastAlsa_ = now;
  refresh(alsa);
}

bool OutputKeeper::merge(MidiOutKind kind, const std::vector<std::string>& addresses) {
  return MergeAddresses(devices_, kind, addresses,
                        [kind](const std::string& address) { return NameOf(kind, address); });
}

bool OutputKeeper::refresh(bool alsa) {
  // Our clients of a server that went are closed first thing: libjack would free them
  // under us at the next opening of a client anywhere in the process.
  JackClient::closeDead();
  bool changed = jack_.poll();
  bool alsaPresent = false;
  std::vector<std::string> alsaPorts;
  if (alsa) alsaPorts = AlsaMidiDestinations(alsaPresent);
  std::vector<std::shared_ptr<KeptOutput>> outputs;
  {
    const std::lock_guard guard(lock_);
    unsigned systems = systems_ & MIDI_SYSTEM_ALSA;
    if (alsa) {
      changed = merge(MidiOutKind::Alsa, alsaPorts) || changed;
      systems = alsaPresent ? MIDI_SYSTEM_ALSA : 0;
    }
    changed = merge(MidiOutKind::Jack, jack_.destinations()) || changed;
    if (jack_.serverRunning()) systems |= MIDI_SYSTEM_JACK;
    changed = changed || systems != systems_;
    systems_ = systems;
    // Our own port exists wherever one of the systems does.
    const std::vector<std::string> ours =
        systems ? std::vector<std::string>{std::string(kVirtualName)} : std::vector<std::string>{};
    changed = merge(MidiOutKind::Virtual, ours) || changed;
    // The built-in synth needs no MIDI system: always there.
    changed = merge(MidiOutKind::Synth, {std::string(kSynthEntry)}) || changed;
    // Under the lock, with the list: whoever sees the changed list sees its new version.
    if (changed) version_.fetch_add(1, std::memory_order_acq_rel);
    outputs = outputs_;
  }
  bool statesChanged = false;
  for (const auto& output : outputs) {
    if (rounds_.stopping()) break;
    const MidiOutState before = output->state();
    keep(*output);
    statesChanged = statesChanged || output->state() != before;
  }
  if (statesChanged) version_.fetch_add(1, std::memory_order_acq_rel);
  bool inputsChanged = false;
  if (inputs_) {
    bool sequencer = false;
    std::vector<std::string> sources;
    if (alsa) sources = AlsaMidiSources(sequencer);
    inputsChanged = inputs_->refresh(jack_, alsa, sources, sequencer);
  }
  return changed || statesChanged || inputsChanged;
}

bool OutputKeeper::present(const KeptOutput& output, std::string* address) {
  const std::lock_guard guard(lock_);
  for (const Device& d : devices_) {
    if (d.kind == output.kind && d.name == output.name) {
      if (address) *address = d.address;
      return d.present;
    }
  }
  return false;
}

void OutputKeeper::keep(KeptOutput& output) {
  std::unique_ptr<MidiPort> unused;  // opened for an output closed meanwhile: closed unlocked
  std::unique_lock work(output.work);
  if (output.closed) return;
  switch (output.kind) {
    case MidiOutKind::Jack:
      keepJack(output, work, unused);
      break;
    case MidiOutKind::Alsa:
      keepAlsa(output);
      break;
    case MidiOutKind::Virtual:
      keepOwnPort(output);
      break;
    case MidiOutKind::Synth:
      keepSynth(output, work, unused);
      break;
    case MidiOutKind::WinMm:
      break;  // Windows' own: never listed here
  }
}

template <class Port, class Open>
std::unique_ptr<Port> OutputKeeper::openUnlocked(KeptOutput& output,
                                                 std::unique_lock<std::mutex>& work, Open open,
                                                 std::unique_ptr<MidiPort>& unused) {
  if (rounds_.stopping()) return nullptr;
  // A soundfont loads for a second or more, a JACK connection settles for cycles: the close
  // and the reset do not wait for them. Only this thread sets the ports while it is unlocked.
  work.unlock();
  std::unique_ptr<Port> port = open();
  work.lock();
  if (port && output.closed) {
    unused = std::move(port);
    return nullptr;
  }
  return port;
}

void OutputKeeper::keepJack(KeptOutput& output, std::unique_lock<std::mutex>& work,
                            std::unique_ptr<MidiPort>& unused) {
  std::unique_ptr<JackMidiOutput> old;  // closed after the send lock is let go
  if (output.jack() && output.jack()->dead()) {
    output.setState(MidiOutState::Lost);
    old = output.setJack(nullptr);
    MidiLog("lost: %s (JACK server gone)", output.name.c_str());
  }
  const bool there = present(output, nullptr) && jack_.serverRunning();
  if (output.jack()) {
    if (output.jack()->connectedTo(output.name)) {
      output.setState(MidiOutState::Connected);
    } else if (there && output.jack()->connect(output.name) == MMSYSERR_NOERROR) {
      MidiLog("connected again: %s", output.name.c_str());
      output.setState(MidiOutState::Connected);
    } else {
      if (!output.lost()) MidiLog("lost: %s (port gone)", output.name.c_str());
      output.setState(MidiOutState::Lost);
    }
  } else if (there) {
    midi::OpenResult result;  // a reopen that fails is tried again at the next look
    if (auto port = openUnlocked<JackMidiOutput>(
            output, work, [&] { return JackMidiOutput::open(output.name, result); }, unused)) {
      MidiLog("opened again: %s", output.name.c_str());
      output.setJack(std::move(port));
      output.setState(MidiOutState::Connected);
    }
  }
}

void OutputKeeper::keepSynth(KeptOutput& output, std::unique_lock<std::mutex>& work,
                             std::unique_ptr<MidiPort>& unused) {
  // It needs no MIDI system, but its sound may go with a JACK server: then it is lost, and
  // opened again, by the desktop's rule, as soon as a JACK server is back.
  std::unique_ptr<MidiPort> old;  // closed after the send lock is let go
  if (output.synth() && output.synth()->gone()) {
    output.setState(MidiOutState::Lost);
    old = output.setSynth(nullptr);
    MidiLog("lost: %s (JACK server gone)", output.name.c_str());
  }
  if (!output.synth() && jack_.serverRunning()) {
    midi::OpenResult result;  // a reopen that fails is tried again at the next look
    if (auto port = openUnlocked<MidiPort>(
            output, work, [&] { return openSynth_(result); }, unused)) {
      MidiLog("opened again: %s", output.name.c_str());
      output.setSynth(std::move(port));
      output.setState(MidiOutState::Connected);
    }
  }
}

void OutputKeeper::keepAlsa(KeptOutput& output) {
  std::unique_ptr<AlsaMidiOutput> old;  // closed after the send lock is let go
  std::string address;
  const bool there = present(output, &address);
  if (output.alsa() && (!there || address != output.alsaAddress() || !output.alsaConnected())) {
    // The port went, came back as another client, or its program ended and a new one
    // took its number: that connection is dead.
    output.setState(MidiOutState::Lost);
    old = output.setAlsa(nullptr, {});
    MidiLog("lost: %s", output.name.c_str());
  }
  if (!output.alsa() && there) {
    midi::OpenResult result;  // a reopen that fails is tried again at the next look
    if (auto port = AlsaMidiOutput::open(address, result)) {
      MidiLog("opened again: %s", output.name.c_str());
      output.setAlsa(std::move(port), address);
      output.setState(MidiOutState::Connected);
    }
  }
}

void OutputKeeper::keepOwnPort(KeptOutput& output) {
  std::unique_ptr<JackMidiOutput> old;  // closed after the send lock is let go
  if (output.jack() && output.jack()->dead()) old = output.setJack(nullptr);
  if (!output.jack() && jack_.serverRunning()) {
    midi::OpenResult result;  // a reopen that fails is tried again at the next look
    if (auto port = JackMidiOutput::open({}, result)) output.setJack(std::move(port));
  }
  output.setState(output.jack() || output.alsa() ? MidiOutState::Connected : MidiOutState::Lost);
}

std::vector<OutputKeeper::Device> OutputKeeper::devices() {
  start();
  const std::lock_guard guard(lock_);
  return devices_;
}

bool OutputKeeper::device(unsigned id, Device& device) {
  start();
  const std::lock_guard guard(lock_);
  if (id >= devices_.size()) return false;
  device = devices_[id];
  return true;
}

unsigned OutputKeeper::systems() {
  start();
  const std::lock_guard guard(lock_);
  return systems_;
}

unsigned OutputKeeper::find(MidiOutKind kind, std::string_view name) {
  start();
  const std::lock_guard guard(lock_);
  for (std::size_t id = 0; id < devices_.size(); ++id)
    if (devices_[id].kind == kind && devices_[id].name == name) return static_cast<unsigned>(id);
  // Only ports of the systems can be waited for; our own outputs have their one name.
  if (name.empty() || kind == MidiOutKind::Synth || kind == MidiOutKind::Virtual)
    return kNoMidiDevice;
  devices_.push_back({kind, std::string(name), std::string(name), false});
  version_.fetch_add(1, std::memory_order_acq_rel);
  return static_cast<unsigned>(devices_.size() - 1);
}

std::shared_ptr<KeptOutput> OutputKeeper::open(unsigned id, midi::OpenResult& result) {
  Device d;
  if (!device(id, d)) {
    result = {MMSYSERR_BADDEVICEID};
    return nullptr;
  }
  auto output = std::make_shared<KeptOutput>(d.kind, d.name);
  result = {};
  switch (d.kind) {
    case MidiOutKind::Virtual: {
      midi::OpenResult jackResult, alsaResult;
      output->setJack(JackMidiOutput::open({}, jackResult));
      output->setAlsa(AlsaMidiOutput::open({}, alsaResult), {});
      if (!output->jack() && !output->alsa()) {
        result = jackResult;
        return nullptr;
      }
      break;
    }
    case MidiOutKind::Jack:
    case MidiOutKind::Alsa:
      if (d.kind == MidiOutKind::Jack) {
        output->setJack(JackMidiOutput::open(d.address, result));
      } else {
        output->setAlsa(AlsaMidiOutput::open(d.address, result), d.address);
      }
      if (!output->jack() && !output->alsa()) {
        // A port the list knows is not there (a remembered output, or one that went
        // while the list was open) is kept and opened as soon as it appears. A port that
        // is there but would not open is a failure the user hears of.
        const bool waitable = result.code == KVERR_NODESTINATION ||
                              result.code == KVERR_JACK_NOSERVER || result.code == KVERR_ALSA_NOSEQ;
        if (d.present || !waitable) return nullptr;
        output->setState(MidiOutState::Lost);
        result = {};
      }
      break;
    case MidiOutKind::Synth:
      output->setSynth(openSynth_(result));
      if (!output->synth()) return nullptr;
      break;
    case MidiOutKind::WinMm:  // Windows' own: never listed here
      result = {MMSYSERR_BADDEVICEID};
      return nullptr;
  }
  {
    const std::lock_guard guard(lock_);
    outputs_.push_back(output);
  }
  version_.fetch_add(1, std::memory_order_acq_rel);
  wake();
  return output;
}

void OutputKeeper::close(const std::shared_ptr<KeptOutput>& output) {
  {
    const std::lock_guard guard(lock_);
    outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
  }
  std::unique_ptr<JackMidiOutput> jack;
  std::unique_ptr<AlsaMidiOutput> alsa;
  std::unique_ptr<MidiPort> synth;
  {
    const std::lock_guard work(output->work);
    output->closed = true;
    jack = output->setJack(nullptr);
    alsa = output->setAlsa(nullptr, {});
    synth = output->setSynth(nullptr);
  }
  // The ports' own destructors close them in a safe order, here, outside every lock.
}

}  // namespace korvane
