// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/KeptOutput.h"

namespace korvane {

MMResult KeptOutput::send(std::uint32_t word) noexcept {
  const std::unique_lock guard(sendLock_, std::try_to_lock);
  if (!guard.owns_lock()) return MIDIERR_NOTREADY;  // a swap takes microseconds
  midi::MidiBytes bytes;
  if (const MMResult cut = running_.cut(word, bytes); cut != MMSYSERR_NOERROR) return cut;
  if (lost()) return MIDIERR_NODEVICE;
  // JACK, which can refuse, is asked first, so that a refused message has gone nowhere
  // yet; our virtual port sends on each system that has it open.
  MMResult last = MIDIERR_NODEVICE;
  bool taken = false;
  if (jack_) {
    last = jack_->send(bytes);
    if (last == MIDIERR_NOTREADY) return last;
    taken = last == MMSYSERR_NOERROR;
  }
  if (alsa_) {
    const MMResult result = alsa_->send(bytes);
    if (result == MMSYSERR_NOERROR) {
      taken = true;
    } else {
      last = result;
    }
  }
  // Its server or destination went: shown at once, before the keeper's next round takes
  // the port away. Our virtual port is not lost while one of its systems is there.
  if (!taken && last == MIDIERR_NODEVICE &&
      (kind == MidiOutKind::Jack || kind == MidiOutKind::Alsa))
    state_.store(MidiOutState::Lost, std::memory_order_release);
  if (synth_) {
    last = synth_->send(bytes);
    if (last == MIDIERR_NOTREADY) return last;
    taken = taken || last == MMSYSERR_NOERROR;
    // Its sound went with its JACK server: shown at once, as for a MIDI system.
    if (last == MIDIERR_NODEVICE) state_.store(MidiOutState::Lost, std::memory_order_release);
  }
  if (!taken) return last;
  running_.sent(bytes);
  return MMSYSERR_NOERROR;
}

MMResult KeptOutput::silence() noexcept {
  const std::unique_lock guard(sendLock_, std::try_to_lock);
  if (!guard.owns_lock()) return MIDIERR_NOTREADY;
  return synth_ ? synth_->silence() : MMSYSERR_NOERROR;
}

std::unique_ptr<midi::MidiPort> KeptOutput::setSynth(std::unique_ptr<midi::MidiPort> port) {
  const std::lock_guard guard(sendLock_);
  std::swap(synth_, port);
  return port;
}

void KeptOutput::restart() noexcept {
  const std::lock_guard guard(sendLock_);
  running_.clear();
}

std::unique_ptr<midi::JackMidiOutput> KeptOutput::setJack(
    std::unique_ptr<midi::JackMidiOutput> port) {
  const std::lock_guard guard(sendLock_);
  std::swap(jack_, port);
  return port;
}

bool KeptOutput::alsaConnected() {
  const std::lock_guard guard(sendLock_);
  return alsa_ && alsa_->connected();
}

std::unique_ptr<midi::AlsaMidiOutput> KeptOutput::setAlsa(
    std::unique_ptr<midi::AlsaMidiOutput> port, std::string address) {
  const std::lock_guard guard(sendLock_);
  std::swap(alsa_, port);
  alsaAddress_ = std::move(address);
  return port;
}

}  // namespace korvane
