// The library worker's jobs, each run to its result on the worker's thread: a file added, a
// folder resynced, a zip, a library archive or a forScore package read, staged or written.
#include "client/src/library/worker.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <type_traits>

#include <fmt/format.h>

#include "client/src/archives/forscore_manifest.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/operations.hpp"

namespace client::library {

namespace {

// Read in large pieces into room made once for the size the file has (a file that grows while
// it is read is read to its end).
base::Result<std::vector<uint8_t>> read_whole(const std::string& path) {
  auto failed = [&](int e) {
    return base::err(fmt::format("{}: {}", path, std::error_code(e, std::generic_category()).message()));
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  struct stat st {};
  std::vector<uint8_t> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.resize(size_t(st.st_size));
  size_t have = 0;
  uint8_t probe[4096];
  for (;;) {
    // Once the room is full, a small read tells the end from more bytes.
    const bool full = have == bytes.size();
    const ssize_t n = full ? ::read(fd, probe, sizeof probe) : ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return failed(e);
    }
    if (n == 0) break;
    if (full) {
      bytes.resize(std::max<size_t>(bytes.size() * 2, 65'536));
      std::memcpy(bytes.data() + have, probe, size_t(n));
    }
    have += size_t(n);
  }
  ::close(fd);
  bytes.resize(have);
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> read_score_file(const lib::ScoreRecord& record, uint64_t max_bytes) {
  std::error_code ec;
  auto size = std::filesystem::file_size(record.file_path, ec);
  // A file far beyond the cap is not read at all: one byte more is enough to refuse it.
  if (!ec && size > max_bytes) return std::vector<uint8_t>(size_t(max_bytes) + 1, 0);
  auto bytes = read_whole(record.file_path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::optional<std::vector<uint8_t>> read_portable_sidecar(const lib::ScoreRecord& record) {
  auto bytes = read_whole(std::filesystem::path(record.file_path).replace_extension("zorv").string());
  if (!bytes) return std::nullopt;
  return sidecar::portable_sidecar_bytes(*bytes);
}

namespace {

// The answer of a job that stopped on an exception (`what` its text, if any): the same kind of
// answer as its own, failed with a sentence that names what the job was about.
JobResult failed_job(const Job& job, std::string what) {
  while (!what.empty() && what.back() == '.') what.pop_back();
  auto sentence = [&](const std::string& subject) {
    return what.empty() ? fmt::format("The work on {} stopped on an unexpected error.", subject)
                        : fmt::format("The work on {} stopped on an unexpected error: {}.", subject, what);
  };
  return std::visit(
      [&](const auto& j) -> JobResult {
        using J = std::decay_t<decltype(j)>;
        using archives::ForscoreImportError;
        using archives::TspakError;
        if constexpr (std::is_same_v<J, AddFileJob>) {
          return FileAdded{j.path, j.virtual_folder, base::err(sentence(j.path))};
        } else if constexpr (std::is_same_v<J, ImportZipJob>) {
          return ZipImported{j.zip_path, base::err(sentence(j.zip_path))};
        } else if constexpr (std::is_same_v<J, ResyncJob>) {
          return Resynced{j.root.id, base::err(sentence(j.root.root_path))};
        } else if constexpr (std::is_same_v<J, ExportTspakJob>) {
          return TspakExported{j.target, base::err(sentence(j.target))};
        } else if constexpr (std::is_same_v<J, InspectTspakJob>) {
          return TspakInspected{j.archive, TspakError{TspakError::Kind::Io, sentence(j.archive)}};
        } else if constexpr (std::is_same_v<J, StageTspakJob>) {
          return TspakStaged{j.archive, j.policy, TspakError{TspakError::Kind::Io, sentence(j.archive)}};
        } else if constexpr (std::is_same_v<J, InspectForscoreJob>) {
          return ForscoreInspected{j.source, ForscoreImportError{ForscoreImportError::Kind::Io, sentence(j.source)}};
        } else {
          return ForscoreStaged{j.collection, j.options, base::err(sentence(j.options.destination.string()))};
        }
      },
      job);
}

JobResult run_one(Job& job, const lib::FirstPageText& first_page);

}  // namespace

// The boundary of every job: an exception ends the job with a sentence, never the thread (nor,
// through std::terminate, the program with the user's unsaved marks).
JobResult run_job(Job job, const lib::FirstPageText& first_page) {
  try {
    return run_one(job, first_page);
  } catch (const std::exception& e) {
    return failed_job(job, e.what());
  } catch (...) {
    return failed_job(job, {});
  }
}

namespace {

JobResult run_one(Job& job, const lib::FirstPageText& first_page) {
  if (auto* add = std::get_if<AddFileJob>(&job)) {
    // The file is never held whole: a long score is being opened meanwhile.
    auto prepared = lib::prepare_file_on_disk(add->path);
    if (!prepared) return FileAdded{add->path, add->virtual_folder, base::err(prepared.error())};
    return FileAdded{add->path, add->virtual_folder, std::move(*prepared)};
  }
  if (auto* zip = std::get_if<ImportZipJob>(&job)) {
    std::string name = std::filesystem::path(zip->zip_path).filename().string();
    auto extracted = lib::extract_zip(zip->zip_path, zip->target_dir);
    if (!extracted)
      return ZipImported{zip->zip_path, base::err(fmt::format("{}: {}", zip->zip_path, extracted.error()))};
    return ZipImported{zip->zip_path, lib::prepare_extracted(zip->target_dir, extracted->paths, name),
                       extracted->left_out, std::move(extracted->renamed)};
  }
  if (auto* ex = std::get_if<ExportTspakJob>(&job)) {
    uint64_t cap = ex->options.max_pdf_bytes;
    auto r = archives::export_library_to_path(
        ex->manifest, ex->target, ex->options, [cap](const lib::ScoreRecord& s) { return read_score_file(s, cap); },
        [](const lib::ScoreRecord& s, const std::string&) { return read_portable_sidecar(s); });
    if (!r) return TspakExported{ex->target, base::err(fmt::format("{}: {}", ex->target, r.error()))};
    return TspakExported{ex->target, std::move(*r)};
  }
  if (auto* in = std::get_if<InspectTspakJob>(&job))
    return TspakInspected{in->archive, archives::inspect_tspak(in->archive, in->current)};
  if (auto* st = std::get_if<StageTspakJob>(&job)) {
    archives::Transcode transcode = [](std::span<const uint8_t> b, sidecar::ZorvLayout layout) {
      return sidecar::transcode(b, layout);
    };
    return TspakStaged{st->archive, st->policy,
                       archives::stage_tspak(st->archive, st->staging_dir, st->existing, st->policy, std::nullopt,
                                             transcode, archives::staging_limits())};
  }
  if (auto* fi = std::get_if<InspectForscoreJob>(&job))
    return ForscoreInspected{fi->source, archives::inspect_path(fi->source, fi->staging_dir)};
  if (auto* fs_ = std::get_if<StageForscoreJob>(&job)) {
    auto prepared = archives::stage_pdfs(fs_->collection, fs_->options.destination, fs_->known_hashes);
    if (!fs_->inspection_dir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(fs_->inspection_dir, ec);  // a failure leaves only a folder behind
    }
    if (!prepared) prepared = base::err(fmt::format("{}: {}", fs_->options.destination.string(), prepared.error()));
    return ForscoreStaged{std::move(fs_->collection), std::move(fs_->options), std::move(prepared)};
  }
  auto& re = std::get<ResyncJob>(job);
  lib::DirectorySyncEngine engine(re.root);
  auto changes = engine.scan_root(re.records);
  if (!changes) return Resynced{re.root.id, base::err(changes.error())};
  auto prepared = lib::prepare_new_scores(re.all_roots, *changes, first_page);
  return Resynced{re.root.id, std::make_pair(std::move(*changes), std::move(prepared))};
}

}  // namespace

// The worker's thread. When the controller goes (its job channel closed first) the thread is
// joined once its job is done, waiting at most kJoinWait; a job still running after that (a long
// scan) finishes on its own and is joined when the process ends.

}  // namespace client::library
