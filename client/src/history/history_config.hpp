/*
 * Holds the user's settings in one flat record and turns it into JSON text and back. The record's
 * field list drives the writer, the reader and the replacement of non-finite floats, so a setting
 * takes part in them only once it is listed. To save, a record goes through finite_copy and then
 * write_history_json. To load, read_history_json fills a record key by key, passes the hooked keys
 * to tessaline_json_field and takes absent optional keys from tessaline_default. The plain member
 * initialisers serve new records and finite_copy, and tessaline_default starts from them too.
 */
#pragma once
// Every persisted user setting, together with the recent documents and rooms: the content of
// history.json. The reader and writer are defined in history_json.cpp.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"
#include "base/src/result.hpp"
#include "client/src/model/connected_user_record.hpp"
#include "client/src/model/magic_pen_catalog.hpp"
#include "client/src/model/acoustic_turn_prefs.hpp"
#include "client/src/history/tip_ledger.hpp"
#include "client/src/model/hands_free_prefs.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/src/model/markup_arrival_flash_style.hpp"
#include "client/src/theme/app_theme.hpp"
#include "score_reader/src/musicxml/export_format.hpp"
#include "shared/src/markup_metrics/markup_metrics.hpp"
#include "shared/src/bar_verdict/verdict.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/hairpin_guide/hairpin_style.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"
#include "shared/src/masking_tape/tape_style.hpp"
#include "shared/src/metric_ruler/metric_ruler_config.hpp"
#include "shared/src/metronome/metronome_config.hpp"
#include "shared/src/note_name/note_name_format.hpp"
#include "shared/src/override_sync/override_sync_mark.hpp"
#include "shared/src/page_view/page_view_mode.hpp"
#include "shared/src/pedal/pedal_config.hpp"
#include "shared/src/piano_guide/piano_guide_style.hpp"
#include "shared/src/piano_keyboard/keyboard_options.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"
#include "shared/src/staff_bar/staff_armed.hpp"
#include "shared/src/violin_fingerboard/fingerboard_options.hpp"
#include "shared/src/violin_guide/violin_guide_style.hpp"
#include "shared/src/violin_harmonic/harmonic_style.hpp"

