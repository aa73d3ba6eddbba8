// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TemplateOutput.h"

#include <thread>

#include "engine/StatusView.h"

namespace korvane {

MMResult OfferShortMsg(MultimediaServices& services, MidiOutHandle out, std::uint32_t message) {
  MMResult result = services.midiOutShortMsg(out, message);
  if (result == MMSYSERR_NOERROR) TellRing(message);  // the MIDI monitor's, if one listens
  if (result != MIDIERR_NOTREADY) return result;
  const auto deadline = std::chrono::steady_clock::now() + kRefusalBound;
  // The bound is for a busy output, not for our own thread being stalled by the system:
  // a few more offers are always made, however long the wait between them was.
  for (int offers = 1;; ++offers) {
    std::this_thread::yield();  // lets the output's own thread drain its buffer
    result = services.midiOutShortMsg(out, message);
    if (result == MMSYSERR_NOERROR) TellRing(message);
    if (result != MIDIERR_NOTREADY) return result;
    if (offers >= kMinRefusedOffers && std::chrono::steady_clock::now() >= deadline) return result;
  }
}

std::uint32_t TemplateMessage(const ControlSlot& slot, int position, int& length) {
  const auto& bytes = slot.Template.Bytes;
  // A data byte past the template's last position reads as 0.
  auto at = [&bytes](int i) -> std::uint32_t { return i < kTemplateBytes ? bytes[i] : 0u; };
  const std::uint8_t stored = bytes[position];
  std::uint32_t message = static_cast<std::uint8_t>(stored | PlayingChannel(slot));
  message |= at(position + 1) << 8;
  // Only program change and channel pressure, stored with channel 0, carry one data byte.
  if (stored == 0xC0 || stored == 0xD0) {
    length = 2;
  } else {
    message |= at(position + 2) << 16;
    length = 3;
  }
  return message;
}

bool SendTemplate(MultimediaServices& services, MidiOutHandle out, const ControlSlot& slot) {
  const int count =
      slot.Template.ByteCount < kTemplateBytes ? slot.Template.ByteCount : kTemplateBytes;
  bool allSent = true;
  for (int i = 0; i < count;) {
    int length = 0;
    const MMResult result = OfferShortMsg(services, out, TemplateMessage(slot, i, length));
    if (result == MIDIERR_NOTREADY) return false;
    allSent = allSent && result == MMSYSERR_NOERROR;
    i += length;
  }
  return allSent;
}

}  // namespace korvane
