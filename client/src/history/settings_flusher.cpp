/*
 * Syncs saved settings files to disk on a worker thread, while callers only leave a path in a
 * one-place slot. A newer path replaces one still waiting, so a burst of saves costs few syncs.
 * One mutex guards the slot, the flags and the last error.
 */
#include "client/src/history/settings_flusher.hpp"

#include "base/src/atomic_file.hpp"

namespace client::history {

SettingsFlusher::SettingsFlusher() : worker_([this] { run(); }) {}

SettingsFlusher::~SettingsFlusher() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void SettingsFlusher::submit(const std::filesystem::path& path) {
  {
    std::lock_guard lock(m_);
    pending_ = path;
  }
  wake_.notify_one();
}

base::Result<void> SettingsFlusher::flush() {
  std::unique_lock lock(m_);
  done_.wait(lock, [&] { return !pending_ && !flushing_; });
  if (last_error_) return base::err(*last_error_);
  return base::ok();
}

void SettingsFlusher::run() {
  std::unique_lock lock(m_);
  for (;;) {
    wake_.wait(lock, [&] { return pending_ || stop_; });
    if (!pending_) return;  // stopping with nothing left to flush
    const std::filesystem::path path = std::move(*pending_);
    pending_.reset();
    // Set before the lock is released; otherwise flush could find the slot empty and return during
    // the sync.
    flushing_ = true;
    lock.unlock();
    auto flushed = base::sync_file_and_folder(path);
    lock.lock();
    flushing_ = false;
    if (flushed)
      last_error_.reset();
    else
      last_error_ = flushed.error();
    done_.notify_all();
  }
}

}  // namespace client::history
