// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-monitor-memory: the MIDI monitor's heap as messages pass through it, to show that
// it keeps its bound (a ring of 512, 500 rows) however long it runs, and the time a look
// (take) costs for a burst. Not a test: run it (QT_QPA_PLATFORM=offscreen) and read it.
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "ui/MidiMonitor.h"

int main(int argc, char** argv) {
  using namespace korvane;
  QApplication app(argc, argv);
  SentRing ring;
  ControlSlot slot;
  MidiMonitor monitor(ring, [](const SentMessage&, QString& input, QString& set) {
    input = QStringLiteral("Left stick X");
    set = QStringLiteral("Verse");
  });
  monitor.show();
  QApplication::processEvents();
  const auto heap = [] { return static_cast<long>(mallinfo2().uordblks); };
  const long start = heap();
  std::printf("%10s %8s %12s %14s\n", "messages", "rows", "heap_kB", "mean_look_us");
  std::uint64_t sent = 0;
  double lookUs = 0;
  int looks = 0;
  for (const std::uint64_t until : {100ull, 500ull, 1000ull, 10000ull, 100000ull, 1000000ull}) {
    while (sent < until) {
      // A stick sweep's pace: ~100 messages between two looks.
      for (int i = 0; i < 100 && sent < until; ++i, ++sent)
        ring.push(0xB0 | 74u << 8 | static_cast<std::uint32_t>(sent % 128) << 16, SentOrigin::Input,
                  &slot, 0);
      QElapsedTimer timer;
      timer.start();
      monitor.take();
      lookUs += static_cast<double>(timer.nsecsElapsed()) / 1000.0;
      ++looks;
      QApplication::processEvents();
    }
    std::printf("%10llu %8d %12.1f %14.1f\n", static_cast<unsigned long long>(sent),
                monitor.rows().rowCount(), static_cast<double>(heap() - start) / 1024.0,
                lookUs / looks);
  }
  return 0;
}
