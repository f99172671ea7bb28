#include "client/src/sidecar/sidecar_decode.hpp"

#include <array>
#include <cstring>
#include <tuple>
#include <utility>

#include "base/src/codec.hpp"
#include "base/src/json.hpp"

namespace client::sidecar {

namespace {

constexpr std::size_t kFingerboards = 18;  // index of `violin_fingerboards`
constexpr std::size_t kEmbeddedPdf = 1;

constexpr std::array<SidecarLayout, 29> kLayouts = {{
    {"SidecarState", 37, false, false},   {"SidecarStateV27", 36, false, false},
    {"SidecarStateV26", 35, false, false}, {"SidecarStateV25", 35, true, false},
    {"SidecarStateV24", 34, true, false},  {"SidecarStateV23", 33, true, false},
    {"SidecarStateV22", 31, true, false},  {"SidecarStateV21", 30, true, false},
    {"SidecarStateV20", 29, true, false},  {"SidecarStateV19", 28, true, false},
    {"SidecarStateV18", 27, true, false},  {"SidecarStateV17", 26, true, false},
    {"SidecarStateV16", 25, true, false},  {"SidecarStateV15", 24, true, false},
    {"SidecarStateV14", 22, true, false},  {"SidecarStateV13", 21, true, false},
    {"SidecarStateV12", 20, true, false},  {"SidecarStateV11", 18, false, false},
    {"SidecarStateV10", 17, false, false}, {"SidecarStateV9", 16, false, false},
    {"SidecarStateV8", 15, false, false},  {"SidecarStateV7", 14, false, false},
    {"SidecarStateV6", 13, false, false},  {"SidecarStateV5", 12, false, false},
    {"SidecarStateV4", 11, false, false},  {"SidecarStateV3", 10, false, false},
    {"SidecarStateV2", 8, false, false},   {"SidecarStateV1", 7, false, false},
    {"SidecarStateV0", 6, false, true},
}};

// The first 11 fields, which every layout from V4 on begins with.
struct ThroughLigados {
  std::optional<std::string> pdf_path;
  std::optional<Bytes> embedded_pdf;
  ById<model::StrokeData> strokes;
  ById<model::TextData> texts;
  ById<model::BarreData> barres;
  ById<model::CommentData> comments;
  ById<model::AudioData> audios;
  ById<model::ZorvStampData> zorv_stamps;
  ById<model::LhStampData> lh_stamps;
  ById<model::StringStampData> string_stamps;
  ById<model::LigadoData> ligados;
  TESSALINE_RECORD(ThroughLigados, pdf_path, embedded_pdf, strokes, texts, barres, comments, audios, zorv_stamps,
                   lh_stamps, string_stamps, ligados)
};

bool holds(const SidecarLayout& l, std::size_t field) {
  if (l.no_embedded_pdf) return field != kEmbeddedPdf && field < static_cast<std::size_t>(l.fields) + 1;
  return field < l.fields;
}

struct FieldReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  std::string error;

  template <class T>
  bool next(T& out) {
    std::size_t used = 0;
    auto r = base::decode_prefix<T>(bytes.subspan(at), used);
    if (!r) {
      error = r.error();
      return false;
    }
    out = std::move(*r);
    at += used;
    return true;
  }
};

template <std::size_t... I>
base::Result<SidecarState> read_fields(const SidecarLayout& layout, std::span<const std::uint8_t> bytes, bool strict,
                                       std::index_sequence<I...>) {
  SidecarState state;
  auto tie = base::field_tie(state);
  FieldReader reader{bytes};
  bool ok = true;
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    if (!ok || !holds(layout, K)) return;
    if constexpr (K == kFingerboards) {
      if (layout.fingerboards_v1) {
        ById<shared::violin_fingerboard::ViolinFingerboardDataV1> old;
        ok = reader.next(old);
        if (ok) state.violin_fingerboards = shared::violin_fingerboard::upgrade_v1(std::move(old));
        return;
      }
    }
    ok = reader.next(std::get<K>(tie));
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
  if (!ok) return base::err(reader.error);
  if (strict && reader.at != bytes.size())
    return base::err(base::codec_detail::failure_text(base::DecodeFailure::trailing_bytes, 0,
                                                      bytes.size() - reader.at));
  return state;
}

void sanitize_bars(SidecarState& s) {
  for (auto& [id, bar] : s.staff_bars) bar = bar.sanitized();
}

}  // namespace

std::span<const SidecarLayout> sidecar_layouts() { return kLayouts; }

namespace zorv_layout {
base::Result<SidecarState> read(const SidecarLayout& layout, std::span<const std::uint8_t> bytes, bool strict) {
  if (layout.fields == 37) return strict ? base::decode_strict<SidecarState>(bytes) : base::decode_lenient<SidecarState>(bytes);
  return read_fields(layout, bytes, strict, std::make_index_sequence<base::field_count<SidecarState>()>{});
}
}  // namespace zorv_layout

base::Result<SidecarState> decode_shapes(std::span<const std::uint8_t> bytes, bool strict) {
  auto current = zorv_layout::read(kLayouts[0], bytes, strict);
  if (current) return current;
  for (std::size_t i = 1; i < kLayouts.size(); ++i) {
    auto r = zorv_layout::read(kLayouts[i], bytes, strict);
    if (r) return r;
  }
  if (!strict) {
    auto json = base::json::read<SidecarState>(bytes);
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
  if (result) sanitize_bars(*result);
  return result;
}

std::optional<std::uint64_t> prefix_len(std::span<const std::uint8_t> bytes) {
  std::size_t used = 0;
  if (!base::decode_prefix<ThroughLigados>(bytes, used)) return std::nullopt;
  return used;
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

std::optional<ZorvLayout> parse_zorv_layout(std::string_view text) {
  if (text == "desktop-ios") return ZorvLayout::DesktopIos;
  if (text == "android") return ZorvLayout::Android;
  return std::nullopt;
}

std::optional<Bytes> transcode(std::span<const std::uint8_t> bytes, ZorvLayout) {
  // Either layout: decoding removes an authorship-log block only where the strict pass shows one.
  auto state = decode_sidecar(bytes);
  if (!state) return std::nullopt;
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

Bytes encode_sidecar(const SidecarState& state) { return base::encode_record(state); }
std::uint64_t sidecar_size(const SidecarState& state) { return base::encoded_size(state); }

bool looks_like_pdf(std::span<const std::uint8_t> head) {
  return head.size() >= 5 && std::memcmp(head.data(), "%PDF-", 5) == 0;
}

}  // namespace client::sidecar
