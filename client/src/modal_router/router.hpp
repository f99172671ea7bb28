#pragma once
// The modal router's decisions, kept apart from drawing so that the frame and the tests share
// them: the fixed order of the steps, the sizes of the Add Pages window, which page the crop
// dialog shows, when the bar-fixer card may show, the open-file question asked in a room, and the
// room window's place and closing rules.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace client::modal_router {

// The steps, drawn in this order every frame; several can draw in one frame.
enum class Step {
  Merge,
  BlankPage,
  Crop,
  ScoreMap,
  PdfExport,
  MusicXmlExport,
  OpenFileQuestion,
  StudentPassClaim,
  EndOfLessonQuestion,
  LessonRecap,
  VerdictCard,
  BarFixerCard,
  BarFixerMenu,
  OwnerErase,
  UpdateWindow,
  AboutWindow,
  CommentsPanel,
  RoomWindow,
};
inline constexpr std::size_t kStepCount = 18;

// Which dialogs are open this frame, as the router reads them from the application.
struct OpenDialogs {
  bool merge_modal_open = false, blank = false, crop = false, score_map_job = false, score_map_editor = false, pdf_export = false,
       musicxml_export = false, pending_os_open = false, student_claim = false, recap_close_prompt = false,
       lesson_recap = false, verdict_card = false, bar_fixer_menu = false, owner_erase = false, update = false,
       about = false, comments_panel = false, room_window = false, preferences = false, fullscreen = false,
       bar_fixer_tool = false;
};
// Whether a step draws over these open dialogs. The steps run in the order of `Step`, each reading
// the dialogs when its turn comes, so a dialog an earlier step closed or opened in the frame counts.
bool step_open(Step step, const OpenDialogs& d);
// The bar-fixer card gives way to every dialog that works on the document, and to preferences.
bool bar_fixer_card_visible(const OpenDialogs& d);

// The page the crop dialog shows: its own page, at most the last one (0 with no pages).
std::size_t crop_page(std::size_t requested, std::size_t page_count);

// Where the user is, for the rules that depend on it.
enum class ModeKind { Dashboard, LocalDocument, Room };

// The open-file question. `open_file_path` opens a document; `clear_undo` empties the
// annotation document's undo history.
struct OpenFilePorts {
  std::function<void(const std::filesystem::path&)> open_file_path;
  std::function<ModeKind()> mode;
  std::function<void()> clear_undo;
};
// The name the question shows: the last path component (bytes that are not UTF-8 replaced),
// else the whole path.
std::string open_file_display_name(const std::filesystem::path& p);
std::string open_file_question_text(std::string_view name);
enum class OpenFileAnswer { None, LeaveAndOpen, StayInRoom };
// Applies the answer (or, outside a room, opens at once). Returns true while the question stays.
bool settle_pending_open(std::optional<std::filesystem::path>& pending, OpenFileAnswer answer,
                         const OpenFilePorts& ports);
// Draws the question in a room and applies the answer.
void render_os_open_modal(std::optional<std::filesystem::path>& pending, const OpenFilePorts& ports);

// The room window's outside-click rule. Rectangles are min/max corners in screen points; edges
// count as inside.
struct ScreenRect {
  float x0, y0, x1, y1;
  bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
struct RoomCloseInput {
  bool escape = false;
  bool any_click = false;
  std::optional<std::pair<float, float>> interaction;  // where the press started, else the hover
  std::optional<ScreenRect> window, room_button;
  bool moderation_window_open = false;
};
bool room_window_should_close(const RoomCloseInput& in);

// Where the room window stands: its bottom-left corner 12 points right of and 4 points below the
// bottom-right corner of the room button when that is known, else its bottom-right corner 20
// points in from the right of the screen and 50 up. `pivot` is the window's corner placed there,
// in fractions of its size.
struct RoomWindowPlace {
  float x = 0, y = 0, pivot_x = 0, pivot_y = 0;
  friend bool operator==(const RoomWindowPlace&, const RoomWindowPlace&) = default;
};
RoomWindowPlace room_window_place(const std::optional<ScreenRect>& room_button, float screen_width,
                                  float screen_height);

}  // namespace client::modal_router
