#pragma once
// What the user has selected on a page: one kind per kind of mark and, for marks with handles, one
// per handle, each carrying the record's id (the key of the record in its map) and a notch
// selection the notch's index too. A selection never owns the record, so it stays valid text
// after the record is gone; whoever acts on it looks the id up and does nothing when it is missing.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace client::tools {

// The kinds by name, in the order of the selection's alternatives (its index).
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

// One record per kind of selection.
namespace selected {

struct Stroke {
  std::string id;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};
struct Text {
  std::string id;
  friend bool operator==(const Text&, const Text&) = default;
};
struct BarreStart {
  std::string id;
  friend bool operator==(const BarreStart&, const BarreStart&) = default;
};
struct BarreEnd {
  std::string id;
  friend bool operator==(const BarreEnd&, const BarreEnd&) = default;
};
struct Barre {
  std::string id;
  friend bool operator==(const Barre&, const Barre&) = default;
};
struct LigadoStart {
  std::string id;
  friend bool operator==(const LigadoStart&, const LigadoStart&) = default;
};
struct LigadoEnd {
  std::string id;
  friend bool operator==(const LigadoEnd&, const LigadoEnd&) = default;
};
struct LigadoBow {
  std::string id;
  friend bool operator==(const LigadoBow&, const LigadoBow&) = default;
};
struct Ligado {
  std::string id;
  friend bool operator==(const Ligado&, const Ligado&) = default;
};
struct Comment {
  std::string id;
  friend bool operator==(const Comment&, const Comment&) = default;
};
struct Audio {
  std::string id;
  friend bool operator==(const Audio&, const Audio&) = default;
};
struct ZorvStamp {
  std::string id;
  friend bool operator==(const ZorvStamp&, const ZorvStamp&) = default;
};
struct LhStamp {
  std::string id;
  friend bool operator==(const LhStamp&, const LhStamp&) = default;
};
struct StringStamp {
  std::string id;
  friend bool operator==(const StringStamp&, const StringStamp&) = default;
};
struct AccidentalStamp {
  std::string id;
  friend bool operator==(const AccidentalStamp&, const AccidentalStamp&) = default;
};
struct VoiceHighlight {
  std::string id;
  friend bool operator==(const VoiceHighlight&, const VoiceHighlight&) = default;
};
struct FretboardDiagram {
  std::string id;
  friend bool operator==(const FretboardDiagram&, const FretboardDiagram&) = default;
};
struct NotationStamp {
  std::string id;
  friend bool operator==(const NotationStamp&, const NotationStamp&) = default;
};
struct MetricRulerStart {
  std::string id;
  friend bool operator==(const MetricRulerStart&, const MetricRulerStart&) = default;
};
struct MetricRulerEnd {
  std::string id;
  friend bool operator==(const MetricRulerEnd&, const MetricRulerEnd&) = default;
};
struct MetricRuler {
  std::string id;
  friend bool operator==(const MetricRuler&, const MetricRuler&) = default;
};
struct MaskingTapeStart {
  std::string id;
  friend bool operator==(const MaskingTapeStart&, const MaskingTapeStart&) = default;
};
struct MaskingTapeEnd {
  std::string id;
  friend bool operator==(const MaskingTapeEnd&, const MaskingTapeEnd&) = default;
};
struct MaskingTape {
  std::string id;
  friend bool operator==(const MaskingTape&, const MaskingTape&) = default;
};
struct ViolinStamp {
  std::string id;
  friend bool operator==(const ViolinStamp&, const ViolinStamp&) = default;
};
struct ViolinGuideStart {
  std::string id;
  friend bool operator==(const ViolinGuideStart&, const ViolinGuideStart&) = default;
};
struct ViolinGuideEnd {
  std::string id;
  friend bool operator==(const ViolinGuideEnd&, const ViolinGuideEnd&) = default;
};
struct ViolinGuide {
  std::string id;
  friend bool operator==(const ViolinGuide&, const ViolinGuide&) = default;
};
struct ViolinFingerboard {
  std::string id;
  friend bool operator==(const ViolinFingerboard&, const ViolinFingerboard&) = default;
};
struct ViolinHarmonic {
  std::string id;
  friend bool operator==(const ViolinHarmonic&, const ViolinHarmonic&) = default;
};
struct ChordStamp {
  std::string id;
  friend bool operator==(const ChordStamp&, const ChordStamp&) = default;
};
struct StaffBar {
  std::string id;
  friend bool operator==(const StaffBar&, const StaffBar&) = default;
};
struct PianoStamp {
  std::string id;
  friend bool operator==(const PianoStamp&, const PianoStamp&) = default;
};
struct HairpinGuideStart {
  std::string id;
  friend bool operator==(const HairpinGuideStart&, const HairpinGuideStart&) = default;
};
struct HairpinGuideEnd {
  std::string id;
  friend bool operator==(const HairpinGuideEnd&, const HairpinGuideEnd&) = default;
};
struct HairpinGuideAperture {
  std::string id;
  friend bool operator==(const HairpinGuideAperture&, const HairpinGuideAperture&) = default;
};
struct HairpinGuide {
  std::string id;
  friend bool operator==(const HairpinGuide&, const HairpinGuide&) = default;
};
struct PianoGuideStart {
  std::string id;
  friend bool operator==(const PianoGuideStart&, const PianoGuideStart&) = default;
};
struct PianoGuideEnd {
  std::string id;
  friend bool operator==(const PianoGuideEnd&, const PianoGuideEnd&) = default;
};
struct PianoGuide {
  std::string id;
  friend bool operator==(const PianoGuide&, const PianoGuide&) = default;
};
struct PianoGuideNotch {
  std::string id;
  std::uint8_t notch = 0;  // the half-pedal notch's index along the pedal line
  friend bool operator==(const PianoGuideNotch&, const PianoGuideNotch&) = default;
};
struct PianoMark {
  std::string id;
  friend bool operator==(const PianoMark&, const PianoMark&) = default;
};
struct PianoKeyboard {
  std::string id;
  friend bool operator==(const PianoKeyboard&, const PianoKeyboard&) = default;
};

}  // namespace selected

