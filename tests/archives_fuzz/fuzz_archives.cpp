// libFuzzer entry: bytes from an outside archive. Whatever they hold, reading must not crash,
// hang or grow past the caps it was given; what it writes stays inside the folder it was given,
// with no link among it; the texts' readers never fail and keep their items in order.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include <zlib.h>

#include "client/src/archives/forscore_index.hpp"
#include "client/src/archives/forscore_plist.hpp"
#include "client/src/archives/read_limits.hpp"
#include "client/src/archives/tspak.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/manifest.hpp"

namespace ar = client::archives;
namespace fs = std::filesystem;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Small caps, so that a seed that expands is cut off quickly.
[[maybe_unused]] ar::ForscoreLimits small_caps() { return {4u << 20, 16u << 20, 100, 65'536}; }

#ifdef FUZZ_4SC
// Input that is not gzip is wrapped in gzip first, so that the property-list reader behind it is
// fuzzed too: mutations of a compressed stream seldom get through its checksum.
std::vector<uint8_t> gzipped(std::span<const uint8_t> in) {
  z_stream z{};
  check(deflateInit2(&z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())) + 32);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  check(deflate(&z, Z_FINISH) == Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
#endif

#ifdef FUZZ_ZIP
// Every file under `folder` lies inside it and none is a link.
void check_inside(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    check(!it->is_symlink());
    const auto rel = it->path().lexically_relative(folder);
    check(!rel.empty() && rel.begin()->string() != "..");
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
#ifdef FUZZ_4SC
  const auto caps = small_caps();
  uint64_t total = 0;
  std::vector<uint8_t> wrapped;
  if (size < 2 || data[0] != 0x1F || data[1] != 0x8B) {
    wrapped = gzipped(input);
    input = wrapped;
  }
  auto item = ar::unpack_4sc_with(input, caps, total, "fuzz.4sc");
  check(total <= caps.max_total_bytes + 65'536);
  if (auto* e = std::get_if<ar::ForscoreImportError>(&item)) check(!e->message().empty());
#endif
#ifdef FUZZ_TEXT
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto rows = ar::parse_csv(text);
  check(rows.size() <= size + 1);
  if (auto set = ar::parse_setlist_xml(text))
    for (std::size_t i = 1; i < set->second.size(); ++i) check(set->second[i - 1].sequence <= set->second[i].sequence);
#endif
#ifdef FUZZ_ZIP
  static const fs::path work = fs::temp_directory_path() / ("archives-fuzz-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  const fs::path file = work / "input.zip";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const auto caps = small_caps();
  uint64_t total = 0;
  auto opened = ar::open_tspak(file, caps, total);
  check(total <= caps.max_total_bytes + 65'536);
  if (auto* e = std::get_if<ar::TspakError>(&opened)) check(!e->message().empty());
  auto preview = ar::inspect_tspak(file, shared::library::UserLibraryManifest::new_(""));
  if (auto* p = std::get_if<ar::TspakPreview>(&preview)) check(p->new_scores <= p->score_count);
  total = 0;
  ar::Transcode same = [](std::span<const uint8_t> b, ar::ZorvLayout) { return std::optional<ar::Bytes>(ar::Bytes(b.begin(), b.end())); };
  auto staged = ar::stage_tspak(file, work / "tspak", {}, ar::ConflictPolicy::TakeArchive, std::nullopt, same, caps);
  if (auto* s = std::get_if<ar::StagedTspak>(&staged))
    for (const auto& [hash, pdf] : s->staged) check(pdf.size <= caps.max_entry_bytes);
  check_inside(work / "tspak");
  total = 0;
  auto unpacked = ar::unpack_zip_with(file, work / "forscore", caps, total);
  if (unpacked)
    for (const auto& e : *unpacked.value) check(e.size <= caps.max_entry_bytes);
  check_inside(work / "forscore");
  auto plain = shared::library::extract_zip(file.string(), (work / "plain").string(), caps);
  check_inside(work / "plain");
  (void)plain;
  fs::remove_all(work, ec);
#endif
  return 0;
}
