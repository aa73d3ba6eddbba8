// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindowLifetime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <csignal>
#include <cstdint>

namespace korvane {
namespace {

// The head of an X11 DestroyNotify event as xcb delivers it: the fixed wire layout.
struct DestroyNotify {
  std::uint8_t responseType;
  std::uint8_t pad;
  std::uint16_t sequence;
  std::uint32_t event;
  std::uint32_t window;
};
constexpr std::uint8_t kDestroyNotify = 17;

}  // namespace

MainWindowLifetime::MainWindowLifetime(QWidget& window)
    : window_(window), signals_([this] { window_.close(); }) {
  window_.installEventFilter(this);
  connect(&window_, &QObject::destroyed, this, [] { QCoreApplication::quit(); });
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool MainWindowLifetime::eventFilter(QObject* watched, QEvent* event) {
  // Hidden for good (closed), not hidden for a moment (minimised, or recreated by On Top):
  // judged once the event that hid it is over.
  if (watched == &window_ && event->type() == QEvent::Hide) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!window_.isVisible()) QCoreApplication::quit();
        },
        Qt::QueuedConnection);
  }
  return false;
}

bool MainWindowLifetime::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* notify = static_cast<const DestroyNotify*>(message);
  // The top bit marks an event sent by another client.
  if ((notify->responseType & 0x7F) != kDestroyNotify) return false;
  const QWindow* native = window_.windowHandle();
  if (native && notify->window == native->winId()) {
    // Destroyed by someone else (when the window recreates it, it has a new id by now):
    // the window closes as the user would have closed it.
    QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
  }
  return false;
}

}  // namespace korvane
