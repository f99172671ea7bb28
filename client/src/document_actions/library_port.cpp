/*
 * Implements part of LibraryPort by handing calls to the library manager and to the archive
 * functions, and turns their results into the port's own types.
 */
#include "client/src/document_actions/library_port.hpp"

#include "client/src/archives/forscore_export.hpp"
#include "client/src/archives/forscore_sniffer.hpp"

namespace client::document_actions {

base::Result<void> ManagerPort::reset_sample_scores() {
  auto done = m_.reset_sample_scores();
  // Only the error is carried over; success is reported without a value.
  if (!done) return base::err(done.error());
  return base::ok();
}

void ManagerPort::inspect_tspak_async(const std::string& path) { m_.inspect_tspak_async(path); }

void ManagerPort::inspect_forscore_async(const std::string& path) { m_.inspect_forscore_async(path); }

base::Result<Bytes> ManagerPort::export_csv(const std::vector<lib::ScoreRecord>& records) {
  std::string text = archives::export_csv(records);
  // Copies the text byte for byte, so the CSV's encoding is left as the exporter made it.
  return Bytes(text.begin(), text.end());
}

base::Result<Bytes> ManagerPort::export_setlist_4ss(const lib::SetlistRecord& setlist) {
  // The manifest's scores go along because setlist items refer to scores by id.
  auto bytes = archives::export_setlist_4ss(setlist, m_.manifest().scores);
  if (!bytes) return base::err(bytes.error());
  return Bytes(bytes->begin(), bytes->end());
}

bool ManagerPort::is_forscore_candidate(const fs::path& path) const { return archives::is_forscore_candidate(path); }

// Worked out on each call from the current manifest's user key, so it follows a change of user.
fs::path ManagerPort::imports_dir() const { return m_.storage().imports_dir(m_.manifest().user_key); }

}  // namespace client::document_actions