namespace client::history {

using Rgba = std::array<std::uint8_t, 4>;
using Rgb = std::array<std::uint8_t, 3>;
using Point2 = std::array<float, 2>;

// The barre label's prefix when the settings hold none (`HistoryManager::default_barre_prefix`).
inline std::string barre_prefix_default() { return "C"; }

// Each initialiser does more than set up a new record: it is also what a missing key reads as,
// apart from the three flags that tessaline_default changes, and what finite_copy puts in place of
// a NaN or infinite float. Changing one therefore also changes what existing files without that
// key load as.
struct HistoryConfig {
  std::string username;
  // The key must be present even when there is nothing to list: an empty array is accepted, a
  // missing key rejects the file.
  std::vector<HistoryItem> items;
  // Hooked but not lenient: a value that is not a string, or a name that parse_app_theme does not
  // know, fails the whole read instead of falling back to this default.
  theme::AppTheme theme = theme::AppTheme::SonataGold;
  std::vector<model::ConnectedUserRecord> connected_users;
  // A record built in memory starts as migrated, while one read from a file without this key gets
  // false from tessaline_default; tip_ledger_migrated works the same way. Editing the initialiser
  // here does not change what such a file reads as.
  bool hosted_migrated = true;
  std::optional<std::string> rooms_account;
  bool show_guitar_toolbar = true;
  bool show_music_toolbar = false;
  bool show_violin_toolbar = false;
  bool violin_toolbar_grouped = false;
  bool show_piano_toolbar = false;
  bool piano_toolbar_grouped = false;
  bool show_tip_bar = true;
  bool show_tool_settings = true;
  std::vector<std::string> erase_warning_muted_rooms;
  std::vector<std::string> blocked_users;
  bool show_bottom_bar = true;
  // Has no hook, so unlike the flash style and the export format an unknown name rejects the file,
  // and the object form {"Single": null} is refused.
  shared::page_view::PageViewMode page_view_mode = shared::page_view::PageViewMode::Single;
  bool two_page_cover_page = false;
  // Read by lenient_unit_enum, which accepts "vibrant" as well as {"vibrant": null}; {"vibrant":
  // 1} is skipped whole and gives the fallback. That fallback is written out again in
  // tessaline_json_field, so a new default has to be set in both places. The same holds for
  // export_format.
  model::MarkupArrivalFlashStyle markup_arrival_flash_style = model::MarkupArrivalFlashStyle::vibrant;
  bool show_metronome = true;
  shared::metronome::MetronomeConfig metronome;
  shared::score_audio::InstrumentChoice hidden_bar_instrument = shared::score_audio::choice::Auto{};
  shared::score_audio::PlayNotesLimit hidden_bar_notes_limit = shared::score_audio::PlayNotesLimit::One;
  bool enable_experimental_audition = true;
  shared::note_name::NoteNameFormat audition_note_format = shared::note_name::NoteNameFormat::Scientific;
  float audition_speed = 1.0f;
  shared::score_audio::InstrumentChoice audition_instrument = shared::score_audio::choice::Auto{};
  bool play_doubtful_bars = true;
  std::uint16_t audition_bpm = 100;
  std::string reader_feedback_reporter_id;
  std::map<std::string, shared::bar_verdict::Verdict> audition_verdicts;
  std::set<std::string> audition_confirmed_bars;
  std::set<std::string> audition_confirmed_notes;
  std::map<std::string, std::string> score_overrides;
  std::map<std::string, shared::override_sync::OverrideSyncMark> score_overrides_sync;
  bool audition_verdict_picture = true;
  std::uint8_t guitar_fingering_filter = 0;
  std::string notation_recent;
  Rgba last_zorv_color = {0, 0, 0, 255};
  // A size of 1e39 in the file is beyond the float range and loads as infinity rather than as an
  // error; finite_copy then turns it back into 20.0 before the next save.
  float last_zorv_size = 20.0f;
  Rgba last_lh_color = {0, 0, 0, 255};
  float last_lh_size = 20.0f;
  Rgba last_string_color = {0, 0, 0, 255};
  float last_string_size = 20.0f;
  Rgba last_pen_color = {255, 0, 0, 255};
  float last_pen_thickness = 2.0f;
  Rgba last_highlighter_color = {255, 255, 0, 128};
  float last_highlighter_thickness = 15.0f;
  Rgba last_barre_color = {255, 0, 0, 255};
  float last_barre_thickness = 2.0f;
  std::string last_barre_fraction;
  // Only a missing key gives the default prefix; an empty string in the file is a value of its own
  // and stays empty.
  std::string last_barre_prefix = barre_prefix_default();
  Rgba last_ligado_color = {255, 0, 0, 255};
  float last_ligado_thickness = 2.0f;
  float last_ligado_text_size = 14.0f;
  std::string last_ligado_articulation;
  shared::metric_ruler::MetricRulerConfig last_metric_ruler_config;
  Rgba last_metric_ruler_color = {212, 175, 55, 255};
  float last_metric_ruler_size = 12.0f;
  std::uint16_t last_metric_ruler_bpm = 80;
  shared::masking_tape::MaskShape last_mask_shape = shared::masking_tape::MaskShape::Strip;
  shared::masking_tape::TapeStyle last_mask_style = shared::masking_tape::TapeStyle::Ivory;
  std::uint32_t last_mask_flash_ms = 0;
  shared::violin_guide::ViolinGuideStyle last_violin_guide_style;
  Rgba last_violin_guide_color = {58, 58, 60, 255};
  float last_violin_guide_width = 1.5f;
  shared::chord_symbol::Chord last_chord;
  shared::chord_symbol::NotationStyle last_chord_style = shared::chord_symbol::NotationStyle::Standard;
  Rgba last_chord_color = {58, 58, 60, 255};
  float last_chord_size = 20.0f;
  shared::staff_bar::StaffArmed last_staff_armed;
  shared::hairpin_guide::HairpinKind last_hairpin_guide_kind = shared::hairpin_guide::HairpinKind::Crescendo;
  shared::hairpin_guide::HairpinStyle last_hairpin_guide_style;
  Rgba last_hairpin_guide_color = {58, 58, 60, 255};
  float last_hairpin_guide_width = 1.5f;
  float last_hairpin_guide_aperture = 12.0f;
  shared::piano_guide::PianoGuideStyle last_piano_guide_style;
  Rgba last_piano_guide_color = {58, 58, 60, 255};
  float last_piano_guide_width = 1.5f;
  shared::violin_fingerboard::FingerboardPreset last_violin_fingerboard_preset =
      shared::violin_fingerboard::FingerboardPreset::FirstHigh2;
  float last_violin_fingerboard_scale = 1.0f;
  Rgba last_violin_fingerboard_color = {58, 58, 60, 255};
  shared::violin_fingerboard::BowedInstrument last_violin_fingerboard_instrument =
      shared::violin_fingerboard::BowedInstrument::Violin;
  shared::piano_keyboard::KeyboardPreset last_piano_keyboard_preset =
      shared::piano_keyboard::KeyboardPreset::FiveFinger;
  std::uint8_t last_piano_keyboard_octaves = 2;
  shared::piano_keyboard::KeyLabels last_piano_keyboard_labels = shared::piano_keyboard::KeyLabels::Fingers;
  shared::piano_keyboard::KeyboardHand last_piano_keyboard_hand = shared::piano_keyboard::KeyboardHand::Right;
  float last_piano_keyboard_scale = 1.0f;
  Rgba last_piano_keyboard_color = {58, 58, 60, 255};
  shared::violin_harmonic::HarmonicStyle last_violin_harmonic_style;
  Rgba last_violin_harmonic_color = {0, 0, 0, 255};
  std::uint8_t last_voice = 1;
  // The first argument repeats the default of last_voice, and the two are not linked: a file with
  // last_voice 3 but no last_voice_color loads voice 3 with the colour of voice 1. Change both
  // defaults together.
  Rgba last_voice_color = shared::markup_metrics::voice_color(1, 128);
  float last_voice_size = 9.0f;
  Rgba last_fretboard_color = {0, 0, 0, 255};
  float last_fretboard_size = 48.0f;
  std::uint8_t last_fretboard_frets = 4;
  std::vector<std::string> last_fretboard_tuning;
  Rgba last_text_color = {255, 0, 0, 255};
  float last_text_size = 16.0f;
  Rgba last_comment_color = {255, 0, 0, 255};
  bool show_favorites_toolbar = false;
  std::vector<std::string> favorite_tools;
  std::int64_t favorite_tools_changed_at_ms = 0;
  bool favorite_tools_dirty = false;
  std::optional<std::string> favorite_tools_account;
  bool show_notation_toolbar = true;
  std::optional<std::string> notation_toolbar_items;
  // Because the element is an array, finite_copy does not clear the optional. With no default
  // position to borrow from, it repairs each coordinate against zero: {NaN, 40} is saved as {0,
  // 40}. An optional that holds a plain float, such as an item's zoom_factor, is emptied instead.
  std::optional<Point2> notation_toolbar_pos;
  bool tool_cursor = true;
  std::map<std::string, Point2> rail_positions;
  TipLedger tip_ledger;
  bool tip_ledger_migrated = true;
  Rgb last_blank_page_color = {255, 255, 255};
  std::map<std::string, std::vector<model::CommentData>> room_comments_cache;
  std::vector<std::string> magic_pen_tools = model::magic_pen::default_tool_ids();
  bool magic_pen_smart_smoothing_enabled = true;
  bool magic_pen_shape_snapping_enabled = true;
  std::uint32_t magic_pen_hold_duration_ms = 220;
  // Read as one unit: a single bad value inside resets the whole group to HandsFreePrefs{},
  // including the parts that were valid.
  model::HandsFreePrefs hands_free;
  // A stored count-in tempo of 20 loads as 30 and one of 300 as 240. For this type make_finite
  // descends into config alone, so a float added beside config would keep a NaN.
  model::AcousticTurnPrefs acoustic_turn;
  score_reader::musicxml::ExportFormat export_format = score_reader::musicxml::ExportFormat::Mxl;
  shared::pedal::PedalConfig pedal = shared::pedal::PedalConfig::desktop_default();
  // An unknown name in the array is dropped and the rest kept, but one non-string element, such as
  // a number, empties the whole profile.
  shared::instrument_profile::InstrumentProfile instrument_profile;
  bool instrument_onboarding_seen = false;

