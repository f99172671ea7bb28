#pragma once
// Where the bridge keeps each field of the state in the collaborative document; for the bridge's
// two files only.
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "client/src/sidecar/sidecar_state.hpp"

namespace client::sidecar::bridge_maps {

inline constexpr std::size_t kFieldCount = base::field_count<SidecarState>();

// The root map of each field of the state, in field order; empty for the fields the document
// does not hold (the path and the PDF) or keeps in maps of their own kind (crop, score map).
inline constexpr std::array<std::string_view, kFieldCount> kRootMaps = {"",
                                                                        "",
                                                                        "strokes_map",
                                                                        "texts_map",
                                                                        "barres_map",
                                                                        "comments_map",
                                                                        "audios_map",
                                                                        "zorv_stamps_map",
                                                                        "lh_stamps_map",
                                                                        "string_stamps_map",
                                                                        "ligados_map",
                                                                        "accidental_stamps_map",
                                                                        "voice_highlights_map",
                                                                        "fretboard_diagrams_map",
                                                                        "notation_stamps_map",
                                                                        "metric_rulers_map",
                                                                        "violin_stamps_map",
                                                                        "violin_guides_map",
                                                                        "violin_fingerboards_map",
                                                                        "violin_harmonics_map",
                                                                        "piano_stamps_map",
                                                                        "piano_guides_map",
                                                                        "piano_marks_map",
                                                                        "piano_keyboards_map",
                                                                        "",
                                                                        "masks_map",
                                                                        "metric_ruler_rhythms_map",
                                                                        "private_comments_map",
                                                                        "",
                                                                        "metric_ruler_beams_map",
                                                                        "comment_signs_map",
                                                                        "audio_takes_map",
                                                                        "audio_take_notes_map",
                                                                        "hairpin_guides_map",
                                                                        "score_patches_map",
                                                                        "chord_stamps_map",
                                                                        "staff_bars_map"};

inline constexpr std::string_view kCropMap = "document_crop_map";
inline constexpr std::string_view kCropKey = "crop";
inline constexpr std::string_view kScoreMap = "score_map_map";
inline constexpr std::string_view kScoreKey = "map";

// Whether a field of the state is a table of records by id (each kept in a map of its own).
template <class T>
struct is_by_id : std::false_type {};
template <class T>
struct is_by_id<ById<T>> : std::true_type {
  using record = T;
};

// The four tables the hairpin module reads and writes itself; the field loops pass them by.
constexpr bool has_own_codec(std::size_t field) {
  const std::string_view name = kRootMaps[field];
  return name == "hairpin_guides_map" || name == "score_patches_map" || name == "chord_stamps_map" ||
         name == "staff_bars_map";
}

}  // namespace client::sidecar::bridge_maps
