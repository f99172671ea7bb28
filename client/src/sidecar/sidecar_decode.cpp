#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/src/atomic_file.hpp"
#include "base/src/file_bytes.hpp"
#include "base/src/json.hpp"
#include "base/src/utf8.hpp"

namespace client::sidecar {

namespace {

constexpr std::array<SidecarLayout, 29> kLayouts = {{
    {"SidecarState", 37, false, false},    {"SidecarStateV27", 36, false, false}, {"SidecarStateV26", 35, false, false},
    {"SidecarStateV25", 35, true, false},  {"SidecarStateV24", 34, true, false},  {"SidecarStateV23", 33, true, false},
    {"SidecarStateV22", 31, true, false},  {"SidecarStateV21", 30, true, false},  {"SidecarStateV20", 29, true, false},
    {"SidecarStateV19", 28, true, false},  {"SidecarStateV18", 27, true, false},  {"SidecarStateV17", 26, true, false},
    {"SidecarStateV16", 25, true, false},  {"SidecarStateV15", 24, true, false},  {"SidecarStateV14", 22, true, false},
    {"SidecarStateV13", 21, true, false},  {"SidecarStateV12", 20, true, false},  {"SidecarStateV11", 18, false, false},
    {"SidecarStateV10", 17, false, false}, {"SidecarStateV9", 16, false, false},  {"SidecarStateV8", 15, false, false},
    {"SidecarStateV7", 14, false, false},  {"SidecarStateV6", 13, false, false},  {"SidecarStateV5", 12, false, false},
    {"SidecarStateV4", 11, false, false},  {"SidecarStateV3", 10, false, false},  {"SidecarStateV2", 8, false, false},
    {"SidecarStateV1", 7, false, false},   {"SidecarStateV0", 6, false, true},
}};

}  // namespace

std::span<const SidecarLayout> sidecar_layouts() { return kLayouts; }

base::Result<SidecarState> decode_shapes(std::span<const std::uint8_t> bytes, bool strict) {
  auto current = zorv_layout::read(kLayouts[0], bytes, strict);
  if (current) return current;
  for (std::size_t i = 1; i < kLayouts.size(); ++i) {
    auto r = zorv_layout::read(kLayouts[i], bytes, strict);
    if (r) return r;
  }
  if (!strict) {
    // A key the form does not know is skipped whatever it holds: the reader keeps the arrays and
    // objects it has open in a list of its own, so only the file's size bounds their nesting.
    base::json::ReadOptions options;
    options.max_depth = std::numeric_limits<int>::max();
    auto json = base::json::read<SidecarState>(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), options);
    if (json) return json;
  }
  return current;
}

base::Result<SidecarState> decode_sidecar(std::span<const std::uint8_t> bytes) {
  auto result = [&]() -> base::Result<SidecarState> {
    if (auto s = decode_shapes(bytes, true)) return s;
    if (auto p = prefix_len(bytes)) {
      if (auto stripped = without_authorship_log(bytes, *p)) {
        if (auto s = decode_shapes(*stripped, true)) return s;
      }
    }
    return decode_shapes(bytes, false);
  }();
  return result;
}

std::optional<Bytes> without_authorship_log(std::span<const std::uint8_t> bytes, std::uint64_t prefix) {
  const std::uint64_t n = bytes.size();
  if (prefix == n) return Bytes(bytes.begin(), bytes.end());
  if (prefix > n || n - prefix < 8) return std::nullopt;
  auto u64 = [&](std::uint64_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<std::uint64_t>(i)];
    return v;
  };
  const std::uint64_t count = u64(prefix);
  std::uint64_t pos = prefix + 8;
  for (std::uint64_t k = 0; k < count; ++k) {
    if (n - pos < 8) return std::nullopt;
    const std::uint64_t len = u64(pos);
    pos += 8;
    if (len > n - pos) return std::nullopt;
    pos += len;
  }
  Bytes out;
  out.reserve(static_cast<std::size_t>(prefix + (n - pos)));
  out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(prefix));
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
  return out;
}

std::optional<Bytes> transcode(std::span<const std::uint8_t> bytes, ZorvLayout layout) {
  // An "android" archive's files carry an authorship-log block after their 11th field, which
  // goes before the file is stored; a block that does not walk to within the file refuses it.
  // A desktop archive's files are taken as they are.
  Bytes candidate;
  const std::optional<std::uint64_t> prefix = prefix_len(bytes);
  if (layout == ZorvLayout::Android && prefix) {
    auto stripped = without_authorship_log(bytes, *prefix);
    if (!stripped) return std::nullopt;
    candidate = std::move(*stripped);
  } else {
    candidate.assign(bytes.begin(), bytes.end());
  }
  auto state = decode_sidecar(candidate);
  if (!state) return std::nullopt;
  // The file is kept in its own layout, not encoded again, unless it names the PDF where it lay on
  // the machine that made the archive: no place to open here (the archive brings the PDF as an
  // entry of its own), so it is written again, in the current layout, without that path.
  if (!state->pdf_path) return candidate;
  state->pdf_path.reset();
  return encode_sidecar(*state);
}

