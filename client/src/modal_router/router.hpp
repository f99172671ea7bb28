#pragma once
// The modal router's decisions, kept apart from drawing so that the frame and the tests share
// them: the fixed order of the steps, the sizes of the Add Pages window, which page the crop
// dialog shows, when the bar-fixer card may show, the open-file question asked in a room, and the
// room window's closing rules and actions.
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
  bool merge = false, blank = false, crop = false, score_map_job = false, score_map_editor = false, pdf_export = false,
       musicxml_export = false, pending_os_open = false, student_claim = false, recap_close_prompt = false,
       lesson_recap = false, verdict_card = false, bar_fixer_menu = false, owner_erase = false, update = false,
       about = false, comments_panel = false, room_window = false, preferences = false, fullscreen = false,
       bar_fixer_tool = false;
};
// The steps that draw this frame, in order.
std::vector<Step> steps_to_draw(const OpenDialogs& d);
// The bar-fixer card gives way to every dialog that works on the document, and to preferences.
bool bar_fixer_card_visible(const OpenDialogs& d);

struct MergeSizing {
  float width, height, list_height, body_height, thumb_height;
};
MergeSizing merge_sizing(float screen_width, float screen_height);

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

// What the room window asks for.
namespace room_action {
struct CreateAndHost {
  std::string room_name;
  bool code_joinable = false, second_option = false;
  std::vector<std::string> first_people, second_people;
};
struct Invite {
  std::vector<std::string> names;
  bool read_only = false;
};
struct RevokeInvitation {
  std::string id;
};
struct CopyRoomCode {};
struct MakePresenter {
  std::string user_id;
};
struct StopPresenting {};
struct ToggleFollow {};
struct AcceptPresentRequest {
  std::string user_id, name;
};
struct DismissPresentRequest {
  std::size_t index = 0;
};
struct AskToPresent {};
struct AddStudent {
  std::string name, email;
};
struct CopyLink {
  std::string link;
};
struct WriteRecap {};
struct ReportUser {
  std::string user;
};
struct ReportRoom {
  std::string room;
};
struct BlockUser {
  std::string user;
};
struct UnblockUser {
  std::string user;
};
struct Close {};
}  // namespace room_action

using RoomShareAction =
    std::variant<room_action::CreateAndHost, room_action::Invite, room_action::RevokeInvitation,
                 room_action::CopyRoomCode, room_action::MakePresenter, room_action::StopPresenting,
                 room_action::ToggleFollow, room_action::AcceptPresentRequest, room_action::DismissPresentRequest,
                 room_action::AskToPresent, room_action::AddStudent, room_action::CopyLink, room_action::WriteRecap,
                 room_action::ReportUser, room_action::ReportRoom, room_action::BlockUser, room_action::UnblockUser,
                 room_action::Close>;

// The operations of the rooms, account and student code that the actions call; the frame wires
// them to the real controllers.
class RoomOperations {
 public:
  virtual ~RoomOperations() = default;
  virtual void confirm_share_room(const room_action::CreateAndHost&) = 0;
  virtual void invite_many(const std::string& code, const std::string& room_name, const room_action::Invite&) = 0;
  virtual void revoke_invitation(const std::string& code, const std::string& id) = 0;
  virtual void set_clipboard(const std::string& text) = 0;
  virtual void toast(const std::string& text) = 0;
  virtual void crown_presenter(const std::string& user_id, const std::string& name) = 0;
  virtual void stand_down_as_presenter() = 0;
  virtual std::optional<double> read_viewer_zoom_span() = 0;
  virtual void trigger_request_present() = 0;
  virtual std::optional<std::string> session_token() = 0;
  // A failure text when refused at once.
  virtual std::optional<std::string> create_student_in_room(const std::string& token,
                                                            const room_action::AddStudent&) = 0;
  virtual void open_lesson_recap(bool leave_after_sending) = 0;
  virtual void open_report_user(const std::string& user, const std::string& room_code) = 0;
  virtual void open_report_room(const std::string& room, const std::string& room_code) = 0;
  virtual void ask_to_block(const std::string& user) = 0;
  virtual void unblock_user(const std::string& user) = 0;
};

struct PresentRequest {
  std::string user_id, name;
};

// The application state the actions read and write.
struct RoomWindowState {
  ModeKind mode = ModeKind::Dashboard;
  std::string room_code;  // set in a room
  std::string room_name;
  bool room_window_open = false;
  bool following_presenter = false;
  std::optional<double> followed_zoom_span;
  bool has_last_presenter_viewport = false;
  std::vector<PresentRequest> present_requests;  // oldest first
  std::string add_student_error;                 // the add-student form's error line
  std::string message;                           // the window's status message
};

void apply_room_share_action(const RoomShareAction& action, RoomWindowState& st, RoomOperations& ops);

// The room window's body: the rooms module draws the view and returns at most one action.
using RoomShareBody = std::function<std::optional<RoomShareAction>()>;
struct RoomWindowFrame {
  std::optional<ScreenRect> room_button;  // the toolbar button that toggles the window
  bool moderation_window_open = false;
  bool fullscreen = false;  // hides the window and keeps it open
};
// Draws the "Room" window while it is open, applies its action and closes it on Escape or on a
// click outside it and outside the room button.
void render_room_window(RoomWindowState& st, RoomOperations& ops, const RoomShareBody& body,
                        const RoomWindowFrame& frame);

}  // namespace client::modal_router
