#pragma once
// The View menu and its filter submenus as values, and what the score filters hide.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/ui/chrome/menus.hpp"
#include "client/src/model/fingering_click.hpp"

namespace client::ui::chrome {

// ---- score filters ----------------------------------------------------------------------------

inline constexpr std::string_view kViewFilterNames[] = {"All", "Mine Only", "Others Only", "Clean Score"};
inline constexpr std::string_view kRecencyNames[] = {"All Time", "Today (24h)", "Last 7 Days", "Older than 30 Days"};

struct ScoreFilterView {
  uint8_t view = 0;
  uint8_t recency = 0;
  std::optional<int64_t> timeline_cutoff_ms;  // while a past moment is shown
};

std::string score_view_title(uint8_t view);
std::string recency_title(uint8_t recency);
// Four (label, selected) rows.
std::vector<MenuRow> filter_rows(std::span<const std::string_view> names, uint8_t current);

// The printed-fingering filter: three bits, stored as one byte; a stored value above 7 is 0.
struct FingeringFilter {
  bool left = false, right = false, strings = false;
  static FingeringFilter from_stored(int64_t stored);
  uint8_t byte() const { return static_cast<uint8_t>(left + 2 * right + 4 * strings); }
  bool any() const { return left || right || strings; }
  bool all() const { return left && right && strings; }
  bool operator==(const FingeringFilter&) const = default;
};
std::string fingering_title(const FingeringFilter& f);
using model::FingeringClick;
std::vector<MenuRow> fingering_rows(const FingeringFilter& f, bool has_vector_fingerings);
// A click on an entry; the new value to store, or none when it stays as stored.
FingeringFilter clicked(FingeringFilter f, FingeringClick c);
std::optional<uint8_t> fingering_to_store(const FingeringFilter& now, int64_t stored);

// ---- the View menu ----------------------------------------------------------------------------

enum class ViewAction : uint8_t {
  None,
  ZoomIn,
  ZoomOut,
  ResetZoom,
  SinglePage,
  TwoPages,
  CoverPageAlone,
  CropAndRotate,
  SecondaryToolbar,  // with its index
  NotationToolbar,
  ToolSettings,
  TipBar,
  Metronome,
  PageControls,
  ResetToolbarPositions,
  HighlightBar,
  Transpose,
  PeekAll,
  MaskAll,
  CommentsPanel,
  Fullscreen,
  ConnectedUsers,
  TimelineScrubber,
};

struct ViewRow {
  MenuRow row;
  ViewAction action = ViewAction::None;
  uint8_t index = 0;  // the secondary toolbar's index
  std::string hover;
};

// The page layout the board shows (Book only while following a presenter who shows one).
enum class PageViewMode : uint8_t { Single, TwoPage, Book };
enum class ReadingState : uint8_t { NotYet, Readable, NoNotation };

struct ViewContext {
  MenuContext menu;
  bool has_pages = false;
  PageViewMode mode_shown = PageViewMode::Single;
  bool following = false;
  bool two_page_gate_forbids = false;  // presenting single pages while the room forbids two
  bool cover_page = false;             // the flag that is shown (the presenter's when following)
  std::optional<uint8_t> secondary_toolbar;
  bool notation_toolbar = false, tool_settings = false, tip_bar = false, metronome = false, page_controls = false;
  ReadingState reading = ReadingState::NotYet;
  bool highlight_bar = false;
  bool transposition_available = false;
  int8_t semitones = 0;
  bool has_masking_tapes = false;
  bool comments_panel = false, fullscreen = false;
  bool timeline_open = false;
  std::optional<uint8_t> voice_solo;  // 1 melody, 2 bass, 3 inner; none: every voice
};

// The rows of the View menu's pieces that the application adds: the page layout's three entries,
// the followed bar's highlight, the transposition entry (only while the score has a read bar), and
// the timeline's switch that follows the two mark filters.
std::vector<ViewRow> page_view_rows(const ViewContext& ctx);
std::vector<ViewRow> highlight_bar_rows(const ViewContext& ctx);
std::vector<ViewRow> transposition_rows(const ViewContext& ctx);
std::vector<ViewRow> timeline_rows(const ViewContext& ctx);

// The View menu in its order: the runs of rows the menu holds itself, and between them the pieces
// drawn by others (the page layout after the zoom, the score map's entries after the crop row, the
// highlighted bar after the toolbars; then the two mark filters with the timeline's switch, the
// printed fingerings, the transposition, the tapes' rows, and the voice layers before the last
// group). A run may be empty.
enum class ViewPiece : uint8_t { PageView, ScoreMap, HighlightBar, ScoreFilters, Fingerings, Transposition, VoiceLayers };
class ViewMenuWalk {
 public:
  virtual ~ViewMenuWalk() = default;
  virtual void rows(const std::vector<ViewRow>& rows) = 0;
  virtual void piece(ViewPiece piece) = 0;
};
void walk_view_menu(const ViewContext& ctx, ViewMenuWalk& walk);

// The "Voice Layers" submenu: "Show All", then "Melody Only", "Bass Only", "Inner Only" in their
// voices' colours; row i > 0 solos voice i, row 0 ends the solo.
inline constexpr std::string_view kVoiceLayersTitle = "Voice Layers";
std::vector<MenuRow> voice_layer_rows(std::optional<uint8_t> solo, AppTheme theme);
Color32 voice_layer_color(uint8_t voice, AppTheme theme);
std::string transpose_label(int8_t semitones);

}  // namespace client::ui::chrome
