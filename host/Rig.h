// SPDX-License-Identifier: GPL-3.0-or-later
// The rig: Korvane without any window (korvane --no-window), for a box with a pad and a
// synth and nothing else. It plays from the settings file as the window would (the same
// host, the same engine), on the output named on the command line or the one the file
// remembers, until it is stopped; it saves nothing, since nobody changed anything.
#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <string>

#include "host/EngineHost.h"

namespace korvane {

struct RigOptions {
  std::string output;  // the output's full entry as the list shows it; empty: the file's
  bool start = false;  // play at once (without it the output is only held open)
  std::string set;     // the set to play; empty: what the file's set-up sections hold
};

// Exit statuses of a rig that cannot start: the command line or the files it names are
// wrong (no such settings file, no such output), or something it needs failed.
constexpr int kRigUsageError = 2;
constexpr int kRigFailure = 1;

class Rig : public QObject, private HostOwner, private StatusView {
 public:
  Rig(MultimediaServices& services, Records& records, std::filesystem::path settingsFile,
      RigOptions options, QObject* parent = nullptr);
  ~Rig() override;

  // Reads the settings file and opens the output, waiting for its port when it is not
  // there yet; with `start`, plays from now on: the pad is captured as soon as it is
  // there, and its capture follows it when it is unplugged and plugged in again. Returns
  // 0, or the exit status with `error` saying why it cannot start. When the remembered pad
  // is not plugged in, the first device there plays in its place (PlayingNumber), and
  // another plugged in after an unplug plays on (FollowPresentPad).
  int begin(std::string& error);
  // The one way the rig stops: what the buttons hold ends on the output it sounds on, the
  // capture goes, then the output is reset and closed. A second call does nothing.
  void stop();

  bool capturing() const { return host_.capturing(); }
  MidiOutHandle output() const { return host_.midiOut(); }
  EngineHost& host() { return host_; }

 private:
  // Looked at a few times a second: the pad while it should play and is not captured, and
  // whether the captured pad is still there.
  void look();
  void startCapture();
  // What plays now, on standard error: its name, and the remembered pad's when it plays in
  // that one's place; the captured pad gone.
  void sayPlaying();
  void sayGone(const JoystickChoice& pad);

  // HostOwner: the capture is bound to the rig for the whole run.
  WindowHandle captureHandle() const override { return 1; }
  void joyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) override;
  void outputError(MMResult code, const char* caption) override;
  // Says that the output was lost or is connected again.
  void outputStateChanged(MidiOutState before, MidiOutState now) override;
  // Says which set plays after a switch from the pad.
  void setSwitched(const LoadedSettings& shown) override;
  // StatusView: there is nothing to show.
  void setStatusText(StatusLabel, std::string_view) override {}
  void setPauseDown(Axis, bool) override {}

  RigOptions options_;
  EngineHost host_;
  QTimer lookTimer_;
  bool playing_ = false;    // asked to play: captures the pad whenever it is there
  bool told_ = false;       // the wait for the pad was said once
  bool padGone_ = false;    // the captured pad's unplug was said
  bool backTold_ = false;   // the remembered pad's return, while another plays, was said
  std::string outputName_;  // the output held open, as its messages name it
  bool stopped_ = false;
};

// Runs the rig until SIGTERM, SIGINT or SIGHUP, which stop it the one way (Rig::stop);
// errors go to standard error. Returns the exit status. Needs the application object.
int RunRig(MultimediaServices& services, const std::filesystem::path& settingsFile,
           const RigOptions& options);

}  // namespace korvane