std::optional<Bytes> portable_sidecar_bytes(std::span<const std::uint8_t> bytes) {
  auto state = decode_sidecar(bytes);
  if (!state) return std::nullopt;
  state->pdf_path.reset();
  state->embedded_pdf.reset();
  return encode_sidecar(*state);
}

namespace {

uint64_t read_u64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads `n` bytes at `offset` into `out`; false on a short read or an error.
bool read_at(int fd, uint8_t* out, std::size_t n, uint64_t offset) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, out, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    out += r;
    n -= static_cast<std::size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

}  // namespace

base::Result<SidecarState> load_sidecar(const std::filesystem::path& file, EmbeddedPdf kept) {
  base::ReadOnlyFile fd(file);
  if (fd.get() < 0)
    return base::err("The annotations file " + file.string() + " could not be opened: " + std::strerror(errno) + ".");
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return base::err("The annotations file " + file.string() + " could not be read.");
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const auto failed_read = [&] { return base::err("The annotations file " + file.string() + " could not be read."); };
  Bytes head(static_cast<std::size_t>(std::min<uint64_t>(size, 1u << 16)));
  if (!read_at(fd.get(), head.data(), head.size(), 0)) return failed_read();

  // Where the embedded PDF lies, when the file starts like a layout that carries one.
  std::optional<std::pair<uint64_t, uint64_t>> pdf;  // offset of the tag byte, length
  uint64_t at = 0;
  if (!head.empty() && head[0] == 0)
    at = 1;
  else if (head.size() >= 9 && head[0] == 1 && read_u64(&head[1]) <= head.size())
    at = 9 + read_u64(&head[1]);
  if (at > 0 && at + 9 <= head.size() && head[at] == 1) {
    const uint64_t len = read_u64(&head[at + 1]);
    if (len <= size - (at + 9)) pdf = std::pair{at, len};
  }
  if (!pdf) {
    Bytes whole(static_cast<std::size_t>(size));
    if (!read_at(fd.get(), whole.data(), whole.size(), 0)) return failed_read();
    return decode_sidecar(whole);
  }
  const auto [tag_at, len] = *pdf;
  const uint64_t pdf_at = tag_at + 9;
  Bytes embedded(static_cast<std::size_t>(kept == EmbeddedPdf::Read ? len : 0));
  if (!read_at(fd.get(), embedded.data(), embedded.size(), pdf_at)) return failed_read();
  // The file with an empty PDF in its place: every layout that holds a PDF reads it exactly as
  // the file itself, and the PDF goes back in afterwards.
  const uint64_t tail_at = pdf_at + len;
  Bytes rest(static_cast<std::size_t>(tag_at + 9 + (size - tail_at)), 0);
  std::memcpy(rest.data(), head.data(), static_cast<std::size_t>(tag_at + 1));
  if (!read_at(fd.get(), rest.data() + tag_at + 9, static_cast<std::size_t>(size - tail_at), tail_at))
    return failed_read();
  if (auto state = decode_shapes(rest, true); state && state->embedded_pdf) {
    state->embedded_pdf = std::move(embedded);
    return state;
  }
  Bytes whole(static_cast<std::size_t>(size));
  if (!read_at(fd.get(), whole.data(), whole.size(), 0)) return failed_read();
  return decode_sidecar(whole);
}

bool looks_like_pdf(std::span<const std::uint8_t> head) {
  return head.size() >= 5 && std::memcmp(head.data(), "%PDF-", 5) == 0;
}

OpenedSidecar open_sidecar(const std::filesystem::path& file, std::uint64_t unix_secs, EmbeddedPdf embedded) {
  OpenedSidecar out;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return out;
  auto state = load_sidecar(file, embedded);
  if (state) {
    out.state = std::move(*state);
    return out;
  }
  const std::string name = base::utf8_lossy(file.filename().string());
  auto aside = base::set_aside(file, unix_secs);
  out.problem = aside ? fmt::format("The marks in {} could not be read: {} They were kept as {}.", name, state.error(),
                                    base::utf8_lossy(aside->filename().string()))
                      : fmt::format("The marks in {} could not be read: {} They could not be set aside ({}), so "
                                    "new marks may replace them: copy the file somewhere safe.",
                                    name, state.error(), aside.error());
  return out;
}

OpenedSidecar open_sidecar(const std::filesystem::path& file, EmbeddedPdf embedded) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return open_sidecar(file, static_cast<std::uint64_t>(std::max<std::int64_t>(0, now.count())), embedded);
}

}  // namespace client::sidecar
