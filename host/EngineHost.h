// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's host: what drives the engine, whoever shows it. It holds the services, the
// records, the capture's target and the settings file; it reads the settings into the
// records, asks for the capture of the chosen pad, hands the capture's messages to the
// engine's handlers, and ends what the buttons hold before the capture or the output goes.
// The main window is one host's owner, the rig (no window at all) another; both drive the
// same wiring, so the rig plays exactly what the window would.
#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QTimer>
#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/ControllerTemplate.h"
#include "engine/DefinitionList.h"
#include "engine/DefinitionReader.h"
#include "engine/StatusView.h"
#include "host/DefinitionsLoader.h"
#include "host/MusicInput.h"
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
  // The open output was lost or connected again (EngineHost::outputState).
  virtual void outputStateChanged(MidiOutState /*before*/, MidiOutState /*now*/) {}
  // Whether the host captures, and the output it holds open (0: none), each time either
  // changes: the owner's copy of them is written here alone.
  virtual void playingChanged(bool /*capturing*/, MidiOutHandle /*output*/) {}
  // The rate-mode axes' clock ticked (and may have sent): for the owner's labels.
  virtual void rateTicked() {}
  // The definitions were read again (`read`; EngineHost::reloadDefinitions): when
  // `changed`, the lists hold other entries now (EngineHost::listNames, ::waiting) and the
  // choices followed their definitions (EngineHost::choices).
  virtual void definitionsRead(const DefinitionsFile& /*read*/, bool /*changed*/) {}
  // The host switched to another set (EngineHost::useSet, also from a pad's switch
  // button): the records and the host's choices hold it and it plays; `shown` is what the
  // window's controls show for it.
  virtual void setSwitched(const LoadedSettings& /*shown*/) {}
  // Solo began, moved to another input or ended (EngineHost::soloed).
  virtual void soloChanged() {}

 protected:
  ~HostOwner() = default;
};

