/*
 * Turns submitted copies of the settings into JSON and writes them on a worker thread. submit
 * fills a one-place slot, run empties it, and flush waits until nothing is waiting or being
 * written, then reports how the last write ended.
 */
#include "client/src/history/settings_writer.hpp"

#include "base/src/atomic_file.hpp"
#include "client/src/history/history.hpp"

namespace client::history {

// The thread uses the mutex and flags at once, so worker_ must stay the last member declared.
SettingsWriter::SettingsWriter() : worker_([this] { run(); }) {}

SettingsWriter::~SettingsWriter() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void SettingsWriter::submit(const std::filesystem::path& path, const HistoryConfig& config) {
  {
    std::lock_guard lock(m_);
    pending_ = Job{path, config};
  }
  wake_.notify_one();
}

base::Result<void> SettingsWriter::flush() {
  std::unique_lock lock(m_);
  done_.wait(lock, [&] { return !pending_ && !writing_; });
  if (last_error_) return base::err(*last_error_);
  return base::ok();
}

uint64_t SettingsWriter::writes() const {
  std::lock_guard lock(m_);
  return writes_;
}

void SettingsWriter::run() {
  std::unique_lock lock(m_);
  for (;;) {
    wake_.wait(lock, [&] { return pending_ || stop_; });
    if (!pending_) return;  // stopping with nothing left to write
    Job job = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    // Works on the job moved out of the slot, without the lock, so submit need not wait for the
    // disk.
    const std::string text = write_history_json(finite_copy(job.config));
    auto written = base::write_file_atomic(job.path, text);
    lock.lock();
    writing_ = false;
    ++writes_;
    if (written)
      last_error_.reset();
    else
      last_error_ = written.error();
    done_.notify_all();
  }
}

}  // namespace client::history
