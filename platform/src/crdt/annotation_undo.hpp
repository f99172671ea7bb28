#pragma once
// The undo manager of the annotation document: which root maps an undo step may change.
#include <array>
#include <string_view>

#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"

namespace platform::crdt {

// The tracked root maps, in the order they are created and added to the scope. Other root
// maps of the document ("room_metadata", "score_map_map", "mask_states_map", ...) are never
// changed by undo or redo.
inline constexpr std::array<std::string_view, 34> kUndoTrackedMaps = {
    "strokes_map",
    "texts_map",
    "barres_map",
    "ligados_map",
    "comments_map",
    "zorv_stamps_map",
    "lh_stamps_map",
    "string_stamps_map",
    "accidental_stamps_map",
    "voice_highlights_map",
    "fretboard_diagrams_map",
    "notation_stamps_map",
    "metric_rulers_map",
    "metric_ruler_rhythms_map",
    "metric_ruler_beams_map",
    "private_comments_map",
    "comment_signs_map",
    "violin_stamps_map",
    "piano_stamps_map",
    "violin_guides_map",
    "piano_guides_map",
    "hairpin_guides_map",
    "chord_stamps_map",
    "staff_bars_map",
    "score_patches_map",
    "violin_fingerboards_map",
    "violin_harmonics_map",
    "piano_marks_map",
    "piano_keyboards_map",
    "audios_map",
    "audio_takes_map",
    "audio_take_notes_map",
    "document_crop_map",
    "masks_map",
};

// Gets or inserts the 34 maps (so they exist afterwards even in an empty document) and builds
// an undo manager over them with the default options: a 500 ms capture timeout and only
// transactions without an origin tracked. The application object stores the result next to
// the document it tracks.
UndoManager create_undo_mgr(Doc& doc);

}  // namespace platform::crdt
