// SPDX-License-Identifier: GPL-3.0-or-later
// Ties the program's life to its main window. SIGTERM (a logout, kill), SIGINT (Ctrl+C)
// and SIGHUP (the terminal gone) close the window the way its close button does, so that
// its close handler resets and closes the output and saves the settings. The program
// ends when the window is gone: closed, deleted, or its native window destroyed from
// outside (which is then closed the normal way first).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QWidget>

#include "host/StopSignals.h"

namespace korvane {

class MainWindowLifetime : public QObject, private QAbstractNativeEventFilter {
 public:
  // One per process, made once the event loop's application exists.
  explicit MainWindowLifetime(QWidget& window);
  MainWindowLifetime(const MainWindowLifetime&) = delete;
  MainWindowLifetime& operator=(const MainWindowLifetime&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  QWidget& window_;
  StopSignals signals_;  // a second signal meets a closed window: nothing more happens
};

}  // namespace korvane
