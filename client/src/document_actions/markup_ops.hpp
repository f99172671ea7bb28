#pragma once
// Edits of whole placed marks: restyling one (the table of kinds, the chord diagram's and the
// voice highlight's own restyles, and the one generic read and write of a record they share),
// the end of a text edit.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/document_actions/session.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/tools/selected_item.hpp"

namespace client::document_actions {

using Color = std::array<std::uint8_t, 4>;

namespace markup_ops {

// The stored bytes of one item and their replacement: the same for every kind of record.
// Reading neither creates the map nor reads past a value that is not bytes; writing creates the
// map when it is missing and commits its own transaction (false only when one could not open).
std::optional<std::vector<std::uint8_t>> read_bytes(const crdt::Doc& doc, std::string_view map_name,
                                                    const std::string& id);
bool write_bytes(crdt::Doc& doc, std::string_view map_name, const std::string& id, std::span<const std::uint8_t> bytes);

// One read and one write of a record of any kind through the view-frame codec, each in a
// transaction of its own, so a read followed by a write leaves every position where it was.
namespace restyle_placed {

// The record under `id` in the map, or none (no map, no such id, not bytes, bytes that do not
// decode).
template <class R>
std::optional<R> read(const crdt::Doc& doc, std::string_view map, const std::string& id) {
  const auto bytes = read_bytes(doc, map, id);
  if (!bytes) return std::nullopt;
  auto r = canvas::view_frame::decode<R>(*bytes);
  if (!r) return std::nullopt;
  return std::move(*r);
}
// The record's encoding stored under `id`.
template <class R>
bool write(crdt::Doc& doc, std::string_view map, const std::string& id, const R& record) {
  return write_bytes(doc, map, id, canvas::view_frame::encode(record));
}

}  // namespace restyle_placed

}  // namespace markup_ops

// What a restyle takes from the tools' options.
struct RestyleTools {
  std::string ligado_articulation;
  float ligado_text_size = 12.0f;
  // The chord-diagram tool.
  Color fretboard_color = {0, 0, 0, 255};
  float fretboard_size = 60.0f;
  std::uint8_t fretboard_frets = 4;
  std::vector<std::string> fretboard_tuning;
  // The chord-diagram editor when it is open (its diagram is written when it is committed).
  model::FretboardEditor* editor = nullptr;
};

// Rewrites the style of the selected mark in the document and in the annotation state; only
// style fields change, positions stay exactly where they were. False when the kind has no style
// here or the mark is gone.
bool restyle_placed(DocumentSession& s, RestyleTools& tools, const tools::SelectedItem& item, Color color, float size);
// A chord diagram takes the tool's colour, size, fret count and tuning; dots and a barre beyond
// the new fret count go; read, changed and stored in one write transaction. A diagram the open
// editor holds changes there instead: the editor's commit writes it.
bool restyle_fretboard(DocumentSession& s, const RestyleTools& tools, const std::string& id);
// A voice highlight takes a voice (already normalised), a colour and a size, in one write
// transaction; false when it is gone or the map holds none.
bool restyle_voice_mark(DocumentSession& s, const std::string& id, std::uint8_t voice, Color color, float size);

// The end of an edit of a text mark: blank text deletes it (true even when it was gone already)
// and clears the selection when it named the mark; else its text and the text tool's colour and
// size are written (false when the mark is gone).
struct TextEdit {
  std::optional<std::string> target;
  Color color = {0, 0, 0, 255};
  float size = 16.0f;
};
// A blank text removes the mark; the Mover's selection and the mark a drag holds let go of it.
bool commit_text_edit(crdt::Doc& doc, sidecar::SidecarState& state, TextEdit& edit, const std::string& text,
                      std::optional<tools::SelectedItem>& selection, std::optional<tools::SelectedItem>& held);

}  // namespace client::document_actions
