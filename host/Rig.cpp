// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/Rig.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <system_error>
#include <utility>

#include "host/OutputList.h"
#include "host/StopSignals.h"

namespace korvane {

namespace {

// How often the rig looks for its pad: an unplug is said, and a pad plugged in its place
// plays, within a tenth of a second.
constexpr int kLookMs = 100;

std::string ErrorText(MultimediaServices& services, MMResult code) {
  char text[255] = {};
  if (services.midiOutGetErrorText(code, text, sizeof text) == MMSYSERR_NOERROR) return text;
  return "error " + std::to_string(code);
}

}  // namespace

Rig::Rig(MultimediaServices& services, Records& records, std::filesystem::path settingsFile,
         RigOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      host_(services, records, std::move(settingsFile), *this, *this) {
  connect(&lookTimer_, &QTimer::timeout, this, &Rig::look);
}

Rig::~Rig() {
  stop();
}

int Rig::begin(std::string& error) {
  const std::filesystem::path& file = host_.settingsFile();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no such settings file: " + file.string();
    return kRigUsageError;
  }
  const EngineHost::Loaded loaded = host_.load();
  if (host_.unreadable()) {
    error = "cannot read the settings file " + file.string() + ": " + loaded.unreadable;
    return kRigFailure;
  }
  if (!options_.set.empty()) {
    const int set = FindSet(host_.sets().sets(), options_.set);
    if (set < 0) {
      error = NoSuchSetText(options_.set, host_.sets().sets());
      return kRigUsageError;
    }
    host_.useSet(set);
  }

  MultimediaServices& services = host_.services();
  std::optional<OutputChoice> output = loaded.output;
  if (!options_.output.empty()) {
    output = OutputOfEntry(services, options_.output);
    if (!output) {
      error = "no such output: " + options_.output + " (korvane --list-outputs lists them)";
      return kRigUsageError;
    }
  }
  if (!output || !output->kind) {
    error =
        "no output: name one with --output (korvane --list-outputs lists them), or choose "
        "one in the window";
    return kRigUsageError;
  }
  // Opened at once; a port that is not there yet is connected when it appears.
  if (const MMResult code = host_.openOutput(*output)) {
    error = "cannot open the output " + output->name + ": " + ErrorText(services, code);
    return kRigFailure;
  }
  outputName_ = output->name;
  if (host_.outputState() != MidiOutState::Connected)
    std::fprintf(stderr, "korvane: waiting for %s\n", output->name.c_str());
  // The stop rules and the chosen definitions, as a stopped window leaves them.
  host_.applyPlayRules();
  playing_ = options_.start;
  if (playing_)
    startCapture();
  else
    std::fprintf(stderr,
                 "korvane: holding %s open without playing (korvane --no-window --start "
                 "plays)\n",
                 outputName_.c_str());
  lookTimer_.start(kLookMs);
  return 0;
}

void Rig::startCapture() {
  if (stopped_ || host_.capturing()) return;
  if (!host_.startPlaying()) {
    if (!told_) {
      const JoystickChoice& pad = host_.joystick();
      if (pad.chosen())
        std::fprintf(stderr, "korvane: waiting for %s or another joystick\n", pad.name.c_str());
      else
        std::fprintf(stderr, "korvane: waiting for a joystick\n");
      told_ = true;
    }
    return;
  }
  told_ = false;
  padGone_ = false;
  sayPlaying();
}

void Rig::sayPlaying() {
  const JoystickChoice& pad = host_.playingPad();
  backTold_ = false;
  if (!pad.chosen())
    std::fprintf(stderr, "korvane: playing joystick %u\n", host_.capturedJoy() + 1);
  else if (PlaysInPlaceOfChoice(host_))
    std::fprintf(stderr, "korvane: playing %s (remembered %s is not plugged in)\n",
                 pad.name.c_str(), host_.joystick().name.c_str());
  else
    std::fprintf(stderr, "korvane: playing %s\n", pad.name.c_str());
}

void Rig::sayGone(const JoystickChoice& pad) {
  std::fprintf(stderr, "korvane: %s unplugged; %s stays open, waiting for the pad\n",
               pad.name.c_str(), outputName_.c_str());
}

void Rig::look() {
  if (stopped_) return;
  if (playing_ && !host_.capturing()) startCapture();
  if (!host_.capturing()) return;
  const JoystickChoice pad = host_.playingPad();
  if (!pad.chosen()) return;
  // The capture follows its pad through an unplug, or moves to another device plugged in
  // meanwhile: the unplug said once as it goes, then what plays.
  const bool gone = FindJoystick(pad, host_.services()) < 0;
  if (gone && FollowPresentPad(host_)) {
    if (!padGone_) sayGone(pad);
    padGone_ = false;
    if (host_.capturing()) sayPlaying();
    return;
  }
  // The remembered pad back while another plays in its place: the one that plays stays
  // until it is unplugged, so nothing changes under the player's hands; said once.
  if (!gone && !backTold_ && PlaysInPlaceOfChoice(host_) &&
      FindJoystick(host_.joystick(), host_.services()) >= 0) {
    backTold_ = true;
    std::fprintf(stderr, "korvane: %s is plugged in; %s plays on until it is unplugged\n",
                 host_.joystick().name.c_str(), pad.name.c_str());
  }
  if (gone == padGone_) return;
  padGone_ = gone;
  if (gone)
    sayGone(pad);
  else
    std::fprintf(stderr, "korvane: playing %s again\n", pad.name.c_str());
}

void Rig::outputStateChanged(MidiOutState, MidiOutState now) {
  if (stopped_) return;
  std::fprintf(stderr, "korvane: output %s %s\n", outputName_.c_str(),
               now == MidiOutState::Connected ? "connected" : "lost - reconnecting");
}

void Rig::stop() {
  if (stopped_) return;
  stopped_ = true;
  lookTimer_.stop();
  host_.stopFollowing();
  host_.stopCapture();
  host_.closeOutput();
}

void Rig::joyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) {
  host_.dispatch(message, wParam, lParam);
}

void Rig::setSwitched(const LoadedSettings&) {
  // A switch from the pad, once the rig plays; --set is the start's own.
  if (playing_) std::fprintf(stderr, "korvane: set %s\n", host_.sets().activeName().c_str());
}

void Rig::outputError(MMResult code, const char* caption) {
  std::fprintf(stderr, "korvane: %s: %s\n", caption, ErrorText(host_.services(), code).c_str());
}

int RunRig(MultimediaServices& services, const std::filesystem::path& settingsFile,
           const RigOptions& options) {
  Records records;
  Rig rig(services, records, settingsFile, options);
  const StopSignals stopSignals([&rig] {
    rig.stop();
    QCoreApplication::quit();
  });
  std::string error;
  if (const int status = rig.begin(error)) {
    std::fprintf(stderr, "korvane: %s\n", error.c_str());
    return status;
  }
  return QCoreApplication::exec();
}

}  // namespace korvane
