#include "client/src/archives/tspak.hpp"

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "base/src/atomic_file.hpp"
#include "client/src/archives/archives_codec.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/identity.hpp"

namespace client::archives {

namespace fs = std::filesystem;

namespace {

std::string system_text(int code) { return std::error_code(code, std::generic_category()).message(); }

}  // namespace

std::string_view layout_text(ZorvLayout layout) {
  return layout == ZorvLayout::Android ? "android" : "desktop-ios";
}

std::string TspakError::message() const {
  switch (kind) {
    case Kind::NotTspak: return "This is not a Tessaline library.";
    case Kind::NewerVersion:
      return "This library was exported by a newer version of Tessaline. Update Tessaline to import it.";
    case Kind::EntryOutsideFolder: return fmt::format("refused an archive entry outside the import folder: {}", text);
    case Kind::EntryTooLarge: return fmt::format("refused an entry that expands too far: {}", text);
    case Kind::Damaged: return fmt::format("the library archive is damaged: {}", text);
    case Kind::Io: return text;
  }
  return text;
}

TspakError TspakError::from(const ForscoreImportError& e) {
  using F = ForscoreImportError::Kind;
  switch (e.kind) {
    case F::EntryOutsideFolder: return {Kind::EntryOutsideFolder, e.text};
    case F::EntryTooLarge: return {Kind::EntryTooLarge, e.text};
    case F::Io: return {Kind::Io, e.text};
    default: return {Kind::Damaged, e.message()};
  }
}

// ---- reading --------------------------------------------------------------------------------

struct ZipHandle {
  zip_t* z = nullptr;
  ~ZipHandle() {
    if (z) zip_discard(z);
  }
};

ForscoreLimits preview_limits() { return {262'144'000, 268'435'456, 100, 65'536}; }
ForscoreLimits staging_limits() { return {262'144'000, 68'719'476'736ULL, 100, 65'536}; }

namespace {

struct EntryFile {
  zip_file_t* f = nullptr;
  ~EntryFile() {
    if (f) zip_fclose(f);
  }
};

// The index of an entry by its exact name; none when absent; an error for any other failure.
TspakResult<std::optional<zip_uint64_t>> locate(zip_t* z, const std::string& name) {
  zip_int64_t i = zip_name_locate(z, name.c_str(), 0);
  if (i >= 0) return std::optional<zip_uint64_t>(zip_uint64_t(i));
  zip_error_t* e = zip_get_error(z);
  if (zip_error_code_zip(e) == ZIP_ER_NOENT) {
    zip_error_clear(z);
    return std::optional<zip_uint64_t>();
  }
  return TspakError{TspakError::Kind::Damaged, zip_error_strerror(e)};
}

}  // namespace

TspakResult<std::optional<Bytes>> read_entry(const OpenTspak& open, const std::string& name,
                                             const ForscoreLimits& limits, uint64_t& running_total) {
  zip_t* z = open.archive->z;
  auto at = locate(z, name);
  if (auto* e = std::get_if<TspakError>(&at)) return *e;
  auto index = std::get<0>(at);
  if (!index) return std::optional<Bytes>();
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, *index, 0, &st) != 0) return TspakError{TspakError::Kind::Damaged, zip_strerror(z)};
  EntryFile f{zip_fopen_index(z, *index, 0)};
  if (!f.f) return TspakError{TspakError::Kind::Damaged, zip_strerror(z)};
  uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  auto bytes = read_capped(zip_entry_reader(f.f), compressed, limits, running_total, name);
  if (!bytes) return TspakError::from(*bytes.error);
  return std::optional<Bytes>(std::move(*bytes.value));
}

std::set<std::string> names_of(const OpenTspak& open) {
  std::set<std::string> out;
  zip_int64_t n = zip_get_num_entries(open.archive->z, 0);
  for (zip_int64_t i = 0; i < n; ++i) out.insert(entry_name_text(open.archive->z, zip_uint64_t(i)));
  return out;
}

TspakResult<OpenTspak> open_tspak(const fs::path& path, const ForscoreLimits& limits, uint64_t& running_total) {
  {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", path.string(), system_text(errno))};
  }
  int code = 0;
  auto handle = std::make_shared<ZipHandle>();
  handle->z = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!handle->z) return TspakError{TspakError::Kind::NotTspak, {}};
  zip_int64_t n = zip_get_num_entries(handle->z, 0);
  for (zip_int64_t i = 0; i < n; ++i)
    if (auto bad = validate_entry_name(entry_name_text(handle->z, zip_uint64_t(i))))
      return TspakError::from(*bad);

