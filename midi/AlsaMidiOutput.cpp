// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/AlsaMidiOutput.h"

#include <RtMidi.h>
#include <unistd.h>

#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"
#include "midi/OutputErrors.h"

namespace korvane::midi {

namespace {

void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

// An RtMidi output on the ALSA sequencer, its error callback installed at once so that
// nothing is printed and later calls report through it instead of throwing.
std::unique_ptr<RtMidiOut> OpenSequencer(RtMidiErrorCallback callback, void* data) {
  // Without the sequencer's device RtMidi would print its failure before throwing it.
  if (::access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
  auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
  if (out->getCurrentApi() != RtMidi::LINUX_ALSA) return nullptr;
  out->setErrorCallback(callback, data);
  return out;
}

}  // namespace

std::vector<std::string> AlsaMidiDestinations(bool& present) {
  std::vector<std::string> names;
  present = false;
  try {
    const auto out = OpenSequencer(IgnoreError, nullptr);
    if (!out) return names;  // no sequencer: no devices
    present = true;
    const unsigned count = out->getPortCount();
    for (unsigned i = 0; i < count; ++i)
      names.push_back(out->getPortName(i));  // "" when unreadable
  } catch (...) {
    // No sequencer (RtMidi throws when /dev/snd/seq cannot be opened): no devices.
  }
  return names;
}

AlsaMidiOutput::AlsaMidiOutput() = default;
AlsaMidiOutput::~AlsaMidiOutput() = default;

void AlsaMidiOutput::onError(int type, const std::string& text, void* self) {
  if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
  auto* out = static_cast<AlsaMidiOutput*>(self);
  out->failed_ = true;
  // Kept for the error text of an open; a failing send only reports its code.
  if (!out->opened_) out->error_ = RtMidiResult(type, text);
}

std::unique_ptr<AlsaMidiOutput> AlsaMidiOutput::open(const std::string& destination,
                                                     MMResult& result) {
  result = KVERR_ALSA_NOSEQ;
  try {
    std::unique_ptr<AlsaMidiOutput> self(new AlsaMidiOutput);
    self->out_ = OpenSequencer([](RtMidiError::Type type, const std::string& text,
                                  void* data) { onError(type, text, data); },
                               self.get());
    if (!self->out_) return nullptr;
    if (destination.empty()) {
      self->out_->openVirtualPort(kPortName);
    } else {
      // Port numbers shift as clients come and go: find the port by its name alone.
      const std::string wanted = WithoutAlsaNumbers(destination);
      const unsigned count = self->out_->getPortCount();
      unsigned index = count;
      for (unsigned i = 0; i < count && index == count; ++i)
        if (WithoutAlsaNumbers(self->out_->getPortName(i)) == wanted) index = i;
      if (index == count) {
        result = KVERR_NODESTINATION;
        return nullptr;
      }
      self->out_->openPort(index, kPortName);
    }
    // RtMidi counts only a connection as an open port, not a virtual port.
    if (self->failed_ || (!destination.empty() && !self->out_->isPortOpen())) {
      result = self->failed_ ? self->error_ : KVERR_ALSA_DRIVER;
      return nullptr;
    }
    self->opened_ = true;
    MidiLog("ALSA output open: %s", destination.empty() ? "virtual port" : destination.c_str());
    result = MMSYSERR_NOERROR;
    return self;
  } catch (const std::bad_alloc&) {
    result = MMSYSERR_NOMEM;
  } catch (const RtMidiError& error) {
    result = RtMidiResult(error.getType(), error.getMessage());
  } catch (...) {
    result = KVERR_ALSA_OTHER;
  }
  return nullptr;
}

MMResult AlsaMidiOutput::send(const MidiBytes& message) noexcept {
  try {
    failed_ = false;
    out_->sendMessage(message.data, message.size);
    return failed_ ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
  } catch (...) {
    return MMSYSERR_ERROR;
  }
}

}  // namespace korvane::midi
