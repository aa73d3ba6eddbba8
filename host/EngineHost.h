// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's host: what drives the engine, whoever shows it. It holds the services, the
// records, the capture's target and the settings file; it reads the settings into the
// records, asks for the capture of the chosen pad, hands the capture's messages to the
// engine's handlers, and ends what the buttons hold before the capture or the output goes.
// The main window is one host's owner, the rig (no window at all) another; both drive the
// same wiring, so the rig plays exactly what the window would.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/ControllerTemplate.h"
#include "engine/DefinitionList.h"
#include "engine/DefinitionReader.h"
#include "engine/StatusView.h"
#include "host/PlayingDevice.h"
#include "host/SetSwitch.h"
#include "services/JoystickChoice.h"
#include "services/MultimediaServices.h"
#include "settings/GamepadSettings.h"
#include "settings/Settings.h"

namespace korvane {

// What the host needs from its owner.
class HostOwner {
 public:
  // The handle the capture is bound to: once it changes, the capture ends.
  virtual WindowHandle captureHandle() const = 0;
  // A message from the capture, to be handled at once (EngineHost::dispatch plays it).
  virtual void joyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) = 0;
  // A reset or close of the output failed: its error code and the failed step.
  virtual void outputError(MMResult code, const char* caption) = 0;
  // The rate-mode axes' clock ticked (and may have sent): for the owner's labels.
  virtual void rateTicked() {}
  // A pad button that switches sets went down, to set `index` (-1: there is none to go
  // to). The host has played nothing for it; the owner switches (EngineHost::useSet).
  virtual void padChoseSet(int /*index*/) {}

 protected:
  ~HostOwner() = default;
};

class EngineHost {
 public:
  // `capturing` and `midiOut` are where the owner keeps the capture's state and the open
  // output's handle (the window's handlers and its tests read them there); the host keeps
  // them up to date.
  EngineHost(MultimediaServices& services, Records& records, std::filesystem::path settingsFile,
             StatusView& view, HostOwner& owner, bool& capturing, MidiOutHandle& midiOut);
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  MultimediaServices& services() { return services_; }
  Records& records() { return records_; }
  const std::filesystem::path& settingsFile() const { return settingsFile_; }
  bool capturing() const { return capturing_; }
  MidiOutHandle midiOut() const { return midiOut_; }

  // ---- Settings ----
  struct Loaded {
    std::vector<ListedDefinition> definitions;  // what the lists hold, with their keys
    std::optional<OutputChoice> output;         // the output chosen last
    JoystickChoice joystick;                    // the pad that plays
    LoadedSettings shown;                       // what the window's controls show
    std::string unreadable;                     // why the file could not be read; empty if read
    GamepadSettings gamepad;                    // the gamepad's keys as read
    DefinitionCounts counts;                    // how many entries the lists hold
  };
  // Reads the file once: the definitions into the template tables and `lists`, then the
  // choices into the records. A file that cannot be read leaves the defaults, and the save
  // then leaves it alone.
  Loaded load(ControllerListSink& lists);
  bool unreadable() const { return unreadable_; }
  // Writes the choices (with `gamepad`'s keys where they changed since the load, and the
  // chosen `output`) in one replacement of the file; nothing for a file the load could not
  // read.
  SaveResult save(const SavedControls& controls, const GamepadSettings& gamepad,
                  const std::optional<OutputChoice>& output) const;

  // ---- Sets ----
  SetSwitch& sets() { return sets_; }
  const SetSwitch& sets() const { return sets_; }
  // What the set-up's readers read, each group's keys: the start's from the file's own
  // sections, a switch's from a set.
  struct SetUpRead {
    LoadedSettings shown;     // what the window's controls show now
    GamepadSettings gamepad;  // the gamepad's set-ups (for a set, with the chosen pad and layout)
  };
  // Switches to set `index` at once: what the buttons hold and the notes that sound end
  // first, as a release would, on the open output; then the set is read through the
  // start's own readers into the records (the templates are copied by applyPlayRules).
  // The chosen pad and the kind of set-up the records hold (a pad's or a numbered
  // joystick's) stay. `counts` tells how many entries the lists hold.
  SetUpRead useSet(int index, const DefinitionCounts& counts);
  // The set-up as the close would save it, as a set keeps it.
  SetKeys setupKeys(const SavedControls& controls, const GamepadSettings& gamepad) const;

