// Reading the binary layouts: the current one with the codec of the whole state, each past one
// field by field (sidecar_read_layouts.cpp), and the length of the fields every layout from V4 on
// begins with. The codec's reading templates of the state are instantiated here, once for the
// module; the tables' readers are made in sidecar_read_model.cpp, sidecar_read_stamps.cpp,
// sidecar_read_instruments.cpp, sidecar_read_piano.cpp, sidecar_read_notation.cpp,
// sidecar_read_patches.cpp and sidecar_read_symbols.cpp.
#include "client/src/sidecar/sidecar_decode.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

#include <tuple>
#include <utility>

#include "base/src/codec.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)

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

}  // namespace client::sidecar
