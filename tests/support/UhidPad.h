// SPDX-License-Identifier: GPL-3.0-or-later
// A PlayStation 4 pad made through the kernel's uhid, for the tests that run in the ALSA
// tests' virtual machine: a HID device with a report descriptor of our own, the reports
// SDL's HIDAPI PlayStation 4 driver reads, and answers to the feature reports it asks for.
// Its sensors and touchpad hold what the test sets; a thread of its own sends the state
// every 4 ms, as the pad does over USB, and answers the kernel's requests.
//
// SDL's HIDAPI enumeration on Linux passes over a device on the USB bus without a USB
// device above it in sysfs, which a uhid device never has, so the pad says it is on
// Bluetooth; it answers the serial number's feature report, which only a wired pad does,
// so SDL's driver reads it as a wired pad (the USB state report, sensors included).
#pragma once

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace korvane::test {

class UhidPad {
 public:
  // What the pad reports: its sensors in SDL's units (m/s², rad/s) and its first finger.
  struct State {
    float accel[3] = {0.0f, 9.80665f, 0.0f};  // level
    float gyro[3] = {};
    bool touching = false;
    float touchX = 0, touchY = 0;  // 0..1
  };

  UhidPad() = default;
  ~UhidPad() { destroy(); }
  UhidPad(const UhidPad&) = delete;
  UhidPad& operator=(const UhidPad&) = delete;

  // Creates the device; the error text says why it could not.
  bool create(std::string& error) {
    fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
      error = std::string("/dev/uhid: ") + std::strerror(errno);
      return false;
    }
    uhid_event event{};
    event.type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(event.u.create2.name), sizeof event.u.create2.name,
                  "Wireless Controller");
    std::memcpy(event.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
    event.u.create2.rd_size = sizeof kDescriptor;
    event.u.create2.bus = 0x05;  // BUS_BLUETOOTH: see above
    event.u.create2.vendor = 0x054c;
    event.u.create2.product = 0x09cc;
    event.u.create2.version = 0x0100;
    if (!send(event)) {
      error = std::string("UHID_CREATE2: ") + std::strerror(errno);
      return false;
    }
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
  }

  void set(const State& state) {
    const std::lock_guard lock(mutex_);
    state_ = state;
  }

  // What the kernel and SDL asked of the pad, for a test's report when it fails.
  std::string log() {
    const std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  // Report 1: the state, 63 bytes after its number; 5: effects (rumble, light), out;
  // 2, 3, 0x12: the calibration, capabilities and serial number, features.
  static constexpr std::uint8_t kDescriptor[] = {
      0x05, 0x01,        // Usage Page (Generic Desktop)
      0x09, 0x05,        // Usage (Game Pad)
      0xA1, 0x01,        // Collection (Application)
      0x85, 0x01,        //   Report ID 1
      0x06, 0x00, 0xFF,  //   Usage Page (vendor)
      0x09, 0x20,        //   Usage
      0x15, 0x00,        //   Logical Minimum 0
      0x26, 0xFF, 0x00,  //   Logical Maximum 255
      0x75, 0x08,        //   Report Size 8
      0x95, 0x3F,        //   Report Count 63
      0x81, 0x02,        //   Input (Data, Var, Abs)
      0x85, 0x05,        //   Report ID 5
      0x09, 0x21,        //   Usage
      0x95, 0x1F,        //   Report Count 31
      0x91, 0x02,        //   Output (Data, Var, Abs)
      0x85, 0x02,        //   Report ID 2
      0x09, 0x24,        //   Usage
      0x95, 0x24,        //   Report Count 36
      0xB1, 0x02,        //   Feature (Data, Var, Abs)
      0x85, 0x03,        //   Report ID 3
      0x09, 0x25,        //   Usage
      0x95, 0x2F,        //   Report Count 47
      0xB1, 0x02,        //   Feature
      0x85, 0x12,        //   Report ID 0x12
      0x09, 0x26,        //   Usage
      0x95, 0x0F,        //   Report Count 15
      0xB1, 0x02,        //   Feature
      0xC0,              // End Collection
  };
  static constexpr int kStateEveryMs = 4;

  bool send(const uhid_event& event) {
    return ::write(fd_, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
  }

  void note(const std::string& line) {
    const std::lock_guard lock(mutex_);
    if (log_.size() < 4000) log_ += line + "\n";
  }

  static void Put16(std::uint8_t* at, int value) {
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>(v >> 8);
  }

  // The USB state report as the pad sends it: sticks in the middle, nothing pressed, the
  // sensors at the pad's own scale (1/16 degree a second, 1/8192 g) and the first finger.
  void stateReport(std::uint8_t* r, std::uint8_t counter) {
    State s;
    {
      const std::lock_guard lock(mutex_);
      s = state_;
    }
    std::memset(r, 0, 64);
    r[0] = 0x01;
    r[1] = r[2] = r[3] = r[4] = 0x80;
    r[5] = 0x08;  // the d-pad released
    r[7] = static_cast<std::uint8_t>(counter << 2);
    const std::uint16_t stamp = static_cast<std::uint16_t>(counter * 188u);
    r[10] = static_cast<std::uint8_t>(stamp);
    r[11] = static_cast<std::uint8_t>(stamp >> 8);
    constexpr float kDegrees = 180.0f / 3.14159265f;
    for (int i = 0; i < 3; ++i) {
      Put16(r + 13 + 2 * i, static_cast<int>(std::lround(s.gyro[i] * kDegrees * 16.0f)));
      Put16(r + 19 + 2 * i, static_cast<int>(std::lround(s.accel[i] / 9.80665f * 8192.0f)));
    }
    r[30] = 0x1B;  // cable in, battery full
    // Touch: the counter's top bit clear while a finger is down; 12-bit x and y, over the
    // 1920 by 920 that SDL's driver reads the touchpad as.
    const int x = static_cast<int>(std::lround(s.touchX * 1920.0f));
    const int y = static_cast<int>(std::lround(s.touchY * 920.0f));
    r[35] = s.touching ? 0x01 : 0x81;
    r[36] = static_cast<std::uint8_t>(x & 0xFF);
    r[37] = static_cast<std::uint8_t>((x >> 8 & 0x0F) | (y & 0x0F) << 4);
    r[38] = static_cast<std::uint8_t>(y >> 4);
    r[39] = 0x82;  // the second finger up
  }

  void answer(const uhid_event& request) {
    uhid_event reply{};
    reply.type = UHID_GET_REPORT_REPLY;
    reply.u.get_report_reply.id = request.u.get_report.id;
    const std::uint8_t number = request.u.get_report.rnum;
    note("get report " + std::to_string(number));
    if (number == 0x12) {  // the serial number: a wired pad's MAC address
      const std::uint8_t serial[16] = {0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
      std::memcpy(reply.u.get_report_reply.data, serial, sizeof serial);
      reply.u.get_report_reply.size = sizeof serial;
    } else {
      // The capabilities and the calibration: SDL's driver then takes a PlayStation pad's
      // defaults (hidapi prints the refusal).
      reply.u.get_report_reply.err = EIO;
    }
    send(reply);
  }

  void run() {
    std::uint8_t counter = 0;
    while (running_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, kStateEveryMs) > 0) {
        uhid_event event{};
        if (::read(fd_, &event, sizeof event) <= 0) continue;
        switch (event.type) {
          case UHID_GET_REPORT:
            answer(event);
            break;
          case UHID_SET_REPORT: {
            uhid_event reply{};
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = event.u.set_report.id;
            note("set report " + std::to_string(event.u.set_report.rnum));
            send(reply);
            break;
          }
          case UHID_OPEN:
            note("opened");
            break;
          case UHID_CLOSE:
            note("closed");
            break;
          case UHID_OUTPUT:
            note("output report " + std::to_string(event.u.output.data[0]));
            break;
          default:
            break;
        }
        continue;
      }
      uhid_event input{};
      input.type = UHID_INPUT2;
      stateReport(input.u.input2.data, counter++);
      input.u.input2.size = 64;
      send(input);
    }
  }

  void destroy() {
    if (fd_ < 0) return;
    running_ = false;
    if (thread_.joinable()) thread_.join();
    uhid_event event{};
    event.type = UHID_DESTROY;
    send(event);
    ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  State state_;
  std::string log_;
};

}  // namespace korvane::test