  OpenTspak open{{}, {}, handle};
  auto header_bytes = read_entry(open, "tspak.json", limits, running_total);
  if (auto* e = std::get_if<TspakError>(&header_bytes)) return *e;
  auto& hb = std::get<0>(header_bytes);
  if (!hb) return TspakError{TspakError::Kind::NotTspak, {}};
  auto header = read_header(std::string_view(reinterpret_cast<const char*>(hb->data()), hb->size()));
  if (!header || !sidecar::parse_zorv_layout(header->annotation_layout)) return TspakError{TspakError::Kind::NotTspak, {}};
  if (header->format != "tessaline-library") return TspakError{TspakError::Kind::NotTspak, {}};
  if (header->version >= 2) return TspakError{TspakError::Kind::NewerVersion, {}};
  open.header = *header;

  auto lib_bytes = read_entry(open, "library.json", limits, running_total);
  if (auto* e = std::get_if<TspakError>(&lib_bytes)) return *e;
  auto& lb = std::get<0>(lib_bytes);
  if (!lb) return TspakError{TspakError::Kind::Damaged, "library.json is absent"};
  std::string_view text(reinterpret_cast<const char*>(lb->data()), lb->size());
  const LibraryText kind = library_text_kind(text);
  if (kind == LibraryText::NotJson) {
    auto strict = lib::read_manifest_text(text);
    return TspakError{TspakError::Kind::Damaged, strict ? std::string("not JSON") : strict.error()};
  }
  if (kind == LibraryText::Newer) return TspakError{TspakError::Kind::NewerVersion, {}};
  auto manifest = lib::read_manifest_parsed(text);
  if (!manifest) return TspakError{TspakError::Kind::Damaged, manifest.error()};
  open.manifest = std::move(*manifest);
  return open;
}

namespace {

bool is_annotation_entry(std::string_view name) {
  if (name.size() != 81 || !name.starts_with("annotations/") || !name.ends_with(".zorv")) return false;
  return lib::is_digest_text(name.substr(12, 64));
}

// The library's setlist an archive setlist stands for: same creation time and id, failing that
// same creation time and name.
std::optional<size_t> matching_setlist(const lib::UserLibraryManifest& m, const lib::SetlistRecord& s) {
  for (size_t i = 0; i < m.setlists.size(); ++i)
    if (m.setlists[i].created_at == s.created_at && m.setlists[i].id == s.id) return i;
  for (size_t i = 0; i < m.setlists.size(); ++i)
    if (m.setlists[i].created_at == s.created_at && m.setlists[i].name == s.name) return i;
  return std::nullopt;
}

}  // namespace

TspakResult<TspakPreview> inspect_tspak(const fs::path& path, const lib::UserLibraryManifest& current) {
  uint64_t total = 0;
  auto opened = open_tspak(path, preview_limits(), total);
  if (auto* e = std::get_if<TspakError>(&opened)) return *e;
  const auto& open = std::get<OpenTspak>(opened);
  auto names = names_of(open);
  TspakPreview p;
  std::set<std::string> have;
  for (const auto& s : current.scores)
    if (!s.sha256_hash.empty()) have.insert(s.sha256_hash);
  for (const auto& r : open.manifest.scores) {
    if (!names.count(score_entry_for(r, r.sha256_hash))) continue;
    ++p.score_count;
    if (!r.sha256_hash.empty() && have.count(r.sha256_hash)) ++p.already_in_library;
    if (p.sample_titles.size() < 20) p.sample_titles.push_back(r.title);
  }
  uint64_t uncounted = open.manifest.scores.size() - p.score_count;
  if (uncounted > 0)
    p.warnings.push_back(fmt::format("{} {} listed without a PDF and will be skipped.", uncounted,
                                     uncounted == 1 ? "score is" : "scores are"));
  p.new_scores = p.score_count - p.already_in_library;
  for (const auto& s : open.manifest.setlists)
    if (matching_setlist(current, s)) ++p.existing_setlists;
  p.annotation_count = uint64_t(std::count_if(names.begin(), names.end(), is_annotation_entry));
  p.client = open.header.client;
  p.app_version = open.header.app_version;
  p.created_at = open.header.created_at;
  p.has_annotations = open.header.has_annotations;
  p.total_pdf_bytes = open.header.total_pdf_bytes;
  p.setlist_count = open.manifest.setlists.size();
  p.library_count = open.manifest.libraries.size();
  p.virtual_folder_count = open.manifest.virtual_folders.size();
  return p;
}

