// The library manager's archive jobs: inspecting and importing forScore collections, writing,
// previewing and importing library archives, and taking their answers into the library.
#include "client/src/library/manager_archives.hpp"

#include <set>
#include <string>
#include <system_error>

#include "base/src/utf8.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/records.hpp"
#include "shared/src/library/text_clean.hpp"

namespace client::library {

namespace fs = std::filesystem;

// Sends the requests about forScore collections and library archives to the worker as jobs, and
// takes the answers into the manifest later. The request methods finish by calling submit, and
// poll hands the answers to take_archive_result. An inspection or an export yields just an event
// for the dialogs, while a staged import also changes the manifest and lists the new ids in
// report.added. Inspecting, importing and discarding one forScore source share the folder that
// forscore_staging_dir works out from its path, so they must be given the same source string.
bool take_archive_result(JobResult& result, lib::UserLibraryManifest& manifest, PollReport& report, bool& dirty) {
  if (auto* ex = std::get_if<TspakExported>(&result)) {
    TspakEvent e{TspakEvent::Kind::Exported, ex->target, {}, {}, {}, {}};
    if (ex->result)
      e.exported = std::move(*ex->result);
    else
      e.error = ex->result.error();
    report.tspak.push_back(std::move(e));
  } else if (auto* in = std::get_if<TspakInspected>(&result)) {
    TspakEvent e{TspakEvent::Kind::Inspected, in->archive, {}, {}, {}, {}};
    if (auto* p = std::get_if<archives::TspakPreview>(&in->preview))
      e.preview = std::move(*p);
    else
      e.error = std::get<archives::TspakError>(in->preview).message();
    report.tspak.push_back(std::move(e));
  } else if (auto* st = std::get_if<TspakStaged>(&result)) {
    TspakEvent e{TspakEvent::Kind::Imported, st->archive, {}, {}, {}, {}};
    if (auto* staged = std::get_if<archives::StagedTspak>(&st->staged)) {
      // The manifest is changed here and not by the worker's staging; the conflict policy comes
      // back with the answer because this step needs it.
      e.imported = archives::ingest_staged(manifest, *staged, st->policy, lib::unix_now());
      report.added.insert(report.added.end(), e.imported->added_ids.begin(), e.imported->added_ids.end());
    } else {
      e.error = std::get<archives::TspakError>(st->staged).message();
    }
    report.tspak.push_back(std::move(e));
  } else if (auto* fi = std::get_if<ForscoreInspected>(&result)) {
    ForscoreEvent e{ForscoreEvent::Kind::Inspected, fi->source, {}, {}, {}};
    if (auto* c = std::get_if<archives::ForscoreCollectionManifest>(&fi->collection))
      e.collection = std::move(*c);
    else
      e.error = std::get<archives::ForscoreImportError>(fi->collection).message();
    report.forscore.push_back(std::move(e));
  } else if (auto* fst = std::get_if<ForscoreStaged>(&result)) {
    ForscoreEvent e{ForscoreEvent::Kind::Imported, {}, {}, {}, {}};
    // The manifest is touched and marked dirty only when staging succeeded; on an error the
    // library stays as it was.
    if (fst->prepared) {
      e.imported = archives::ingest_prepared(manifest, fst->collection, *fst->prepared, fst->options, lib::unix_now());
      report.added.insert(report.added.end(), e.imported->new_score_ids.begin(), e.imported->new_score_ids.end());
      dirty = true;
    } else {
      e.error = fst->prepared.error();
    }
    report.forscore.push_back(std::move(e));
  } else {
    return false;
  }
  return true;
}

fs::path LibraryManager::forscore_staging_dir(const std::string& source) const {
  // Eight hex digits of the whole path's digest keep apart sources that share a name: /a/set.zip
  // and /b/set.zip have the same stem but get different prefixes.
  std::string digest = lib::sha256_hex(std::string_view(base::utf8_lossy(source))).substr(0, 8);
  std::string stem = lib::safe_pdf_name(base::utf8_lossy(fs::path(source).stem().string()));
  while (stem.ends_with(".pdf")) stem.resize(stem.size() - 4);
  return storage_.imports_dir(manifest_.user_key) / ".staging" / (digest + "-" + stem);
}

// Empties the source's staging folder before the job is submitted, so the inspection does not
// start among files left by an earlier one of the same source.
void LibraryManager::inspect_forscore_async(const std::string& source) {
  std::error_code ec;
  fs::remove_all(forscore_staging_dir(source), ec);  // a failure changes nothing for the user
  submit(InspectForscoreJob{source, forscore_staging_dir(source).string()});
}

void LibraryManager::import_forscore_async(archives::ForscoreCollectionManifest collection,
                                           archives::ForscoreImportOptions options, const std::string& source) {
  if (options.destination.empty()) options.destination = storage_.imports_dir(manifest_.user_key) / "forscore";
  // The hashes are gathered here, before the hand-over. A record without a hash is left out, as it
  // has nothing to be matched by.
  std::set<std::string> known;
  for (const auto& s : manifest_.scores)
    if (!s.sha256_hash.empty()) known.insert(s.sha256_hash);
  // Without a source there is no folder to name, so an empty path is passed instead of one derived
  // from empty text.
  submit(StageForscoreJob{std::move(collection), std::move(options), std::move(known),
                          source.empty() ? std::string() : forscore_staging_dir(source).string()});
}

// The error code form does not throw on a file system error, and a folder that is already gone
// counts as success, so this may be called more than once.
void LibraryManager::discard_forscore(const std::string& source) {
  std::error_code ec;
  fs::remove_all(forscore_staging_dir(source), ec);
}

void LibraryManager::export_tspak_async(const std::string& target, bool include_annotations) {
  archives::TspakExportOptions options;
  options.client = "desktop";
  options.app_version = services_.app_version;
  // The time is that of the request, not of the moment the worker gets to write the archive.
  options.created_at = lib::unix_now();
  options.include_annotations = include_annotations;
  submit(ExportTspakJob{manifest_, target, std::move(options)});
}

void LibraryManager::inspect_tspak_async(const std::string& archive) { submit(InspectTspakJob{archive, manifest_}); }

void LibraryManager::import_tspak_async(const std::string& archive, archives::ConflictPolicy policy) {
  fs::path staging = storage_.imports_dir(manifest_.user_key) / "tspak";
  submit(StageTspakJob{archive, staging.string(), archives::existing_scores(manifest_), policy});
}

}  // namespace client::library
