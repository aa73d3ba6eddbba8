// SPDX-License-Identifier: GPL-3.0-or-later
// A main window on the services double and a settings file of its own.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <set>

#include "support/RecordingServices.h"
#include "support/Soon.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "ui/JoyCntrl.h"

namespace korvane::test {

// Answers every modal box that opens, recording its caption and text.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      boxes.push_back(box->windowTitle().toStdString() + "|" + box->text().toStdString());
      box->button(QMessageBox::Ok)->click();
    });
    timer_.start();
  }
  std::vector<std::string> boxes;

 private:
  QTimer timer_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = dir_ / "korvane.ini";
    services.devices = {"Synth A", "Synth B", "Synth C"};
    // Joystick messages come from the event loop, as the capture delivers them.
    services.later = [this](std::function<void()> deliver) {
      QTimer::singleShot(0, &deliveries_, std::move(deliver));
    };
  }
  void TearDown() override { window.reset(); }

  void writeSettings(const std::string& text) { WriteFile(settings, text); }
  std::string readSettings() const { return ReadFile(settings); }

  // Creates and shows the window; its first activation runs the initialisation.
  TJoyCntrl& open() {
    window = std::make_unique<TJoyCntrl>(services, records, settings);
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
  }

  // Chooses an entry the way a user does: opens the list and clicks the entry.
  static void choose(QComboBox* list, int index) {
    list->showPopup();
    QAbstractItemView* view = list->view();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_SOON(!view->isVisible());
  }
  static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // Lets queued joystick messages reach the window.
  static void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

  RecordingServices services;
  Records records;
  std::filesystem::path settings;
  std::unique_ptr<TJoyCntrl> window;

 private:
  TempDir dir_;         // the window's settings file and whatever it writes beside it
  QObject deliveries_;  // gone with the test: nothing is delivered afterwards
};

}  // namespace korvane::test