// ---- import ---------------------------------------------------------------------------------

std::string_view policy_label(ConflictPolicy policy) {
  return policy == ConflictPolicy::KeepMine ? "Keep mine" : "Take the archive's";
}

std::map<std::string, ExistingScore> existing_scores(const lib::UserLibraryManifest& manifest) {
  std::map<std::string, ExistingScore> out;
  for (const auto& s : manifest.scores)
    if (!s.sha256_hash.empty()) out[s.sha256_hash] = ExistingScore{s.file_path, s.missing};
  return out;
}

namespace {

// A file being written, with the SHA-256 of exactly the bytes written.
class HashingWriter {
 public:
  explicit HashingWriter(std::FILE* f) : f_(f), ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~HashingWriter() { EVP_MD_CTX_free(ctx_); }
  HashingWriter(const HashingWriter&) = delete;
  HashingWriter& operator=(const HashingWriter&) = delete;
  bool write(std::span<const uint8_t> b, std::string& error) {
    size_t done = 0;
    while (done < b.size()) {
      size_t n = std::fwrite(b.data() + done, 1, b.size() - done, f_);
      if (n == 0) {
        if (errno == EINTR) continue;
        error = system_text(errno);
        return false;
      }
      EVP_DigestUpdate(ctx_, b.data() + done, n);
      done += n;
    }
    return true;
  }
  std::string hex() {
    std::array<uint8_t, 32> d{};
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx_, d.data(), &len);
    return lib::hex(d);
  }

 private:
  std::FILE* f_;
  EVP_MD_CTX* ctx_;
};

struct Stager {
  const OpenTspak& open;
  const std::set<std::string>& names;
  const fs::path& staging;
  const std::optional<fs::path>& sidecar_folder;
  const Transcode& transcode;
  const ForscoreLimits& limits;
  uint64_t& total;
  StagedTspak& out;

  // Places the PDF of `h`; an error ends staging, false means skipped.
  TspakResult<bool> stage_pdf(const lib::ScoreRecord& r, const std::string& h) {
    std::string entry = score_entry_for(r, h);
    if (!lib::is_digest_text(h) || !names.count(entry)) {
      ++out.pdfs_skipped;
      return false;
    }
    std::string last = r.file_name();
    std::string target = safe_score_name(r, last.empty() ? r.title : last);
    zip_t* z = open.archive->z;
    auto at = locate(z, entry);
    if (auto* e = std::get_if<TspakError>(&at)) return *e;
    auto index = *std::get<0>(at);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) return TspakError{TspakError::Kind::Damaged, zip_strerror(z)};
    EntryFile f{zip_fopen_index(z, index, 0)};
    if (!f.f) return TspakError{TspakError::Kind::Damaged, zip_strerror(z)};
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limits.max_entry_bytes)
      return TspakError{TspakError::Kind::EntryTooLarge, entry};
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (ec) return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", staging.string(), ec.message())};
    fs::path temp = staging / fmt::format(".{}.part", h);
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", temp.string(), system_text(errno))};
    HashingWriter writer(file);
    uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    auto copied = copy_capped(
        zip_entry_reader(f.f), [&](std::span<const uint8_t> b, std::string& e) { return writer.write(b, e); },
        compressed, limits, total, entry);
    bool closed = std::fclose(file) == 0;
    if (!copied || !closed) {
      fs::remove(temp, ec);
      if (!copied) return TspakError::from(*copied.error);
      return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", temp.string(), system_text(errno))};
    }
    if (writer.hex() != h) {
      fs::remove(temp, ec);
      ++out.pdfs_skipped;
      return false;
    }
    std::string stem = target, ext = "pdf";
    if (auto dot = target.rfind('.'); dot != std::string::npos) {
      stem = target.substr(0, dot);
      ext = target.substr(dot + 1);
    }
    for (uint64_t n = 1;; ++n) {
      fs::path candidate = staging / (n == 1 ? target : fmt::format("{} ({}).{}", stem, n, ext));
      if (!fs::exists(fs::symlink_status(candidate))) {
        fs::rename(temp, candidate, ec);
        if (ec) {
          std::error_code ignored;
          fs::remove(temp, ignored);
          return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", candidate.string(), ec.message())};
        }
        out.staged[h] = StagedPdf{candidate.string(), *copied.value};
        return true;
      }
      if (auto same = lib::sha256_file(candidate.string()); same && *same == h) {
        fs::remove(temp, ec);
        out.staged[h] = StagedPdf{candidate.string(), *copied.value};
        return true;
      }
    }
  }

  std::optional<TspakError> apply_sidecar(const std::string& h, const std::string& pdf_path) {
    std::string entry = fmt::format("annotations/{}.zorv", h);
    if (!names.count(entry)) return std::nullopt;
    fs::path target = sidecar_folder ? *sidecar_folder / (h + ".zorv") : fs::path(pdf_path).replace_extension("zorv");
    auto bytes = read_entry(open, entry, limits, total);
    if (auto* e = std::get_if<TspakError>(&bytes)) return *e;
    auto& b = std::get<0>(bytes);
    if (!b) return std::nullopt;
    auto converted = transcode(*b, *sidecar::parse_zorv_layout(open.header.annotation_layout));
    if (!converted) {
      ++out.annotations_failed;
      return std::nullopt;
    }
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !base::write_file_atomic(target, std::span<const uint8_t>(*converted))) {
      ++out.annotations_failed;
      return std::nullopt;
    }
    ++out.annotations_written;
    out.annotated.insert(h);
    return std::nullopt;
  }
};

}  // namespace

