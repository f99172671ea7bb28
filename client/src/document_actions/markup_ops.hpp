#pragma once
// Edits of whole placed marks: restyling one, the chord diagram's own restyle, placing a slur
// (kept in the annotation state in a room too, so that restyling and moving it read it), the end
// of a text edit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/document_actions/session.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/tools/selected_item.hpp"

namespace client::document_actions {

using Color = std::array<std::uint8_t, 4>;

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
// the new fret count go. A diagram the open editor holds changes there instead: the editor's
// commit writes it.
bool restyle_fretboard(DocumentSession& s, const RestyleTools& tools, const std::string& id);
// A voice highlight takes a voice (already normalised), a colour and a size; false when it is gone.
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
