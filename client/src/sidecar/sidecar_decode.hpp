#pragma once
// Reading the bytes of a sidecar of any age. The file carries no version: each past layout is
// tried in turn, newest first, every one of them from the first byte. A foreign writer may have
// inserted an authorship-log block after the 11th field; it is removed when found. A JSON text is
// read last. All of these are pure functions of their input, safe on any thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "base/src/codec.hpp"
#include "base/src/json.hpp"
#include "base/src/result.hpp"
#include "client/src/sidecar/sidecar_types.hpp"

namespace client::sidecar {

// One layout of the sidecar: its first `fields` fields of the current field list (layout 0 has
// no `embedded_pdf`), with the fingerboard diagrams in their first, nine-field form for layouts
// 12 to 25. The past layouts differ from the current one in nothing else.
struct SidecarLayout {
  std::string_view name;  // "SidecarStateV12"
  std::uint8_t fields;
  bool fingerboards_v1;
  bool no_embedded_pdf;
};

// Every layout in the order of trial: the current one first, then V27 down to V0.
std::span<const SidecarLayout> sidecar_layouts();

namespace zorv_layout {
// Reads one layout from the first byte and gives it as the current state: the fields the layout
// lacks are empty, old fingerboard diagrams are upgraded. Strict: no byte may remain.
base::Result<SidecarState> read(const SidecarLayout& layout, std::span<const std::uint8_t> bytes, bool strict);
}  // namespace zorv_layout

// Reads a sidecar file and decodes it as decode_sidecar does. An embedded PDF is read straight into
// its own buffer, so opening a sidecar that carries a large PDF copies the PDF no second time.
base::Result<SidecarState> load_sidecar(const std::filesystem::path& file, EmbeddedPdf embedded = EmbeddedPdf::Read);

// One pass of trials in one mode; the lenient pass ends with the JSON form. The error is that of
// the current layout in that mode.
base::Result<SidecarState> decode_shapes(std::span<const std::uint8_t> bytes, bool strict);

// Strict pass; then, when an authorship-log block lies after the prefix, a strict pass without
// it; then the lenient pass. Every record comes back as written.
base::Result<SidecarState> decode_sidecar(std::span<const std::uint8_t> bytes);

// The length of the first 11 fields, counted as the bytes their reading consumed; none when they
// do not read.
std::optional<std::uint64_t> prefix_len(std::span<const std::uint8_t> bytes);

// The bytes without the block at the prefix length; none when its count or lengths run past the
// end of the input.
std::optional<Bytes> without_authorship_log(std::span<const std::uint8_t> bytes, std::uint64_t prefix);

// The annotation layout of a library archive ("desktop-ios", "android"). Defined here so that the
// archive readers, which need nothing else of the sidecar's code, can be built without it.
enum class ZorvLayout { DesktopIos, Android };
inline std::optional<ZorvLayout> parse_zorv_layout(std::string_view text) {
  if (text == "desktop-ios") return ZorvLayout::DesktopIos;
  if (text == "android") return ZorvLayout::Android;
  return std::nullopt;
}

// An annotation file taken from an archive being imported: the bytes to store, none when it does
// not decode. For "android" the authorship-log block after the prefix is taken away (none when it
// does not walk within the file). The file keeps its own bytes and layout, unless it names a PDF
// path (a file of the machine it came from): it is then written in the current layout without it.
std::optional<Bytes> transcode(std::span<const std::uint8_t> bytes, ZorvLayout layout);

// The copy of a sidecar that an archive export stores: current layout, no path, no PDF.
std::optional<Bytes> portable_sidecar_bytes(std::span<const std::uint8_t> bytes);

// The encoding of a state in the current layout.
Bytes encode_sidecar(const SidecarState& state);
std::uint64_t sidecar_size(const SidecarState& state);

// True when the bytes start like a PDF file ("%PDF-"): the only kind of file a sidecar's
// `pdf_path` is followed to.
bool looks_like_pdf(std::span<const std::uint8_t> head);

}  // namespace client::sidecar

// The codec of the whole state is defined in this module: reading in sidecar_read.cpp, writing in
// sidecar_write.cpp, the JSON reader in sidecar_json.cpp. A file that includes the codec's
// templates uses those.
extern template base::Result<client::sidecar::SidecarState> base::decode_lenient<client::sidecar::SidecarState>(
    std::span<const uint8_t>, base::DecodeFailure*);
extern template base::Result<client::sidecar::SidecarState> base::decode_strict<client::sidecar::SidecarState>(
    std::span<const uint8_t>, base::DecodeFailure*);
extern template uint64_t base::encoded_size<client::sidecar::SidecarState>(const client::sidecar::SidecarState&);
extern template std::vector<uint8_t> base::encode_record<client::sidecar::SidecarState>(
    const client::sidecar::SidecarState&);
extern template base::Result<client::sidecar::SidecarState> base::json::read<client::sidecar::SidecarState>(
    std::string_view, const base::json::ReadOptions&);