TspakResult<StagedTspak> stage_tspak(const fs::path& archive, const fs::path& staging,
                                     const std::map<std::string, ExistingScore>& existing, ConflictPolicy policy,
                                     const std::optional<fs::path>& sidecar_folder, const Transcode& transcode,
                                     const ForscoreLimits& limits) {
  uint64_t total = 0;
  auto opened = open_tspak(archive, limits, total);
  if (auto* e = std::get_if<TspakError>(&opened)) return *e;
  const auto& open = std::get<OpenTspak>(opened);
  auto names = names_of(open);
  StagedTspak out;
  out.header = open.header;
  out.manifest = open.manifest;
  Stager st{open, names, staging, sidecar_folder, transcode, limits, total, out};
  std::set<std::string> handled;
  for (const auto& r : open.manifest.scores) {
    const std::string& h = r.sha256_hash;
    if (!handled.insert(h).second) continue;
    auto known = existing.find(h);
    if (known != existing.end() && !known->second.missing) {
      if (names.count(fmt::format("annotations/{}.zorv", h))) {
        if (policy == ConflictPolicy::TakeArchive) {
          if (auto e = st.apply_sidecar(h, known->second.file_path)) return *e;
        } else {
          ++out.annotations_kept;
        }
      }
      continue;
    }
    auto placed = st.stage_pdf(r, h);
    if (auto* e = std::get_if<TspakError>(&placed)) return *e;
    if (!std::get<bool>(placed)) continue;
    if (auto e = st.apply_sidecar(h, out.staged[h].path)) return *e;
  }
  return out;
}

