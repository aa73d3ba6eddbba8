// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a stretch of a test with the effective user and group "nobody", so that file
// permissions stop writes as they would for a user; tests run as root, who is never
// stopped. A process that is not root needs no switch.
#pragma once

#include <unistd.h>

#include <exception>
#include <stdexcept>

namespace korvane::test {

constexpr uid_t kNobody = 65534;

class Unprivileged {
 public:
  Unprivileged() : switched_(::geteuid() == 0) {
    if (switched_ && (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)) {
      throw std::runtime_error("cannot become nobody");
    }
  }
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;
  ~Unprivileged() {
    if (switched_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::terminate();
  }

 private:
  bool switched_;
};

}  // namespace korvane::test
