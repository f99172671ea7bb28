// Reading the binary layouts: the current one with the codec of the whole state, each past one
// field by field, and the length of the fields every layout from V4 on begins with. The binary
// readers of the state and of every table are defined here for the module; the other files that
// read records declare them (state_tables.hpp).
#include "client/src/sidecar/sidecar_decode.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

#include <tuple>
#include <utility>

#include "base/src/codec.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_READER)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_READER)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_READER)

template base::Result<client::sidecar::SidecarState> base::decode_lenient<client::sidecar::SidecarState>(
    std::span<const uint8_t>, base::DecodeFailure*);
template base::Result<client::sidecar::SidecarState> base::decode_strict<client::sidecar::SidecarState>(
    std::span<const uint8_t>, base::DecodeFailure*);

namespace client::sidecar {

namespace decode_layouts {

// A record of this file only; a named namespace, since the compile-time field check needs
// a type with linkage.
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

}  // namespace decode_layouts

// The first 11 fields, which every layout from V4 on begins with.
using decode_layouts::ThroughLigados;

std::optional<std::uint64_t> prefix_len(std::span<const std::uint8_t> bytes) {
  std::size_t used = 0;
  if (!base::decode_prefix<ThroughLigados>(bytes, used)) return std::nullopt;
  return used;
}

namespace {

constexpr std::size_t kFingerboards = 18;  // index of `violin_fingerboards`
constexpr std::size_t kEmbeddedPdf = 1;

bool holds(const SidecarLayout& l, std::size_t field) {
  if (l.no_embedded_pdf) return field != kEmbeddedPdf && field < static_cast<std::size_t>(l.fields) + 1;
  return field < l.fields;
}

struct FieldReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  std::string error;

  // Reads the next field into `out`, which is still empty; on a failure the caller drops the
  // whole state, so a half-read field never escapes.
  template <class T>
  bool next(T& out) {
    base::codec_detail::Reader r{bytes.data() + at, bytes.data() + bytes.size()};
    if (!base::codec_detail::get(r, out)) {
      error = base::codec_detail::failure_text(r.failure, r.detail, r.count);
      return false;
    }
    at = static_cast<std::size_t>(r.p - bytes.data());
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
    return base::err(
        base::codec_detail::failure_text(base::DecodeFailure::trailing_bytes, 0, bytes.size() - reader.at));
  return state;
}

}  // namespace

namespace zorv_layout {
base::Result<SidecarState> read(const SidecarLayout& layout, std::span<const std::uint8_t> bytes, bool strict) {
  if (layout.fields == 37)
    return strict ? base::decode_strict<SidecarState>(bytes) : base::decode_lenient<SidecarState>(bytes);
  return read_fields(layout, bytes, strict, std::make_index_sequence<base::field_count<SidecarState>()>{});
}
}  // namespace zorv_layout

}  // namespace client::sidecar
