#pragma once
// What the user has selected on a page: the kind of mark, which handle of it (for marks with
// handles), and the record's id. A selection never owns the record, so it stays valid text after
// the record is gone; whoever acts on it looks the id up and does nothing when it is missing.
#include <cstdint>
#include <string>
#include <string_view>

namespace client::tools {

enum class SelKind : uint8_t {
  Stroke,
  Text,
  BarreStart,
  BarreEnd,
  Barre,
  LigadoStart,
  LigadoEnd,
  LigadoBow,
  Ligado,
  Comment,
  Audio,
  ZorvStamp,
  LhStamp,
  StringStamp,
  AccidentalStamp,
  VoiceHighlight,
  FretboardDiagram,
  NotationStamp,
  MetricRulerStart,
  MetricRulerEnd,
  MetricRuler,
  MaskingTapeStart,
  MaskingTapeEnd,
  MaskingTape,
  ViolinStamp,
  ViolinGuideStart,
  ViolinGuideEnd,
  ViolinGuide,
  ViolinFingerboard,
  ViolinHarmonic,
  ChordStamp,
  StaffBar,
  PianoStamp,
  HairpinGuideStart,
  HairpinGuideEnd,
  HairpinGuideAperture,
  HairpinGuide,
  PianoGuideStart,
  PianoGuideEnd,
  PianoGuide,
  PianoGuideNotch,
  PianoMark,
  PianoKeyboard,
};
inline constexpr int kSelKindCount = 43;

struct SelectedItem {
  SelKind kind = SelKind::Stroke;
  std::string id;
  std::uint8_t notch = 0;  // PianoGuideNotch only: the half-pedal notch's index

  SelectedItem clone() const { return *this; }
  friend bool operator==(const SelectedItem&, const SelectedItem&) = default;
};

// The variant's diagnostic name ("BarreEnd").
std::string_view sel_kind_name(SelKind kind);
// The map that holds the record a variant names; every handle variant names its mark's map.
std::string_view map_of(SelKind kind);
// The whole-mark variant of a handle variant (BarreEnd gives Barre); other variants unchanged.
SelKind whole_of(SelKind kind);

}  // namespace client::tools
