#pragma once
// The engraving profile of a page: how far a tie or slur end may sit from its note, how high a
// tie may rise, where within a head a tie starts and ends. Engraving programs differ, so the page
// reader picks one profile per page from its music font and producer words. Lengths are staff
// spaces unless said otherwise.
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "score_reader/src/notation/page_records.hpp"

namespace score_reader::page_reading {

struct ArcRules {
  float gap_min = 0;         // least distance from an arc end to its note (may be negative)
  float gap_max = 0;         // greatest distance from a tie end to its note
  float centre_gap_min = 0;  // the head-centre band
  float centre_gap_max = 0;
  float height_max = 0;        // greatest tie arc height
  float start_inset = 0;       // head widths: a tie starts right of head x + this × head width
  float end_inset = 0;         // head widths: a tie ends left of head x + this × head width
  float start_inset_cap = 0;   // cap of the start inset for plain heads (infinity for none)
  float height_ratio_max = 0;  // greatest arc height over arc width
  float end_inset_b = 0;
  float slur_gap_max = 0;  // greatest distance from a slur end to its note
  bool breve_ties = false;
  bool centre_band = false;
  bool end_first = false;
  bool inner_window = false;
  bool wide_fallback = false;
  // Exact, field by field: profiles are recognised by their values.
  friend bool operator==(const ArcRules&, const ArcRules&) = default;
};

enum class Profile : uint8_t {
  MuseScore,          // A
  MuseScoreJazz,      // A′: MuseScore with jazz and Broadway fonts
  Plain,              // B
  Abc2svg,            // C
  Capella,            // D
  Bravura,            // E
  Opus,               // F: opus and helsinki fonts
  OpusOutlines,       // F′: the same drawn as outlines only
  Betvnfin,           // G
  Maestro,            // H: maestro and engraverfontset
  TextFonts,          // I: NoteWorthy, "type3 mup", harp fonts
  CairoOutlines,      // J
  Abcm2ps,            // K
  Abcm2psUnlabelled,  // K′
  Tuxguitar,          // L
  BravuraCairo,       // M
};
inline constexpr std::size_t kProfileCount = 16;

ArcRules rules_of(Profile p);

// What a page tells about its engraving.
struct PageFonts {
  std::optional<std::string> head_font;     // the font of the first notehead glyph
  std::optional<std::string> outline_font;  // the font whose outlines the page's shapes are
  std::string producer;                     // case kept
};

Profile profile_for(const PageFonts& page);

// The engraver a profile is the preset of, or Other.
notation::SlurEngraver engraver_of(const ArcRules& rules);
// The engraver of a page: by its profile, else by a LilyPond font or producer.
notation::SlurEngraver engraver_for_page(const ArcRules& rules, std::string_view producer,
                                         const std::optional<std::string>& music_font);
// Whether the engraver writes the articulation of that name ("staccato", "accent", ...).
bool articulation_written(notation::SlurEngraver e, std::string_view name);

}  // namespace score_reader::page_reading
