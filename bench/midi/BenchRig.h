// SPDX-License-Identifier: GPL-3.0-or-later
// What the JACK benchmarks stand on: a jackd of their own (dummy driver, realtime where the
// machine allows), the Qt application and one SDL virtual stick.
#pragma once

#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "support/JackServer.h"
#include "support/VirtualStick.h"

namespace korvane::bench {

// Members in the order they start; the stick is detached before SDL's joysticks end.
struct BenchRig {
  // Starts the server, then the application and the stick; says on standard error what
  // did not start. The server's name is in the environment from the rig's construction:
  // make it before forking a client.
  bool start(int& argc, char** argv) {
    if (!server.start()) {
      std::fprintf(stderr, "jackd did not start\n");
      return false;
    }
    app = std::make_unique<QCoreApplication>(argc, argv);
    sdl = std::make_unique<test::SdlJoysticks>();
    if (!sdl->ok() || !stick.attach()) {
      std::fprintf(stderr, "no SDL virtual joystick\n");
      return false;
    }
    return true;
  }

  test::JackServer server;
  std::unique_ptr<QCoreApplication> app;
  std::unique_ptr<test::SdlJoysticks> sdl;
  test::VirtualStick stick;
};

}  // namespace korvane::bench