  // A member left out of this list would still be copied and compared, but not saved, loaded or
  // repaired by finite_copy. The names are the JSON keys: after a rename, the old key in existing
  // files is ignored as unknown and the setting returns to its default, while renaming username or
  // items makes those files unreadable. The static_assert in history_json.cpp fixes the count at
  // 126 and must change with the list.
  TESSALINE_RECORD(HistoryConfig, username, items, theme, connected_users, hosted_migrated, rooms_account,
                   show_guitar_toolbar, show_music_toolbar, show_violin_toolbar, violin_toolbar_grouped,
                   show_piano_toolbar, piano_toolbar_grouped, show_tip_bar, show_tool_settings,
                   erase_warning_muted_rooms, blocked_users, show_bottom_bar, page_view_mode, two_page_cover_page,
                   markup_arrival_flash_style, show_metronome, metronome, hidden_bar_instrument, hidden_bar_notes_limit,
                   enable_experimental_audition, audition_note_format, audition_speed, audition_instrument,
                   play_doubtful_bars, audition_bpm, reader_feedback_reporter_id, audition_verdicts,
                   audition_confirmed_bars, audition_confirmed_notes, score_overrides, score_overrides_sync,
                   audition_verdict_picture, guitar_fingering_filter, notation_recent, last_zorv_color, last_zorv_size,
                   last_lh_color, last_lh_size, last_string_color, last_string_size, last_pen_color, last_pen_thickness,
                   last_highlighter_color, last_highlighter_thickness, last_barre_color, last_barre_thickness,
                   last_barre_fraction, last_barre_prefix, last_ligado_color, last_ligado_thickness,
                   last_ligado_text_size, last_ligado_articulation, last_metric_ruler_config, last_metric_ruler_color,
                   last_metric_ruler_size, last_metric_ruler_bpm, last_mask_shape, last_mask_style, last_mask_flash_ms,
                   last_violin_guide_style, last_violin_guide_color, last_violin_guide_width, last_chord,
                   last_chord_style, last_chord_color, last_chord_size, last_staff_armed, last_hairpin_guide_kind,
                   last_hairpin_guide_style, last_hairpin_guide_color, last_hairpin_guide_width,
                   last_hairpin_guide_aperture, last_piano_guide_style, last_piano_guide_color, last_piano_guide_width,
                   last_violin_fingerboard_preset, last_violin_fingerboard_scale, last_violin_fingerboard_color,
                   last_violin_fingerboard_instrument, last_piano_keyboard_preset, last_piano_keyboard_octaves,
                   last_piano_keyboard_labels, last_piano_keyboard_hand, last_piano_keyboard_scale,
                   last_piano_keyboard_color, last_violin_harmonic_style, last_violin_harmonic_color, last_voice,
                   last_voice_color, last_voice_size, last_fretboard_color, last_fretboard_size, last_fretboard_frets,
                   last_fretboard_tuning, last_text_color, last_text_size, last_comment_color, show_favorites_toolbar,
                   favorite_tools, favorite_tools_changed_at_ms, favorite_tools_dirty, favorite_tools_account,
                   show_notation_toolbar, notation_toolbar_items, notation_toolbar_pos, tool_cursor, rail_positions,
                   tip_ledger, tip_ledger_migrated, last_blank_page_color, room_comments_cache, magic_pen_tools,
                   magic_pen_smart_smoothing_enabled, magic_pen_shape_snapping_enabled, magic_pen_hold_duration_ms,
                   hands_free, acoustic_turn, export_format, pedal, instrument_profile, instrument_onboarding_seen)
  // Two keys are required; the theme also takes older names, and six keys are lenient: a bad value
  // takes a fallback instead of rejecting the file (tessaline_json_field, history_json.cpp).
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted(), base::required("username"), base::required("items"),
                          base::hooked("theme"), base::hooked("markup_arrival_flash_style"),
                          base::hooked("export_format"), base::hooked("hands_free"), base::hooked("instrument_profile"),
                          base::hooked("pedal"), base::hooked("acoustic_turn"))
  // The values that missing keys take: the defaults, except that a file lacking them predates the
  // two migrations and the instrument picker.
  static HistoryConfig tessaline_default();
  // Handles exactly the keys marked as hooked above; a key hooked without a branch here fails the
  // read with an error naming it. Each successful branch must leave the cursor just past the
  // value, or the next key would be read from the wrong place. The theme branch steps on by
  // itself, and the lenient helpers go back to the start of a value they cannot use and skip it
  // whole.
  static bool tessaline_json_field(base::json::Cursor& c, HistoryConfig& out, std::string_view key);

