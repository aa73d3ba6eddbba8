// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: every control, the handlers of the user's events and of the joystick
// messages (the two axes, the two buttons' press and release, the further inputs), the
// initialisation at the first activation and the shutdown at close. What plays is the
// host's (EngineHost: the play choices, the capture, the output, the sets, the
// definitions' reload); the window shows and edits, and holds what the host tells it. The
// output list is kept by OutputChooser, the labels' texts by StatusThrottle, the settings'
// boxes by MainWindowSettings. The names of the controls (JoyCntrlControls.h) and of the
// handlers above `editDefinitions` are the window's given ones, kept as they are.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionList.h"
#include "engine/DefinitionReader.h"
#include "engine/StatusView.h"
#include "host/EngineHost.h"
#include "services/JoystickChoice.h"
#include "services/MultimediaServices.h"
#include "settings/GamepadSettings.h"
#include "settings/Settings.h"
#include "ui/Controls.h"
#include "ui/InputSetup.h"
#include "ui/JoyCntrlControls.h"
#include "ui/MainWindowSettings.h"
#include "ui/SetsBox.h"
#include "ui/StatusThrottle.h"

namespace korvane {

class DefinitionsWindow;
class OutputChooser;
class DefinitionsLoader;
struct DefinitionsFile;

class TJoyCntrl : public QWidget, private JoyCntrlControls, private StatusView, private HostOwner {
  Q_OBJECT

 public:
  // The window works on `records` and reaches MIDI and the joystick through `services`;
  // `settingsFile` is where its choices are loaded from and saved to.
  TJoyCntrl(MultimediaServices& services, Records& records, std::filesystem::path settingsFile,
            QWidget* parent = nullptr);
  ~TJoyCntrl() override;

  void setAboutBox(QDialog* box) { AboutBox = box; }
  // From the command line, before the window is shown: the output to open at the start
  // instead of the one the settings remember (not saved unless the user chooses one), and
  // Start pressed at once, or as soon as the pad is there.
  void openAtStart(const OutputChoice& output) { startOutput_ = output; }
  void startAtOnce() { startPending_ = true; }
  // --set: the set that plays from the start, instead of what the file's sections hold.
  void playSetAtStart(std::string name) { startSet_ = std::move(name); }
  // The native window's handle; it changes when the window is recreated.
  WindowHandle nativeHandle() const;

  // The controls and the state the handlers share; for tests only.
  JoyCntrlControls& controlsForTest() { return *this; }

  // Handlers.
  void Init();
  void Close();
  void initControllers();
  void evScrollBar(QScrollBar* sender, int position);
  void cmStart();
  void SetChannel(ChannelGroup* sender);
  void setControllers(DropDownList* sender);
  void SetupOutputs();
  void evReverse(QCheckBox* sender);
  void evPause(SpeedButton* sender);
  void OutPutsChange();
  void CloseOutput();
  void SpinChange(SpinEdit* sender);
  void evSetJoy();
  void AboutButtonClick();
  void HelpClick();
  void OnTopClick();
  void PanicClick();
  void JoyMove(std::uint32_t lParam);
  void JoyButtonDown(std::uint32_t wParam);
  void JoyButtonUp(std::uint32_t wParam);
  // MM_JOYINPUT: a further axis, button or hat direction.
  void JoyInput(std::uint32_t wParam, std::uint32_t lParam);
  // F1: the help topic of the focused control or its nearest parent with one.
  void ContextHelp();

  // The definitions window, opened or brought to the front, showing the definition at
  // `key` (0: as it was).
  void editDefinitions(int key = 0);
  // Reads the definitions again, off the window's thread (EngineHost::reloadDefinitions):
  // the lists refill and every choice, the further inputs' too, follows its definition, or
  // waits for it while it is gone. Nothing changes while they read the same.
  void reloadDefinitions() { host_.reloadDefinitions(); }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // HostOwner: the capture is bound to the native window; its messages come through the
  // window's own event handler, and the output's errors are shown in boxes.
  WindowHandle captureHandle() const override { return nativeHandle(); }
  void joyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) override;
  void outputError(MMResult code, const char* caption) override { ShowMidiError(code, caption); }
  // The window's copies of the host's state, written here alone.
  void playingChanged(bool capturing, MidiOutHandle output) override {
    Capturing = capturing;
    MidiOut = output;
  }
  void rateTicked() override { scheduleStatus(); }

