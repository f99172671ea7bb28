#pragma once
// Everything a user has added to one PDF score, in memory and in the ".zorv" file beside it: the
// 37 fields encoded one after another with the binary record codec, nothing before, between or
// after them. Maps are keyed by record id and written sorted, so equal states give equal bytes.
//
// The record types of the tables are only declared here: a file that reaches a table's entries
// includes the record's own header, or sidecar_state.hpp for all of them. Every member function
// that makes, copies or compares the tables is compiled out of line, so the maps' value types
// need not be complete where the state is only held, passed or searched by id.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/sidecar/sidecar_types.hpp"

namespace client::model {
struct StrokeData;
struct TextData;
struct BarreData;
struct CommentData;
struct AudioData;
struct ZorvStampData;
struct LhStampData;
struct StringStampData;
struct LigadoData;
struct AccidentalStampData;
struct VoiceHighlightData;
struct FretboardDiagramData;
}  // namespace client::model

namespace shared {
namespace chord_symbol {
struct ChordStampData;
}
namespace hairpin_guide {
struct HairpinGuideData;
}
namespace masking_tape {
struct MaskingTapeData;
}
namespace metric_ruler {
struct MetricRulerData;
struct CustomRhythm;
struct BeamOverrides;
}  // namespace metric_ruler
namespace notation_stamp {
struct NotationStampData;
}
namespace piano_guide {
struct PianoGuideData;
}
namespace piano_keyboard {
struct PianoMarkData;
struct PianoKeyboardData;
}  // namespace piano_keyboard
namespace piano_stamp {
struct PianoStampData;
}
namespace score_patch {
struct ScorePatch;
}
namespace staff_bar {
struct StaffBarData;
}
namespace violin_fingerboard {
struct ViolinFingerboardData;
}
namespace violin_guide {
struct ViolinGuideData;
}
namespace violin_harmonic {
struct ViolinHarmonicData;
}
namespace violin_stamp {
struct ViolinStampData;
}
}  // namespace shared

namespace platform::crdt {
class Doc;
}