TspakImportResult ingest_staged(lib::UserLibraryManifest& m, const StagedTspak& s, ConflictPolicy policy,
                                uint64_t now) {
  TspakImportResult res;
  bool take = policy == ConflictPolicy::TakeArchive;
  bool had_default = std::any_of(m.libraries.begin(), m.libraries.end(), [](const auto& l) { return l.is_default; });
  for (const auto& a : s.manifest.libraries) {
    auto it = std::find_if(m.libraries.begin(), m.libraries.end(), [&](const auto& l) { return l.id == a.id; });
    if (it != m.libraries.end()) {
      if (take) it->name = a.name;
    } else {
      m.libraries.push_back(lib::LibraryDefinition{a.id, a.name, a.is_default && !had_default, a.created_at});
    }
  }
  std::set<std::string> k;
  for (const auto& l : m.libraries) k.insert(l.id);
  auto keep_libraries = [&](const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids)
      if (k.count(id)) out.push_back(id);
    if (out.empty()) out.push_back("default");
    return out;
  };
  for (const auto& v : s.manifest.virtual_folders) m.add_virtual_folder(v);

  std::map<std::string, std::string> id_map;
  std::set<std::string> mapped_to;
  for (const auto& r : s.manifest.scores) {
    const std::string& h = r.sha256_hash;
    auto pit = s.staged.find(h);
    const StagedPdf* p = pit == s.staged.end() ? nullptr : &pit->second;
    lib::ScoreRecord* t = nullptr;
    if (!h.empty())
      for (auto& x : m.scores)
        if (x.sha256_hash == h) {
          t = &x;
          break;
        }
    if (t) {
      if (mapped_to.count(t->id)) {
        id_map[r.id] = t->id;
        continue;
      }
      ++res.matched;
      if (p && t->missing) {
        t->file_path = p->path;
        t->file_size = p->size;
        t->file_mtime = 0;
        t->root_id.reset();
        t->relative_path.reset();
        t->missing = false;
        ++res.relinked;
      }
      if (take) {
        t->library_ids = keep_libraries(r.library_ids);
        t->title = r.title;
        t->composers = r.composers;
        t->arrangers = r.arrangers;
        t->genres = r.genres;
        t->tags = r.tags;
        t->rating = r.rating;
        t->difficulty = r.difficulty;
        t->key_signature = r.key_signature;
        t->duration_seconds = r.duration_seconds;
        t->notes = r.notes;
        t->confidence = r.confidence;
        t->blank_color = r.blank_color;
        t->virtual_folder_path = r.virtual_folder_path;
        if (r.page_count != 0) t->page_count = r.page_count;
        t->last_opened = std::max(t->last_opened, r.last_opened);
        for (const auto& b : r.bookmarks) {
          auto same = std::find_if(t->bookmarks.begin(), t->bookmarks.end(), [&](const auto& x) { return x.id == b.id; });
          if (same != t->bookmarks.end())
            *same = b;
          else
            t->bookmarks.push_back(b);
        }
        ++res.updated;
      }
      if (s.annotated.count(h)) t->annotated = true;
      if (t->virtual_folder_path) m.add_virtual_folder(*t->virtual_folder_path);
      id_map[r.id] = t->id;
      mapped_to.insert(t->id);
      continue;
    }
    if (!p) continue;
    lib::ScoreRecord n = r;
    n.id = lib::unique_id(m, h);
    n.file_path = p->path;
    n.file_size = p->size;
    n.file_mtime = 0;
    n.root_id.reset();
    n.relative_path.reset();
    n.missing = false;
    n.annotated = s.annotated.count(h) > 0;
    n.library_ids = keep_libraries(r.library_ids);
    if (n.date_added == 0) n.date_added = now;
    res.added_ids.push_back(n.id);
    id_map[r.id] = n.id;
    mapped_to.insert(n.id);
    if (n.virtual_folder_path) m.add_virtual_folder(*n.virtual_folder_path);
    m.scores.push_back(std::move(n));
  }

  for (const auto& a : s.manifest.setlists) {
    lib::SetlistRecord sl = a;
    sl.items.clear();
    for (const auto& item : a.items) {
      auto to = id_map.find(item.score_id);
      if (to == id_map.end()) continue;
      lib::SetlistItem kept = item;
      kept.score_id = to->second;
      sl.items.push_back(std::move(kept));
    }
    for (size_t i = 0; i < sl.items.size(); ++i) sl.items[i].sequence = i;
    if (sl.library_id && !k.count(*sl.library_id)) sl.library_id.reset();
    if (auto match = matching_setlist(m, sl)) {
      if (take) {
        auto& target = m.setlists[*match];
        target.name = sl.name;
        target.items = sl.items;
        target.library_id = sl.library_id;
        target.updated_at = sl.updated_at;
        ++res.setlists_updated;
      }
      continue;
    }
    auto taken = [&](const std::string& id) {
      return std::any_of(m.setlists.begin(), m.setlists.end(), [&](const auto& x) { return x.id == id; });
    };
    if (taken(sl.id)) {
      for (uint64_t n = m.setlists.size();; ++n) {
        std::string id = fmt::format("set_{}_{}", now, n);
        if (!taken(id)) {
          sl.id = id;
          break;
        }
      }
    }
    m.setlists.push_back(std::move(sl));
    ++res.setlists_added;
  }
  res.annotations_written = s.annotations_written;
  res.annotations_kept = s.annotations_kept;
  res.annotations_failed = s.annotations_failed;
  res.pdfs_skipped = s.pdfs_skipped;
  return res;
}

}  // namespace client::archives