class EngineHost {
 public:
  // Everything but the construction runs on the thread that made the host: the engine's
  // handlers and what they share have one writer (checked in debug and test builds).
  EngineHost(MultimediaServices& services, Records& records, std::filesystem::path settingsFile,
             StatusView& view, HostOwner& owner);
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
    LoadedSettings shown;                       // what the window's controls show
    std::string unreadable;                     // why the file could not be read; empty if read
    DefinitionCounts counts;                    // how many entries the lists hold
  };
  // Reads the file once: the definitions into the template tables and the lists' names,
  // then the choices into the records and the host's play choices; from then on the file
  // is followed (followFile). A file that cannot be read leaves the defaults, is not
  // followed, and the save then leaves it alone.
  Loaded load();
  bool unreadable() const { return unreadable_; }
  // Writes the choices (the pause buttons, the lists' entries and the gamepad's keys where
  // they changed since the load, each waiting choice at its definition's last place, and
  // the chosen `output`) in one replacement of the file; nothing for a file the load could
  // not read.
  SaveResult save(const std::optional<OutputChoice>& output) const;

  // ---- The definitions (EngineHostDefinitions.cpp) ----
  // What the lists hold, with their keys (the load's, then each reload's).
  const std::vector<ListedDefinition>& definitions() const { return definitions_; }
  // The names the list `list` holds, in order, then its kind's waiting definitions.
  const std::vector<std::string>& listNames(ControllerList list) const {
    return names_.lists[static_cast<std::size_t>(list)];
  }
  // A definition gone from the file stays after the listed ones while a choice waits for
  // it: its template stays in the table at that index, so the input plays on (Start
  // copies it like any other), and it returns when its definition does.
  const std::vector<WaitingDefinition>& waiting(DefinitionKind kind) const {
    return kind == DefinitionKind::Slider ? waitingSliders_ : waitingButtons_;
  }
  // Reads the definitions again, off the host's thread: every choice, the further inputs',
  // the splits', the shift layer's and those of the set-up the records do not hold,
  // follows its definition, or waits for it while it is gone. Nothing changes while they
  // read the same. The owner is told (definitionsRead).
  void reloadDefinitions();
  // Watches the settings file (and its folder, which tells of an atomic save) until the
  // close: a change reloads the definitions, gathered over 100 ms.
  void followFile();
  // The close: no more reloads.
  void stopFollowing();
  // The user deleted the definition at `key`, or turned it into the other kind: the
  // choices that played it play nothing, rather than wait for it.
  void dropDefinition(int key, DefinitionKind kind) { droppedKeys_.emplace_back(key, kind); }
  // What the close saves of the pause buttons and the four lists, and of the gamepad's
  // set-ups: a waiting choice at the place its definition had when it was last listed.
  SavedControls savedControls() const;
  GamepadSettings savedGamepadSettings() const;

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
  // start's own readers into the records and the play choices, and plays (applyPlayRules;
  // captured again when its Resolution or Period differ). The chosen pad and the kind of
  // set-up the records hold (a pad's or a numbered joystick's) stay. The owner is told
  // (setSwitched). Nothing for a place with no set.
  void useSet(int index);
  // The set-up as the close would save it, as a set keeps it.
  SetKeys setupKeys() const;
  // The user's edits of the sets, each written into the file at once: the set-up saved as
  // set `name` (which then plays), set `index` renamed or deleted, or given its own switch
  // button (empty: none). Each returns why it could not, or an empty text when done.
  std::string saveSet(const std::string& name);
  std::string renameSet(int index, const std::string& name);
  std::string deleteSet(int index);
  std::string setSetButton(int index, const std::string& button);
  // Sets in files of their own: set `index` written into `file` as it was last saved; a
  // set read from a file kept among the sets (in the place of one of its name) and played.
  std::string exportSet(int index, const std::filesystem::path& file) const;
  std::string importSet(const SetupSet& set);

  // ---- The capture ----
  // The pad chosen to play (none chosen: the first), and the one the capture follows.
  JoystickChoice& joystick() { return joystick_; }
  const JoystickChoice& joystick() const { return joystick_; }
  const JoystickChoice& playingPad() const { return playingPad_; }
  // The chosen pad's number when its capture was asked for.
  unsigned capturedJoy() const { return capturedJoy_; }
  // The device that plays (while capturing, the pad the capture follows): the records hold
  // the set-up of its kind (followed at each capture request, and whenever the owner
  // looks), and its presses give feedback.
  // The records hold the set-up of the kind of device that plays; each set-up's splits and
  // rate axes then play.
  const JoyCaps& followDeviceKind();
  const PlayingDevice& device() const { return device_; }
  PlayingDevice& device() { return device_; }
  // The playing pad's tilt now becomes the middle of its tilt axes; false when it cannot.
  bool setTiltCentre() { return device_.setTiltCentre(joystick_, keptPad()); }
  // Start: the capture of the device PlayingNumber gives (the chosen pad wherever it sits
  // now, else the first device there in its place), the records holding the set-up of its
  // kind, and the play rules as it leaves them. Returns whether it captures.
  bool startPlaying();
  // Stop: what the buttons hold ends first, since once the capture is gone their releases
  // never arrive; then the play rules as a stop leaves them.
  void stopPlaying();
  // Asks for the capture again as it is (the chosen pad changed), capturing or not; with
  // `samePad` (the same capture again, for another period or window) the pad that plays
  // stays while it is plugged in.
  void captureRequest(bool samePad = false);
  // Captures the pad again when the capture's threshold or period changed: what the
  // buttons hold plays on, and the buttons the new capture tells as held are no new
  // presses. A capture that cannot be had again stops as stopCapture does.
  void restartCapture();
  // The window the capture posts to is made anew by `remake`: the capture goes meanwhile,
  // then is asked for on the new one (as Start would, whether or not it was playing).
  void moveCapture(const std::function<void()>& remake);
  // What the buttons hold ends, the capture goes; the play rules stay as they are.
  void stopCapture();

  // ---- The play choices: the pause buttons and the four lists' entries ----
  struct PlayChoices {
    bool xPause = false, yPause = false;
    ListSelection lists{-1, -1, -1, -1};
  };
  const PlayChoices& choices() const { return choices_; }
  // An axis's pause button went down or up: it runs or stops at once.
  void setPause(Axis axis, bool down);
  // List entry `index` was chosen for input `input` (0 and 1 the axes, 2 and 3 the
  // buttons): its slot plays it from now on. True when a note the axis's definition
  // sounded ended for it.
  bool chooseDefinition(int input, int index);
  // The stop rules from the pause buttons and the chosen definitions copied into the slots,
  // as Start and Stop leave them; the rate-mode axes' clock runs while capturing.
  void applyPlayRules();
  // The rate-mode axes' clock runs while capturing and an axis is in rate mode: after an
  // axis's rate mode was turned on or off.
  void followRateMode();

  // ---- Solo: one input plays, every other is held silent (engine/Solo.h) ----
  // Input `index` of `kind` (numbered as the capture numbers it) alone plays from now on:
  // whatever sounds ends first. It is a state of the playing, never saved: it ends with
  // soloOff, Stop, another output or none, and another set; an unplugged pad, a reload or
  // a new capture of the same pad leave it. The owner is told each change (soloChanged).
  void solo(InputKind kind, unsigned index);
  void soloOff();
  struct SoloInput {
    InputKind kind;
    unsigned index;
  };
  std::optional<SoloInput> soloed() const;

  // ---- The capture's messages, through the engine ----
  void dispatch(unsigned message, std::uint32_t wParam, std::uint32_t lParam);
  void joyMove(std::uint32_t lParam);
  void joyButton(std::uint32_t wParam, ButtonEvent event);
  // MM_JOYINPUT: a further axis, button or hat direction; after a press's MIDI, the
  // feedback its input asks for.
  void joyInput(std::uint32_t wParam, std::uint32_t lParam);

  // ---- The output ----
  // Opens output `id` (closing the one open first), also while its port is away: the
  // services connect it when it appears. Returns the open's error code (its low 16 bits),
  // 0 when it opened. From then on its state is looked at four times a second; each
  // change is told to the owner (outputStateChanged).
  MMResult openOutput(unsigned id);
  // The output of `choice`'s kind and name, opened as above; MMSYSERR_BADDEVICEID when the
  // services know none.
  MMResult openOutput(const OutputChoice& choice);
  // The open output's state as last seen, and whether it was connected since it opened.
  MidiOutState outputState() const { return outputState_; }
  bool everConnected() const { return everConnected_; }
  // Releases what the buttons hold on the output it sounds on, then resets and closes it;
  // failures go to the owner. Nothing when none is open.
  void closeOutput();
  // Panic on the open output (SendPanic).
  void panic();

  // ---- The MIDI input and what it makes the pad do ----
  MusicInput& music() { return music_; }
  const MusicInput& music() const { return music_; }

  // ---- The tempo clock ----
  // Its ticks play the arpeggio's steps (ArpeggioTick) on the open output.
  void clockTick(std::uint32_t generation, std::int64_t position);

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
  // What the engine shows goes to the owner's view; a gate's pause also into the choices.
  class View : public StatusView {
   public:
    View(EngineHost& host, StatusView& shown) : host_(host), shown_(shown) {}
    void setStatusText(StatusLabel label, std::string_view text) override {
      shown_.setStatusText(label, text);
    }
    void setPauseDown(Axis axis, bool down) override {
      (axis == Axis::Horizontal ? host_.choices_.xPause : host_.choices_.yPause) = down;
      shown_.setPauseDown(axis, down);
    }
    void setInputStatus(InputKind kind, unsigned index, std::string_view text) override {
      shown_.setInputStatus(kind, index, text);
    }
    void messageSent(std::uint32_t word) override { shown_.messageSent(word); }

   private:
    EngineHost& host_;
    StatusView& shown_;
  };
  View view_;
  HostOwner& owner_;
  bool capturing_ = false;
  MidiOutHandle midiOut_ = 0;
  PlayChoices choices_;
  std::vector<ListedDefinition> definitions_;
  CaptureTarget captureTarget_{owner_};
  class ClockListener : public ClockTarget {
   public:
    explicit ClockListener(EngineHost& host) : host_(host) {}
    void clockTick(std::uint32_t generation, std::int64_t position) override {
      host_.clockTick(generation, position);
    }
    void clockStopped() override;

   private:
    EngineHost& host_;
  };
  ClockListener clockListener_{*this};
  std::uint32_t tempoRead_ = kDefaultTempo;  // the file's tempo, to save only a change
  void setPlaying(bool capturing, MidiOutHandle output);
  // Solo ends for a stop of the playing; nothing when it is off.
  void endSolo();
  // One look at the open output's state. Back after a loss, whatever the buttons held may
  // have lost its note off on the way, so it ends now.
  void followOutput();
  QTimer outputTimer_;
  MidiOutState outputState_ = MidiOutState::Connected;
  bool everConnected_ = false;
  // The lists' names as the definitions' reader gives them.
  struct ListNames : ControllerListSink {
    std::array<std::vector<std::string>, 4> lists;
    void appendController(ControllerList list, std::string_view name) override {
      lists[static_cast<std::size_t>(list)].emplace_back(name);
    }
  };
  ListNames names_;
  // A read of the definitions, applied: choices follow, templates are read again.
  void applyDefinitions(const DefinitionsFile& read);
  void followChoices(const std::vector<ListedDefinition>& now);
  std::vector<WaitingDefinition> waitingSliders_, waitingButtons_;
  std::vector<std::pair<int, DefinitionKind>> droppedKeys_;  // deleted by the user
  DefinitionsLoader* loader_ = nullptr;
  QObject loaderOwner_;  // the loader's parent: it goes with the host
  QFileSystemWatcher watcher_;
  QTimer reloadTimer_;
  bool following_ = false;
  // The engine's handlers and their state belong to the thread that made the host.
  void onOwnThread(const char* step) const;
  std::thread::id thread_;
  // The set-up's readers in turn, each group's read and then put into the records (the
  // gamepad's in the set-up `padLayout` names): the start and a switch to a set share them,
  // so that a set carries whatever the start reads. A group's new keys are read here. The
  // choices then follow their definitions in `definitions` by key and name. A key the
  // profile does not hold reads as `base` has it when given (what plays), else as its default.
  struct SetUpBase {
    LoadedSettings shown;
    GamepadSettings gamepad;
  };
  SetUpRead readSetUp(const ProfileSnapshot& profile,
                      const std::vector<ListedDefinition>& definitions, bool padLayout,
                      const SetUpBase* base = nullptr);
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
  // The pad that plays on while it is there (PlayingNumber's `kept`): the captured one.
  JoystickChoice keptPad() const { return capturing_ ? playingPad_ : JoystickChoice{}; }
  unsigned capturedJoy_ = JOYSTICKID1;
  PlayingDevice device_{services_, records_};
  MusicInput music_{services_, records_, sets_};
};

}  // namespace korvane