  // The record's copies, moves, comparison and destruction are defined in history_config.cpp.
  HistoryConfig() = default;
  HistoryConfig(const HistoryConfig&);
  // Declaring the copies and the destructor stops the compiler from supplying moves, so without
  // this line and the move assignment a move would silently copy every list and map. As noexcept
  // is promised here, an exception from a member's move would end the program. Do not rely on the
  // contents of a moved-from record.
  HistoryConfig(HistoryConfig&&) noexcept;
  HistoryConfig& operator=(const HistoryConfig&);
  HistoryConfig& operator=(HistoryConfig&&) noexcept;
  ~HistoryConfig();
  // Covers bookkeeping as well as visible settings: two records that differ only in
  // favorite_tools_dirty or in a cached comment are unequal, and so are lists holding the same
  // entries in another order.
  bool operator==(const HistoryConfig&) const;
};

// The text of history.json for a record: pretty JSON, keys in the record's order, no final
// newline. Non-finite floats must have been replaced before (see finite_copy).
std::string write_history_json(const HistoryConfig& config);

// A copy in which every float that is not finite takes the default value of its field, so the
// file never holds a number the reader would refuse.
HistoryConfig finite_copy(const HistoryConfig& config);

// Reads the text of history.json: strict JSON and value types, tolerant of missing and unknown
// keys, lenient for six keys. The error names the first fault found.
base::Result<HistoryConfig> read_history_json(std::string_view text);

}  // namespace client::history
