// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/DefinitionsLoader.h"

#include <QThreadPool>

namespace korvane {

namespace {

// Every read runs on this one thread, whichever window asks. A read of a huge section
// allocates tens of megabytes, which the C library keeps, once freed, for the next
// allocations of the thread that made them: spread over the threads of Qt's pool, each
// opening of the window would keep as much again on another thread.
QThreadPool& Reader() {
  static QThreadPool pool;
  static const bool once = [] {
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    return true;
  }();
  (void)once;
  return pool;
}

}  // namespace

DefinitionsLoader::DefinitionsLoader(std::filesystem::path file,
                                     std::function<void(const DefinitionsFile&)> done,
                                     QObject* owner)
    : QObject(owner),
      file_(std::move(file)),
      done_(std::move(done)),
      shared_(std::make_shared<Shared>()) {
  shared_->loader = this;
}

DefinitionsLoader::~DefinitionsLoader() {
  // A read still running finds no one to hand its result to; what it already posted is
  // dropped with this object.
  const std::lock_guard lock(shared_->mutex);
  shared_->loader = nullptr;
}

void DefinitionsLoader::request() {
  if (running_) {
    again_ = true;
    return;
  }
  start();
}

void DefinitionsLoader::start() {
  running_ = true;
  again_ = false;
  Reader().start([shared = shared_, file = file_] {
    auto read = std::make_shared<const DefinitionsFile>(ReadDefinitionsFile(file));
    const std::lock_guard lock(shared->mutex);
    DefinitionsLoader* loader = shared->loader;
    if (!loader) return;
    QMetaObject::invokeMethod(
        loader,
        [loader, read] {
          loader->running_ = false;
          if (loader->again_) loader->start();  // the file changed meanwhile
          loader->done_(*read);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace korvane