using SelectedVariant = std::variant<
    selected::Stroke,
    selected::Text,
    selected::BarreStart,
    selected::BarreEnd,
    selected::Barre,
    selected::LigadoStart,
    selected::LigadoEnd,
    selected::LigadoBow,
    selected::Ligado,
    selected::Comment,
    selected::Audio,
    selected::ZorvStamp,
    selected::LhStamp,
    selected::StringStamp,
    selected::AccidentalStamp,
    selected::VoiceHighlight,
    selected::FretboardDiagram,
    selected::NotationStamp,
    selected::MetricRulerStart,
    selected::MetricRulerEnd,
    selected::MetricRuler,
    selected::MaskingTapeStart,
    selected::MaskingTapeEnd,
    selected::MaskingTape,
    selected::ViolinStamp,
    selected::ViolinGuideStart,
    selected::ViolinGuideEnd,
    selected::ViolinGuide,
    selected::ViolinFingerboard,
    selected::ViolinHarmonic,
    selected::ChordStamp,
    selected::StaffBar,
    selected::PianoStamp,
    selected::HairpinGuideStart,
    selected::HairpinGuideEnd,
    selected::HairpinGuideAperture,
    selected::HairpinGuide,
    selected::PianoGuideStart,
    selected::PianoGuideEnd,
    selected::PianoGuide,
    selected::PianoGuideNotch,
    selected::PianoMark,
    selected::PianoKeyboard>;
static_assert(std::variant_size_v<SelectedVariant> == kSelKindCount);

struct SelectedItem : SelectedVariant {
  using SelectedVariant::SelectedVariant;
  using SelectedVariant::operator=;

  // The kind held, named (the alternative's index).
  SelKind kind() const { return static_cast<SelKind>(index()); }
  // The selected record's id, which every kind carries.
  const std::string& id() const {
    return std::visit([](const auto& held) -> const std::string& { return held.id; },
                      static_cast<const SelectedVariant&>(*this));
  }
  SelectedItem clone() const { return *this; }
  friend bool operator==(const SelectedItem& a, const SelectedItem& b) {
    return static_cast<const SelectedVariant&>(a) == static_cast<const SelectedVariant&>(b);
  }
};

// The selection of this kind naming the record `id`; a notch selection made so names notch 0
// (`selected::PianoGuideNotch{id, notch}` names another).
SelectedItem selection_of(SelKind kind, std::string id);

// The variant's diagnostic name ("BarreEnd").
std::string_view sel_kind_name(SelKind kind);
// The map that holds the record a variant names; every handle variant names its mark's map.
std::string_view map_of(SelKind kind);
// The whole-mark variant of a handle variant (BarreEnd gives Barre); other variants unchanged.
SelKind whole_of(SelKind kind);

}  // namespace client::tools
