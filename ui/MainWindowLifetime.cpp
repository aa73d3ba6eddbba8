// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindowLifetime.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace korvane {
namespace {

constexpr int kClosingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes a byte into this pipe: closing the window, saving the settings
// and everything else happen on the event loop, which reads the other end.
int signalPipe[2] = {-1, -1};

extern "C" void OnClosingSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kClosingSignals) ::sigaction(signal, &action, nullptr);
}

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

MainWindowLifetime::MainWindowLifetime(QWidget& window) : window_(window) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    signals_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signals_, &QSocketNotifier::activated, this, [this] {
      char bytes[16];
      while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
      }
      window_.close();  // a second signal meets a closed window: nothing more happens
    });
    SetHandler(OnClosingSignal);
  }
  window_.installEventFilter(this);
  connect(&window_, &QObject::destroyed, this, [] { QCoreApplication::quit(); });
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    QCoreApplication::instance()->installNativeEventFilter(this);
}

MainWindowLifetime::~MainWindowLifetime() {
  if (signals_) {
    SetHandler(SIG_DFL);
    delete signals_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
  }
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