  void buildControls();
  void connectHandlers();
  // The definitions: the lists' context menus.
  void connectDefinitionMenus();
  QStringList definitionUsers(DefinitionKind kind, int index);
  QStringList shiftLayerUsers(bool slider, int index);  // the inputs whose shift layer plays it
  void SaveSettings();
  // The open output's state changed as the host followed it.
  void outputStateChanged(MidiOutState before, MidiOutState now) override;
  // Says why Start could not start, without a box: a tooltip at the button.
  void ShowStartReason(const QString& reason);
  // --start: Start pressed as the user would, once an output is open and a pad is there.
  void PressStartWhenReady();
  void ShowMidiError(MMResult code, const char* caption);
  // Tags of the controls of one input: the hundreds digit names the input (1 and 2 the
  // axes, 3 and 4 the buttons), the units digit the kind of control.
  enum class ControlKind {
    ChannelGroup = 1,
    CenterBar,
    RangeBar,
    ControllerList,
    RevBox,
    PauseButton
  };
  static constexpr int kAxes = 2, kInputs = 4;
  enum Input { kX = 1, kY, kB1, kB2 };
  static constexpr int InputTag(Input input, ControlKind kind) {
    return input * 100 + static_cast<int>(kind);
  }
  // The tags of the controls below the groups.
  static constexpr int kOutPutsTag = 11, kResolutionTag = 12, kPeriodTag = 13;
  // Start/Stop and Panic from the keyboard, wherever the focus is in the window.
  static constexpr Qt::Key kStartKey = Qt::Key_F5, kPanicKey = Qt::Key_F12;
  // The slot of the input that `tag` names, when it names a control of that kind on one
  // of the first `lastInput` inputs; otherwise null, and the handler changes nothing.
  ControlSlot* inputSlot(int tag, ControlKind kind, int lastInput);

  // StatusView. The joystick handlers leave the labels' texts here; they are shown at most
  // about 30 times a second, after the message's MIDI has gone out.
  void setStatusText(StatusLabel label, std::string_view text) override;
  void scheduleStatus();
  void showStatus();
  void setPauseDown(Axis axis, bool down) override;
  void setInputStatus(InputKind kind, unsigned index, std::string_view text) override;
  void messageSent(std::uint32_t word) override;
  // The status strip's pad part, from the services, a few times a second and at the
  // window's own changes; its output part, at the changes the chooser sees.
  void ShowPadState();
  void ShowOutputState();

  MultimediaServices& services_;
  Records& records_;
  SentRing sent_;    // every message sent, for the MIDI monitor; outlives the host's last
  EngineHost host_;  // the engine's wiring: capture, output, settings file
  MainWindowSettings settings_;  // the choices' load at the start and save at close
  StatusThrottle status_;        // the labels', the further inputs' and the last message's texts
  QString startFailure_;         // why the last Start failed; shown until the next
  QTimer stripTimer_;
  QDialog* AboutBox = nullptr;  // shown modally by the About button
  bool initialised_ = false;
  bool closed_ = false;
  std::optional<OutputChoice> rememberedOutput_;  // as the start read it, until opened
  std::optional<OutputChoice> startOutput_;       // --output, opened instead
  bool startPending_ = false;                     // --start: Start is pressed when it can be
  OutputChooser* outputs_ = nullptr;              // the output list and the open output
  QPointer<DefinitionsWindow> definitionsWindow_;

  // ---- The lists of definitions (JoyCntrlDefinitions.cpp) ----
  // The four lists as the host's definitions fill them, a definition gone from the file
  // after the listed ones, marked missing, while a choice waits for it; each on the
  // host's choice. No handler runs.
  void showLists();
  void showWaiting(DropDownList* list, const std::vector<WaitingDefinition>& waiting);
  void definitionsRead(const DefinitionsFile& read, bool changed) override;
  // Solo began, moved or ended: the strip and the set-up window's Solo buttons follow.
  void soloChanged() override;

  // ---- Sets (JoyCntrlSets.cpp) ----
  // A set plays from now on (the host switched): the controls, the set-up window, the
  // title and the strip follow.
  void setSwitched(const LoadedSettings& shown) override;
  void showActiveSet();
  // The set-up window's Sets box asks the host; after an edit the title and the strip
  // follow.
  class HostSets : public SetsOwner {
   public:
    HostSets(EngineHost& host, TJoyCntrl& window) : host_(host), window_(window) {}
    QStringList setNames() const override;
    int activeSet() const override { return host_.sets().active(); }
    void chooseSet(int index) override { host_.useSet(index); }
    QString saveSet(const QString& name) override;
    QString renameSet(int index, const QString& name) override;
    QString deleteSet(int index) override;
    SetSwitchButtons switchButtons() const override { return host_.sets().buttons(); }
    void setSwitchButtons(const SetSwitchButtons& buttons) override;
    QString setSetButton(int index, const std::string& button) override;
    std::string setButton(int index) const override {
      return host_.sets().sets()[static_cast<std::size_t>(index)].button;
    }
    QString exportSet(int index, const QString& file) override;
    QString importSet(const SetupSet& set) override;

   private:
    // The text of an edit's error; none: the window shows the set that plays.
    QString edited(const std::string& error);
    EngineHost& host_;
    TJoyCntrl& window_;
  };
  HostSets sets_{host_, *this};
  std::string startSet_;  // --set
};

// Joystick messages reach the window in one of these, sent to it from the event loop
// that the capture delivers through.
class JoyMessageEvent : public QEvent {
 public:
  static const QEvent::Type kType;
  JoyMessageEvent(unsigned message, std::uint32_t wParam, std::uint32_t lParam)
      : QEvent(kType), message(message), wParam(wParam), lParam(lParam) {}
  const unsigned message;
  const std::uint32_t wParam, lParam;
};

}  // namespace korvane