namespace client::sidecar {

struct SidecarState {
  std::optional<std::string> pdf_path;
  std::optional<Bytes> embedded_pdf;  // the whole PDF, when the sidecar carries it
  ById<model::StrokeData> strokes;
  ById<model::TextData> texts;
  ById<model::BarreData> barres;
  ById<model::CommentData> comments;
  ById<model::AudioData> audios;
  ById<model::ZorvStampData> zorv_stamps;
  ById<model::LhStampData> lh_stamps;
  ById<model::StringStampData> string_stamps;
  ById<model::LigadoData> ligados;
  ById<model::AccidentalStampData> accidental_stamps;
  ById<model::VoiceHighlightData> voice_highlights;
  ById<model::FretboardDiagramData> fretboard_diagrams;
  ById<shared::notation_stamp::NotationStampData> notation_stamps;
  ById<shared::metric_ruler::MetricRulerData> metric_rulers;
  ById<shared::violin_stamp::ViolinStampData> violin_stamps;
  ById<shared::violin_guide::ViolinGuideData> violin_guides;
  ById<shared::violin_fingerboard::ViolinFingerboardData> violin_fingerboards;
  ById<shared::violin_harmonic::ViolinHarmonicData> violin_harmonics;
  ById<shared::piano_stamp::PianoStampData> piano_stamps;
  ById<shared::piano_guide::PianoGuideData> piano_guides;
  ById<shared::piano_keyboard::PianoMarkData> piano_marks;
  ById<shared::piano_keyboard::PianoKeyboardData> piano_keyboards;
  std::optional<geometry::DocumentCrop> document_crop;
  ById<shared::masking_tape::MaskingTapeData> masks;
  ById<shared::metric_ruler::CustomRhythm> metric_ruler_rhythms;  // keyed by ruler id
  std::set<std::string> private_comments;                         // ids of private comments
  std::string score_map;                                          // JSON text; empty: none
  ById<shared::metric_ruler::BeamOverrides> metric_ruler_beams;   // keyed by ruler id
  ById<Bytes> comment_signs;                                      // opaque encodings, keyed by comment id
  ById<Bytes> audio_takes;                                        // opaque encodings, keyed by take id
  ById<Bytes> audio_take_notes;                                   // opaque encodings, keyed by take id
  ById<shared::hairpin_guide::HairpinGuideData> hairpin_guides;
  ById<shared::score_patch::ScorePatch> score_patches;
  ById<shared::chord_symbol::ChordStampData> chord_stamps;
  ById<shared::staff_bar::StaffBarData> staff_bars;
  TESSALINE_RECORD(SidecarState, pdf_path, embedded_pdf, strokes, texts, barres, comments, audios, zorv_stamps,
                   lh_stamps, string_stamps, ligados, accidental_stamps, voice_highlights, fretboard_diagrams,
                   notation_stamps, metric_rulers, violin_stamps, violin_guides, violin_fingerboards, violin_harmonics,
                   piano_stamps, piano_guides, piano_marks, piano_keyboards, document_crop, masks, metric_ruler_rhythms,
                   private_comments, score_map, metric_ruler_beams, comment_signs, audio_takes, audio_take_notes,
                   hairpin_guides, score_patches, chord_stamps, staff_bars)
  // The JSON form requires the first six maps; everything else may be missing.
  TESSALINE_FIELD_OPTIONS(
      base::defaulted("pdf_path"), base::defaulted("embedded_pdf"), base::defaulted("lh_stamps"),
      base::defaulted("string_stamps"), base::defaulted("ligados"), base::defaulted("accidental_stamps"),
      base::defaulted("voice_highlights"), base::defaulted("fretboard_diagrams"), base::defaulted("notation_stamps"),
      base::defaulted("metric_rulers"), base::defaulted("violin_stamps"), base::defaulted("violin_guides"),
      base::defaulted("violin_fingerboards"), base::defaulted("violin_harmonics"), base::defaulted("piano_stamps"),
      base::defaulted("piano_guides"), base::defaulted("piano_marks"), base::defaulted("piano_keyboards"),
      base::defaulted("document_crop"), base::defaulted("masks"), base::defaulted("metric_ruler_rhythms"),
      base::defaulted("private_comments"), base::defaulted("score_map"), base::defaulted("metric_ruler_beams"),
      base::defaulted("comment_signs"), base::defaulted("audio_takes"), base::defaulted("audio_take_notes"),
      base::defaulted("hairpin_guides"), base::defaulted("score_patches"), base::defaulted("chord_stamps"),
      base::defaulted("staff_bars"))
  // Defined in sidecar_state.cpp, which copies the tables with their own copies (copy_tables.hpp).
  SidecarState();
  SidecarState(const SidecarState&);
  SidecarState(SidecarState&&) noexcept;
  SidecarState& operator=(const SidecarState&);
  SidecarState& operator=(SidecarState&&) noexcept;
  ~SidecarState();
  bool operator==(const SidecarState&) const;
  // Writes every entry into the collaborative document (doc_bridge.hpp's `sync_to_doc`).
  void sync_to_doc(platform::crdt::Doc& doc) const;
};

// Marks received from someone else added to one's own: each record of `other` whose id `own`
// lacks joins it, and what `own` holds (its records, PDF, link, crop and score map) stays as it is.
SidecarState with_marks_of(SidecarState own, const SidecarState& other);

// The size of the empty state's encoding; a state of this size holds no marks.
inline constexpr std::uint64_t kEmptySidecarSize = 275;

// The sidecar beside a PDF: the last extension replaced by "zorv" (a.b.pdf gives a.b.zorv), or
// ".zorv" appended to a name without one (Etude, .pdf).
std::filesystem::path sidecar_path(const std::filesystem::path& pdf);

// Records the PDF's path in the state (invalid UTF-8 replaced by U+FFFD) and writes the sidecar
// beside it: streamed into a temporary file created exclusively next to the target, then renamed
// over it, so an earlier sidecar survives a failed save. The failure comes back as a sentence for
// the user (and, where `system_error` is given, the system's own text of the error goes there);
// the temporary file ("score.zorv.part") is gone either way.
base::Result<void> save_to_disk(SidecarState& state, const std::filesystem::path& pdf,
                                std::string* system_error = nullptr);
// Writes a state's encoding, already made in memory, as the sidecar beside `pdf` the same way:
// a temporary "score.zorv.part" renamed over the target, failures told as above.
base::Result<void> write_sidecar_bytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& pdf,
                                       std::string* system_error = nullptr);

// The sidecar of a score being opened (sidecar_decode.cpp). No file: nothing. A file that does
// not read is set aside
// under an "unreadable" name before the score opens with no marks, so that no save of the new
// marks replaces what the user had; `problem` tells the user what happened to it.
struct OpenedSidecar {
  std::optional<SidecarState> state;
  std::optional<std::string> problem;
};
OpenedSidecar open_sidecar(const std::filesystem::path& file, std::uint64_t unix_secs,
                           EmbeddedPdf embedded = EmbeddedPdf::Read);
// The same, the name stamped with the system clock's seconds.
OpenedSidecar open_sidecar(const std::filesystem::path& file, EmbeddedPdf embedded = EmbeddedPdf::Read);

}  // namespace client::sidecar
