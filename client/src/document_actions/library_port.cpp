#include "client/src/document_actions/library_port.hpp"

namespace client::document_actions {

base::Result<void> ManagerPort::reset_sample_scores() {
  auto done = m_.reset_sample_scores();
  if (!done) return base::err(done.error());
  return base::ok();
}

base::Result<void> ManagerPort::inspect_tspak_async(const std::string& path) {
  m_.inspect_tspak_async(path);
  return base::ok();
}

base::Result<void> ManagerPort::inspect_forscore_async(const std::string&) {
  return base::err("Importing from forScore is not available in this version.");
}

base::Result<Bytes> ManagerPort::export_csv(const std::vector<lib::ScoreRecord>&) {
  return base::err("forScore indexes cannot be written in this version.");
}

base::Result<Bytes> ManagerPort::export_setlist_4ss(const lib::SetlistRecord&) {
  return base::err("forScore setlists cannot be written in this version.");
}

bool ManagerPort::is_forscore_candidate(const fs::path& path) const {
  // The forScore files the import dialog offers; packages that are plain ZIPs go to the ZIP
  // import until the forScore reader can tell them apart.
  std::string e = path.extension().string();
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e == ".4sc" || e == ".4ss" || e == ".4sb";
}

}  // namespace client::document_actions
