// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions read off the owner's thread, for the host and the definitions window.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "settings/DefinitionsFile.h"

namespace korvane {

// Reads the definitions on a thread of their own, never on the owner's thread: a huge
// section or a slow disk leaves the windows and the MIDI free. The result reaches `done`
// on the owner's thread in one step. A request while a read runs makes one more read
// after it, so the last change is always read.
class DefinitionsLoader : public QObject {
 public:
  DefinitionsLoader(std::filesystem::path file, std::function<void(const DefinitionsFile&)> done,
                    QObject* owner);
  ~DefinitionsLoader() override;
  void request();
  bool reading() const { return running_; }

 private:
  struct Shared {
    std::mutex mutex;
    DefinitionsLoader* loader;  // null once the loader is gone
  };
  void start();
  std::filesystem::path file_;
  std::function<void(const DefinitionsFile&)> done_;
  std::shared_ptr<Shared> shared_;
  bool running_ = false;
  bool again_ = false;
};

}  // namespace korvane