  // ---- The capture ----
  // The pad chosen to play (none chosen: the first), and the one the capture follows.
  JoystickChoice& joystick() { return joystick_; }
  const JoystickChoice& joystick() const { return joystick_; }
  const JoystickChoice& playingPad() const { return playingPad_; }
  // The chosen pad's number when its capture was asked for.
  unsigned capturedJoy() const { return capturedJoy_; }
  // The device that plays: the records hold the set-up of its kind (followed at each
  // capture request, and whenever the owner looks), and its presses give feedback.
  // The records hold the set-up of the kind of device that plays; each set-up's splits and
  // rate axes then play.
  const JoyCaps& followDeviceKind();
  const PlayingDevice& device() const { return device_; }
  PlayingDevice& device() { return device_; }
  // The playing pad's tilt now becomes the middle of its tilt axes; false when it cannot.
  bool setTiltCentre() { return device_.setTiltCentre(joystick_); }
  // Asks for the capture of the chosen pad wherever it sits now, the records holding the
  // set-up of its kind; a chosen pad that is not connected is not played, nor another in
  // its place.
  void captureRequest();
  void releaseCapture();
  // Captures the pad again when the capture's threshold, period or window changed: what
  // the buttons hold plays on, and the buttons the new capture tells as held are no new
  // presses. A capture that cannot be had again stops as stopCapture does.
  void restartCapture();
  // Stops playing: what the buttons hold ends first, since once the capture is gone their
  // releases never arrive.
  void stopCapture();
  // The stop rules from the pause buttons and the chosen definitions copied into the slots,
  // as Start and Stop leave them; the rate-mode axes' clock runs while capturing.
  void applyPlayRules(bool xPauseDown, bool yPauseDown, const ListSelection& selection);
  // The rate-mode axes' clock runs while capturing and an axis is in rate mode: after an
  // axis's rate mode was turned on or off.
  void followRateMode();

  // ---- The capture's messages, through the engine ----
  void dispatch(unsigned message, std::uint32_t wParam, std::uint32_t lParam);
  void joyMove(std::uint32_t lParam);
  void joyButton(std::uint32_t wParam, ButtonEvent event);
  // MM_JOYINPUT: a further axis, button or hat direction; after a press's MIDI, the
  // feedback its input asks for.
  void joyInput(std::uint32_t wParam, std::uint32_t lParam);

  // ---- The output ----
  // Releases what the buttons hold on the output it sounds on, then resets and closes it;
  // failures go to the owner. Nothing when none is open.
  void closeOutput();
  // The open output's state changed: back after a loss, whatever the buttons held may have
  // lost its note off on the way, so it ends now.
  void outputStateChanged(MidiOutState before, MidiOutState now);
  // Panic on the open output (SendPanic).
  void panic();

 private:
  class CaptureTarget : public JoyWindow {
   public:
    explicit CaptureTarget(HostOwner& owner) : owner_(owner) {}
    WindowHandle windowHandle() const override { return owner_.captureHandle(); }
    void postJoyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) override {
      owner_.joyMessage(message, wParam, lParam);
    }

   private:
    HostOwner& owner_;
  };

  MultimediaServices& services_;
  Records& records_;
  std::filesystem::path settingsFile_;
  StatusView& view_;
  HostOwner& owner_;
  bool& capturing_;
  MidiOutHandle& midiOut_;
  CaptureTarget captureTarget_{owner_};
  // The set-up's readers in turn, each group's read and then put into the records (the
  // gamepad's in the set-up `padLayout` names): the start and a switch to a set share them,
  // so that a set carries whatever the start reads. A group's new keys are read here.
  SetUpRead readSetUp(const ProfileSnapshot& profile, const DefinitionCounts& counts,
                      bool padLayout);
  // The close's keys beyond the 18: those of the inputs' sections, where they changed.
  std::vector<IniDocument::Write> setupWrites(const GamepadSettings& gamepad) const;
  // Whether the capture's press or release of a button or hat direction reaches the
  // engine: not a switch button's (its press switches, once the delivery is over), not a
  // held one's told again by a new capture, not the release of one the switch ended.
  bool buttonPlays(InputKind kind, unsigned index, ButtonEvent event);
  // A new capture told the held buttons, then where the axes are: the held ones it did not
  // tell were let go meanwhile, and are released now.
  void endCaptureStart();
  // The switches the pad's switch buttons asked for, in turn, between two deliveries of
  // the capture's messages: a switch may capture again, which must not happen while the
  // messages of the capture it ends are handed out.
  void runSwitches();
  // The buttons or the hat directions, each by its number.
  template <std::size_t N>
  struct Held {
    std::bitset<N> down;       // told down by the capture and not up since
    std::bitset<N> toldAgain;  // held when the capture began again, not yet told by it
    std::bitset<N> ended;      // held when a set was switched to: the switch ended them
    void reset() { down.reset(), toldAgain.reset(), ended.reset(); }
  };
  SetSwitch sets_;
  Held<kButtonCount> buttons_;
  Held<kHatDirectionCount> hats_;
  bool starting_ = false;  // a new capture's first messages: the held buttons, then a movement
  std::array<std::uint8_t, kButtonCount> switchPresses_{};  // the pending switches' buttons
  std::size_t switchCount_ = 0;
  QTimer switchTimer_;
  bool unreadable_ = false;
  GamepadSettings gamepadRead_;  // the gamepad's keys as read, to save only what changed
  QTimer rateTimer_;             // the clock of the rate-mode axes while capturing
  QElapsedTimer rateClock_;
  JoystickChoice joystick_;    // the joystick that plays
  JoystickChoice playingPad_;  // the pad the capture follows
  unsigned capturedJoy_ = JOYSTICKID1;
  PlayingDevice device_{services_, records_};
};

}  // namespace korvane
