#pragma once
// The one application object, driven by the window shell every frame. It is a facade: each
// subsystem keeps its state in a record of its own module, held here behind a pointer, and
// defines its members here in its own file (the page canvas in app/app_canvas.cpp, the rails in
// app/app_ui.cpp, ...). The frame update is the ordered list of named steps in app/steps.cpp, the
// one file that sees every subsystem's state.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/app/services.hpp"
#include "client/src/document_actions/library_action.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/notation_tools/rhythm_edits.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/bar_verdict/verdict.hpp"
#include "shared/src/favorites/favorites.hpp"
#include "shared/src/glyph_overrides/repair_views.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"
#include "shared/src/override_sync/override_sync.hpp"
#include "shared/src/staff_bar/staff_edit.hpp"

namespace shared::notation_stamp {
enum class NotationSymbol;
}
namespace shared::notation_toolbar {
struct NotationToolbarItems;
}
namespace platform::crdt {
class Doc;
class UndoManager;
}  // namespace platform::crdt
namespace shared::ruler_audio {
struct AudioTimeline;
}
namespace shared::document_geometry {
struct NormRect;
struct DocumentCrop;
}  // namespace shared::document_geometry
namespace client::tools::staff {
struct StaffPick;
}
namespace shared::chord_symbol {
struct Chord;
struct ChordStampData;
}  // namespace shared::chord_symbol
namespace shared::score_audio {
struct ScoreNote;
}  // namespace shared::score_audio
namespace client::tools {
struct SelectedItem;
struct ToolStyles;
struct HitPoint;
struct PageToolsApp;
struct PageGui;
struct PageToolInput;
struct PeerPrivateFilter;
}
namespace shared::score_transpose {
struct TransposedPage;
}  // namespace shared::score_transpose
namespace score_reader::musicxml {
enum class ExportFormat;
}  // namespace score_reader::musicxml
namespace client::document_actions {
struct PendingAudioQrExport;
struct TranspositionFixes;
struct TranspositionDoubts;
}  // namespace client::document_actions
namespace shared::blank_pdf {
struct PageColor;
}  // namespace shared::blank_pdf
namespace shared::score_map {
struct ScoreMap;
}  // namespace shared::score_map
namespace shared::masking_tape {
struct MaskingTapeData;
struct MaskStateData;
struct Cover;
}  // namespace shared::masking_tape
namespace client::history {
class HistoryManager;
}
namespace client::credentials {
class CredentialStore;
}
namespace client::test_driver {
class TestSession;
class CrossTestDriver;
}
struct ImGuiContext;
struct ImDrawList;
struct ImGuiWindow;
namespace client::canvas {
struct BoardPageArea;
struct BoardPageItem;
struct BoardScroll;
struct DocumentState;
struct PresenceState;
}  // namespace client::canvas
namespace client::canvas::paint {
struct LayerContext;
struct MarkupInput;
}  // namespace client::canvas::paint
namespace client::canvas::page_view {
struct PageViewRole;
}  // namespace client::canvas::page_view
namespace shared::page_view {
enum class PageViewMode : std::uint8_t;
}  // namespace shared::page_view
namespace shared::room_messages {
struct ViewportUpdate;
}
namespace client::os_open {
struct OsOpenState;
}
namespace client::sync {
struct AnnotationDocument;
struct RoomSession;
}  // namespace client::sync
namespace client::ui::toolbar {
struct StampValues;
}
namespace client::ui::toolbar {
struct BarContext;
class BarServices;
struct Row;
}  // namespace client::ui::toolbar
namespace client::ui::chrome {
enum class Pivot : std::uint8_t;
struct ChromeState;
struct MenuBarInput;
struct MenuPick;
struct MenuArea;
struct RailDraw;
struct RailDrawn;
struct RailHub;
struct HubKeyNames;
struct NotationRowArea;
struct NotationRowReport;
struct MenuRow;
}
namespace client::ui {
struct RailState;
}
namespace client::theme {
struct Rect;
struct Vec2;
}
namespace client::library_window {
struct LibraryWindowState;
}
namespace client::library {
enum class LibraryCategory : std::uint8_t;
}
namespace shared::library {
struct SetlistPlayback;
}
namespace client::overlays {
struct OverlaysState;
}
namespace client::audio {
struct AudioState;
}
namespace client::practice::speed_trap {
struct SpeedTrap;
}
namespace client::practice::score_playback {
struct ScorePlay;
}
namespace client::practice::audio_takes {
struct AudioTakesState;
}

namespace client::board {
struct BoardState;
}
namespace client::documents {
struct DocumentsState;
}
namespace client::ui::toolbar {
struct BarsState;
}
namespace client::start_page {
struct StartPageState;
}
namespace client::adding_pages {
struct PagesState;
}
namespace client::modals {
struct ModalsState;
}
namespace client::rooms_frame {
struct RoomsState;
}
namespace client::account {
struct AccountState;
}
namespace client::markup_menu {
struct MarkupMenuState;
}
namespace client::ui::menu {
struct MenusState;
}
namespace client::ticks {
struct TicksState;
}
// The records of the piano and string guides and diagrams (shared/src/piano_guide/piano_guide.hpp
// and its siblings), which the instrument tools' members below take and give.
namespace shared::piano_guide {
enum class PianoGuideKind;
struct PianoGuideStyle;
struct PianoGuideData;
}  // namespace shared::piano_guide
namespace shared::piano_keyboard {
struct PianoKeyboardData;
struct PianoMarkData;
struct HarmonyMark;
struct HarmonyDialTrack;
struct Touch;
struct Harmony;
using PianoMark = std::variant<Touch, Harmony>;
}  // namespace shared::piano_keyboard
namespace shared::hairpin_guide {
struct HairpinGuideData;
}
namespace shared::violin_guide {
enum class ViolinGuideKind;
struct ViolinGuideData;
}
namespace shared::violin_harmonic {
struct ViolinHarmonicData;
}
namespace shared::violin_fingerboard {
struct ViolinFingerboardData;
}
namespace shared::piano_stamp {
enum class PianoSymbol;
struct PianoStampData;
}  // namespace shared::piano_stamp
namespace shared::violin_stamp {
enum class ViolinSymbol;
struct ViolinStampData;
}  // namespace shared::violin_stamp

namespace client::app {

namespace favorites {
struct FavoritesState;
}
namespace instrument_calls {
struct Views;
}
using ::client::board::BoardState;
using ::client::ui::toolbar::BarsState;
using ::client::start_page::StartPageState;
struct WindowState;
using ::client::rooms_frame::RoomsState;
namespace speed_trap {
struct SpeedTrap;
}
using ::client::documents::DocumentsState;
using ::client::modals::ModalsState;
using ::client::ui::menu::MenusState;
using ::client::account::AccountState;
using ::client::markup_menu::MarkupMenuState;
using ::client::adding_pages::PagesState;
using ::client::ticks::TicksState;
}  // namespace client::app
namespace client::canvas::overlays::viewport_share {
struct ViewfinderBox;
}
namespace client::app::frame {
struct FrameCtx;
}  // namespace client::app::frame
namespace client::frame {
extern template struct StateFree<sync::RoomSession>;
extern template struct StateFree<app::BoardState>;
extern template struct StateFree<app::BarsState>;
extern template struct StateFree<app::ModalsState>;
extern template struct StateFree<overlays::OverlaysState>;
extern template struct StateFree<library_window::LibraryWindowState>;
extern template struct StateFree<app::instrument_calls::Views>;
}  // namespace client::frame
namespace client::app {

// An owning pointer to a subsystem's state, handed in made by std::make_unique (or by its module's
// make_state). It holds the address alone. (The states made by their own module's make_state stay
// OwnedState: their modules' headers name that type.) `Free` frees the state; every state is made
// with `new`, so a pointer handed in by any of them may be freed by any other.
template <class T, class Free = std::default_delete<T>>
class StatePtr {
 public:
  StatePtr() = default;
  template <class D>
  StatePtr(std::unique_ptr<T, D>&& made) noexcept : p_(made.release()) {}
  StatePtr(StatePtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  StatePtr& operator=(StatePtr&& other) noexcept {
    reset(std::exchange(other.p_, nullptr));
    return *this;
  }
  template <class D>
  StatePtr& operator=(std::unique_ptr<T, D>&& made) noexcept {
    reset(made.release());
    return *this;
  }
  StatePtr& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  ~StatePtr() { reset(); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  friend bool operator==(const StatePtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
  void reset(T* p = nullptr) noexcept {
    if (T* old = std::exchange(p_, p)) Free{}(old);
  }

 private:
  T* p_ = nullptr;
};

// A state made (make_state) and freed (StateFree) in its own module's file, which alone sees its
// definition.
template <class T>
using ModuleState = StatePtr<T, client::frame::StateFree<T>>;

class PdfViewerApp : public platform::shell::App {
 public:
  AppMode mode = mode::Dashboard{};
  // What the application asks of the world outside; handed in when the object is built.
  AppServices services;
  // The settings file's owner.
  StatePtr<history::HistoryManager> history;
  // The open document and its zoom (client/src/canvas/canvas_state.hpp).
  StatePtr<canvas::DocumentState> document;
  // Other participants' viewports and when each was last seen (client/src/canvas/canvas_state.hpp).
  StatePtr<canvas::PresenceState> presence;
  // The collaborative document of the annotations and its undo manager
  // (client/src/sync/annotation_document.hpp).
  StatePtr<sync::AnnotationDocument> annotations;
  // The room connection (client/src/sync/room_session.hpp), made and freed in
  // client/src/sync/room_session_state.cpp.
  client::frame::OwnedState<sync::RoomSession> room;
  // The last used style of every tool (client/src/tools/tool_styles.hpp).
  StatePtr<tools::ToolStyles> tool_styles;
  // Rails and toolbars (client/src/ui/rails.hpp).
  StatePtr<ui::RailState> rails;
  // The window's title, full screen and bringing to front (client/src/app/window.hpp).
  StatePtr<WindowState> window;
  // Documents from outside waiting for the user (client/src/os_open/os_open_state.hpp).
  StatePtr<os_open::OsOpenState> os_open;
  // Room status, invitations, recent rooms, the comments of rooms, the presenter, the lessons and
  // the room-share window (client/src/rooms_frame/rooms.hpp).
  StatePtr<RoomsState> rooms;
  // The speed trap's watch over the turns (client/src/practice/speed_trap.hpp).
  StatePtr<practice::speed_trap::SpeedTrap> speed_trap;
  // Board chrome: registries, motion, toasts and the frame's chords (client/src/ui/chrome/chrome_state.hpp).
  StatePtr<ui::chrome::ChromeState> chrome;
  // The pages on the board, the canvas's memory and the autosave's (client/src/board/board_state.hpp).
  client::frame::OwnedState<BoardState> board;
  // The toolbox strip, the options bar and the bottom bar (client/src/ui/toolbar/bars_state.hpp).
  client::frame::OwnedState<BarsState> bars;
  // The start page's own fields (client/src/start_page/start_step.hpp).
  ModuleState<StartPageState> start;
  // The live metronome (client/src/audio/audio_state.hpp).
  StatePtr<audio::AudioState> audio;
  // What the document commands keep between commands (client/src/documents/documents.hpp).
  StatePtr<DocumentsState> documents;
  // The dialogs drawn over the board in their fixed order (client/src/modals/modals_state.hpp).
  client::frame::OwnedState<ModalsState> modals;
  // The menus' and chords' choices waiting to be carried out (client/src/ui/menu/menus.hpp).
  StatePtr<MenusState> menus;
  // The commands asked for since the last commands step, from the keys, the menus, the tool keys
  // and the presenter's requests (client/src/frame/commands.hpp).
  StatePtr<commands::Commands> commands;
  // The account, its sign-in screen and settings window (client/src/account/account.hpp).
  StatePtr<AccountState> account;
  // The favourite tools the rail shows and edits, and their sync with the account
  // (client/src/app/favorites.hpp).
  StatePtr<favorites::FavoritesState> favorites;
  // The menu over a mark that a secondary click opened (client/src/markup_menu/markup_menu.hpp).
  StatePtr<MarkupMenuState> markup_menu;
  // The Add Pages and blank-page dialogs (client/src/adding_pages/pages.hpp).
  ModuleState<PagesState> adding_pages;
  // The recorder, the clip player and their windows (client/src/practice/audio_step_state.hpp).
  StatePtr<practice::audio_takes::AudioTakesState> audio_takes;
  // What the board paints and shows over its pages (client/src/overlays/overlays_state.hpp).
  client::frame::OwnedState<overlays::OverlaysState> overlays;
  // The score library, its window and its import and export dialogs
  // (client/src/library_window/library_window_state.hpp).
  client::frame::OwnedState<library_window::LibraryWindowState> library;
  // The board's timed features and the rehearsal timeline (client/src/ticks/ticks_state.hpp).
  ModuleState<TicksState> ticks;
  // Score playback from the page in view (client/src/practice/score_playback.hpp).
  StatePtr<practice::score_playback::ScorePlay> score_play;
  // What the instrument tools and the audition's verdicts read of this object, bound once here
  // (client/src/app/instrument_calls.hpp); the views read the members above when called.
  client::frame::OwnedState<instrument_calls::Views> instrument_views;
  // The tools on the magic pen's dial, filled at start from the stored ids.
  std::vector<model::ToolType> magic_pen_tools;
  std::optional<RoomIntent> pending_room_intent;
  bool ime_composing = false;
  bool ime_committed = false;
  bool headless = false;
  // Where sound goes: 0 the system's default output device, 1 a synthetic device without sound
  // (scripted runs). The ruler's click track, the instrument tools' players and the recorder take
  // any other value as no device at all, and say that none was found.
  std::uint8_t audio_output_mode = 0;
  // Set once the first screen is up (no score on its way, or a page in view drawn from its
  // image): what the first screen does not show (the stored session's restore) waits for it.
  bool first_screen_up = false;
  std::shared_ptr<test_driver::TestSession> test_session;
  // The scripted cross-device run's driver, when a launch switch turned it on.
  std::unique_ptr<test_driver::CrossTestDriver> driver;
  // Native dialogs are not shown and failures are printed rather than reported (scripted runs).
  bool sandboxed = false;
  // The handle through which workers ask for a frame; empty in objects built without a window.
  platform::shell::RepaintHandle repaint;
  // The frame's step slots as the features filled them at construction, and their steps in the
  // order app/steps.cpp lists the slots.
  client::frame::Registry frame_slots;
  client::frame::Schedule frame_schedule;
  // Whether the steps of the frame being run ended under a screen that takes the whole window.
  bool frame_ended_early = false;
  // Who has the keyboard this frame, worked out once before the frame's keys are read
  // (app/input.cpp): every key reader of the frame reads this.
  client::frame::KeyboardOwner keyboard;
  // The keyboard's focus among the controls beside the board, taken with Tab (app/input.cpp).
  client::frame::ControlFocus control_focus;

  // The real program: the current user's settings, the documents queued by other starts, then
  // the command-line arguments (without the program's name), else the most recent history item.
  static std::unique_ptr<PdfViewerApp> new_(platform::shell::CreationContext& ctx, const std::vector<std::string>& args,
                                            AppServices services);
  // Every part with its initial value, from a settings manager and the credential store it keeps;
  // a scripted run's session is in place before the parts are seeded, since some of them decide
  // on it. The polls' timers are stamped at `built_at`, the time on the clock of the frames of the
  // window it is built for.
  static std::unique_ptr<PdfViewerApp> from_parts(history::HistoryManager history,
                                                  std::unique_ptr<credentials::CredentialStore> store,
                                                  AppServices services,
                                                  std::shared_ptr<test_driver::TestSession> session = nullptr,
                                                  std::optional<platform::shell::Instant> built_at = std::nullopt);
  ~PdfViewerApp() override;
  // A scripted test run: the settings are "history.json" in the session's folder. Without
  // services, the offline ones.
  static std::unique_ptr<PdfViewerApp> with_session(std::shared_ptr<test_driver::TestSession> session,
                                                    AppServices services);
  static std::unique_ptr<PdfViewerApp> with_session(std::shared_ptr<test_driver::TestSession> session);
  static std::unique_ptr<PdfViewerApp> new_sandboxed();

  // Window (app/window.cpp).
  std::string current_window_title() const;
  // The tools the magic pen offers (app/overlays_calls.cpp).
  std::vector<model::ToolType> active_magic_pen_tools() const;
  // The magic pen's dial (app/overlays_calls.cpp): the dial tools stored and saved; the tool dial
  // opened at a page point (true when a live stroke left the document), a tool picked on it, a
  // fingering stamp placed from its ring, the pen handed back after the picked tool's one use
  // (true when it was), and the step run once a frame before the pages are drawn.
  void set_magic_pen_tools(std::vector<model::ToolType> list);
  bool open_magic_pen_dial(std::uint16_t page, float x, float y);
  void pick_magic_pen_tool(model::ToolType tool);
  bool place_magic_pen_stamp(std::size_t slot);
  bool finish_magic_pen(model::ToolType tool, std::optional<tools::SelectedItem> target);
  void magic_pen_frame();

  // Rails (app/app_ui.cpp). Shows or hides one secondary rail (showing one hides the others) and
  // saves the settings.
  base::Result<void> set_secondary_toolbar(std::size_t index, bool shown);
  void restore_toolbars_from_config();

  // The open document (app/documents_calls.cpp). Opens a document as the current one; the mode
  // becomes a local document when it succeeds.
  base::Result<void> open_file_path(const std::filesystem::path& path);
  // The file the user picks to open: the native open dialog under the filter "Supported Files"
  // (scores, their marks' files, pictures), the queued path in a scripted run; nothing when the
  // user cancels (app/documents_calls.cpp).
  std::optional<std::filesystem::path> pick_open_path();
  // Starts the page loader over these PDF bytes, which become the open document's (the blank
  // page colour goes); a frame is asked for when there is a window (app/documents_calls.cpp).
  void load_pdf(ImGuiContext* gui, base::SharedBytes bytes);
  // The open document's file, if any.
  std::optional<std::filesystem::path> document_path() const;
  // Writes the annotations to the sidecar beside an open local PDF when they changed since they
  // were last saved or loaded (app/board_calls.cpp).
  void autosave_annotations();
  // Whether this user sees a mark of this id by this author: not by a blocked author, not a
  // private comment of someone else, not left out by the View menu's filters (app/board_calls.cpp).
  bool shows_markup(std::string_view id, std::string_view author) const;
  // What was dropped on the window in this frame opened, each file on the one road above; the
  // library's own files go to the library (app/documents_calls.cpp).
  void take_dropped_files(platform::shell::Frame& f);
  // Back to the dashboard from a local document: its marks are saved first, then the document,
  // its pages and the autosave's memory of it go (app/documents_calls.cpp).
  void close_to_dashboard();
  // The score library's actions (app/library_window_calls.cpp). Carries out one action a library
  // screen asked for: the file dialog's answer of an action that waited for it comes back here.
  void apply_library_action(const document_actions::LibraryAction& action);
  // A file dropped on the window or handed over by the desktop goes to a library importer when
  // it is a library archive, a forScore item or a ZIP of scores; false for a document.
  bool route_library_file(const std::filesystem::path& path);
  // The forScore file picker, then the import dialog on the file chosen; the library export's
  // prompt (or the toast of an empty library); the library hub on a category.
  void pick_forscore_import();
  void request_library_export();
  void show_library_hub(::client::library::LibraryCategory category);
  // A document whose load has started noted in the library: its record (or its sidecar's)
  // marked opened, else a PDF added.
  void library_note_opened(const std::filesystem::path& path);
  // The archive import begun on a chosen or dropped ".tspak" file (refused while another one is
  // being imported), and the forScore import begun on a source (the last source's staging files
  // dropped unless they are being imported).
  void begin_library_import(const std::filesystem::path& path);
  void begin_forscore_import(const std::filesystem::path& path);
  // Asks where to save an export, with the file name proposed and one filter, and writes the
  // bytes there; the toast tells how it went.
  void save_export(const std::string& file_name, const std::string& filter_name, const std::string& extension,
                   std::span<const std::uint8_t> bytes);
  // A setlist's playback started in place of any running one, its first stop opened; none (no
  // playable score in it) is toasted.
  void start_playback(std::optional<::shared::library::SetlistPlayback> playback);
  // The document's commands that write it out (app/documents_calls.cpp). Save (ask false) writes
  // the marks' sidecar beside the PDF, Save As (ask true) asks where.
  void save_annotations_action(bool ask);
  // File > Export to PDF: the export at once when the score has no audio notes and no masking
  // tape, else the export dialog.
  void request_export_pdf(ImGuiContext* gui);
  // The plain export: the file asked for, the marks drawn in, no QR codes.
  void export_pdf_action(ImGuiContext* gui);
  // File > Export Score... (app/modals_calls.cpp): the export dialog opened over the score's
  // reading with the user's corrections (the toast says when the score is still being read); and
  // the dialog's save, its files written where the user says.
  void request_export_musicxml();
  void save_musicxml_export();
  // The export with QR codes for the audio notes, whose links the service mints on a worker; the
  // file is written when the answer comes (write_audio_qr_export).
  void export_pdf_with_audio_qr_action();
  void write_audio_qr_export(ImGuiContext* gui, const document_actions::PendingAudioQrExport& pending,
                             const std::variant<std::map<std::string, std::string>, std::string>& mint);
  // The separator line of the modal windows, drawn across the width left in `layout` (the window
  // being laid out), 1 point high in the theme's rule colour; the dialogs below the application
  // reach it through the hook each is handed (app/documents_calls.cpp).
  void modal_rule(ImGuiWindow* layout);

  // Annotations (app/app_sync.cpp): what was loaded or opened cannot be undone; a fresh document
  // in place of the one held (at start, and when a room is joined), once the board let it go.
  void clear_annotation_undo();
  void seed_annotations();
  // The undo manager over the annotation maps of `doc` (the caller keeps it beside the document).
  static platform::crdt::UndoManager create_undo_mgr(platform::crdt::Doc& doc);

  // Rooms. Joins the room with this code from a fresh annotation document (so nothing of a local
  // document is uploaded), connecting to the test session's server when one was set, else to
  // crdt_server_url; refused while an update waits (app/session_calls.cpp). The connection, the
  // edits sent and leaving are in app/app_sync.cpp.
  void start_join(const std::string& code);
  // Opens the room connection whose first message joins the room (with the session's token when
  // signed in), replacing any earlier one; the document is kept.
  void join_connection(const std::string& code);
  // Sends the edits made since the last send.
  void broadcast_crdt_update();
  // Leaves the room: a local PDF stays open alone, otherwise the dashboard.
  void leave_room();
  // A room the user means to enter: joined, or hosted under a new code when it names a room to
  // host; with no account signed in the intent waits in pending_room_intent while the sign-in
  // opens, and the sign-in hands it back (app/session_calls.cpp).
  void begin_room(const RoomIntent& intent);
  // The history's room with this code recorded among the account's recent rooms on the service;
  // nothing when signed out or when the history has no such room (app/session_calls.cpp).
  void push_recent_room(const std::string& code);
  // The first exchange of the recent rooms with the service after a sign-in: the rooms kept here
  // sent once to be merged with the account's, then the account's room library asked for; nothing
  // more until the next sign-in, nothing while signed out (app/session_calls.cpp).
  void sync_recent_rooms_once();
  // A zoom the user made (keys, wheel, menus, the toolbox), at the time of the frame it was made
  // in: while following a presenter it becomes this participant's own share of the page width,
  // written to the room half a second after the newest change; and that write itself, the
  // follower's own span into the room's metadata, sent at once (nothing without one)
  // (app/overlays_calls.cpp).
  void note_user_zoom_change();
  void write_viewer_zoom_span();
  // The board's frame prologue, once per frame before the per-frame ticks: the frame's context
  // made afresh (none while no frame runs); and the zoom's input, once per frame before the
  // board: the zoom keys, a pinch or Command with the wheel, the span's delayed write to the room
  // and the pages' delayed re-render at the new zoom (app/board_calls.cpp).
  frame::FrameCtx* frame_prologue(platform::shell::Frame& f);
  void capture_zoom_input(platform::shell::Frame& f);
  // Once per frame while the board is drawn: this client's page layout decided with the room's
  // (who presents, who follows, who cannot show spreads), published when it changed or at the
  // heartbeat, the downgrade notice shown (app/board_calls.cpp).
  void tick_room_page_layout();
  // The board, once per frame as the last thing laid out (the "canvas" step): the pages of the
  // open document in the board's panel area `panel` (the window's work area below the toolbox
  // strip), with what the chrome and the windows left of the frame's input; and the room kept
  // above the first page for the floating bars settled, the pages staying still on screen when it
  // changes (the scroll state `scroll` shifted by the change; app/board_calls.cpp).
  void render_board(platform::shell::Frame& f, const theme::Rect& panel);
  // One page laid out in the board's layout area `area`: its image, the search's hits, its body.
  void render_board_page(canvas::BoardPageArea& area, std::size_t page, const theme::Rect& visible);
  // What the board runs for each page or band it lays out, right after the page's image: the
  // page's tools and pointer input, its overlays, its marks where it meets the clip rectangle and
  // the pointer cursors, for the page or band `item` in the board's visible rectangle `visible`.
  void board_page_body(canvas::BoardPageArea& area, const canvas::BoardPageItem& item, const theme::Rect& visible);
  void settle_top_clearance(ImGuiContext* gui, float clearance, canvas::BoardScroll& scroll);
  // This participant's own zoom span as stored in the room (read when following starts); the
  // share of the current page's displayed width and height that the visible rectangle `visible`
  // shows at the zoom; and the box of a follower's view over `visible` with the vertical room left
  // beside it, none before a follower reported its view (app/overlays_calls.cpp).
  std::optional<float> read_viewer_zoom_span();
  std::optional<theme::Vec2> own_viewport_span(const theme::Rect& visible);
  std::optional<canvas::overlays::viewport_share::ViewfinderBox> compute_viewfinder_box(const theme::Rect& visible);
  // Another participant's viewport as the room sent it: their page, cursor and framing kept for
  // the cursors and the viewfinder box, a follower's framing taken, the presenter's latest framing
  // kept for following (app/overlays_calls.cpp).
  void apply_viewport_update(const shared::room_messages::ViewportUpdate& u);
  // The room the board keeps above and below its pages while this client presents to others, so
  // that the box of a follower's view can reach a page's top and bottom, for the board's visible
  // rectangle `visible` (0 otherwise, and before the board has one) (app/overlays_calls.cpp).
  float viewfinder_scroll_pad(const std::optional<theme::Rect>& visible);
  // A failure that is not the user's, its paths cut to file names, sent to the service as a
  // crash report under the settings' user name on a worker of its own; a run without a window
  // (`headless`) writes it to the standard error instead (app/session_calls.cpp).
  void report_crash(const std::string& text);
  // The frame's dialogs, cards and side windows whose state is set, drawn in their fixed order and
  // what was chosen in them applied; and the find bar, closed on Escape, else drawn
  // (app/modals_calls.cpp). Each runs once per frame.
  void render_frame_modals(platform::shell::Frame& f);
  void render_search_window(platform::shell::Frame& f);
  // The toast of who joined or left the room, beside the room pill, once per frame
  // (app/chrome_calls.cpp).
  void render_participant_toast(platform::shell::Frame& f);
  // The hands-free flash message and, reading in full screen, its compact toggle; once per frame
  // on a board (app/chrome_calls.cpp).
  void render_hands_free_overlays(platform::shell::Frame& f);
  // The tool rail with its grip, keys and companions (once a frame on a board), the flyout of the
  // hub whose key opened it (after the favourites' overlays), and the room key beside the rail or
  // alone in the reduced chrome (app/chrome_calls.cpp).
  void render_tool_rail(platform::shell::Frame& f);
  void rail_flyout(platform::shell::Frame& f);
  void render_room_key(platform::shell::Frame& f, ui::chrome::Pivot pivot, theme::Vec2 at, float size);
  // The listening page turn's status pill and its count-in island with the count badge, once a
  // frame on a board (app/chrome_calls.cpp).
  void render_acoustic_turn_overlays(platform::shell::Frame& f);
  void render_count_in(platform::shell::Frame& f);
  // The notation toolbar (once a frame on a board) and its picker (run by the toolbar while it is
  // open), drawn and carried out by the chrome (app/chrome_calls.cpp).
  void render_notation_toolbar(platform::shell::Frame& f);
  void render_notation_picker(platform::shell::Frame& f);
  // The toolbar's marks drawn into its column (`area`), the armed one lit; what the user did with
  // them goes into `report` (app/chrome_calls.cpp).
  void notation_items_row(ui::chrome::NotationRowArea& area, const shared::notation_toolbar::NotationToolbarItems& items,
                          std::optional<shared::notation_stamp::NotationSymbol> armed,
                          ui::chrome::NotationRowReport& report);
  // The status toast: the text replaces the one shown, stamped now, and shows for its time on the
  // board (app/board_calls.cpp).
  void toast(std::string text);

  // ---- The user's symbol overrides for the open score (app/bar_fixer_calls.cpp) ----
  // The signed-in account's stored set as its JSON text ("" when it has none), and as a set (an
  // empty one when it has none).
  std::string kept_overrides_json();
  shared::glyph_overrides::KeptOverrides kept_overrides();
  // A changed set kept for the signed-in account: stored ("" for an empty set), stamped with the
  // time of the change, owed to the service, and the settings saved.
  void keep_overrides(const shared::glyph_overrides::KeptOverrides& set);
  // An account's stored text: a non-empty text stored under the account, the empty text removing
  // its entry.
  void set_overrides_json(const std::string& account, const std::string& text);
  // The sync with the account's copy on the service: the account's set with its mark, the
  // service's copy taken, a fetched copy reconciled (what the sync does next), and the answer to
  // an upload applied; each saves the settings it changed.
  shared::override_sync::LocalOverrides local_overrides_of(const std::string& account);
  void adopt_overrides(const std::string& account, const shared::override_sync::RemoteOverrides& remote);
  shared::override_sync::SyncPlan apply_remote_overrides(const std::string& account,
                                                    const shared::override_sync::RemoteOverrides& remote);
  void finish_overrides_save(const std::string& account, const shared::override_sync::RemoteOverrides& remote);
  // A glyph named as `target` for this score, or for every score; then the set is kept.
  void name_glyph(const shared::glyph_overrides::UnknownGlyph& glyph, score_reader::pdf::Target target,
                  bool every_score);
  // A system of the page split or joined; then the set is kept.
  void edit_systems(std::size_t page, score_reader::primitives::SystemEdit edit);
  // The page's last system edit undone: false, and nothing kept, when the page had none.
  bool undo_system_edit(std::size_t page);
  // A font marked (0 music, 1 text, 2 automatic); the sentence to show.
  std::string mark_font(const std::string& font, std::uint8_t choice);
  // What the repair tools find on a page: its PDF fonts with their marking, each font's boxes,
  // the glyphs the reader does not know, the one at a page point, and the systems' handles.
  std::vector<shared::glyph_overrides::ScoreFont> score_fonts_on(std::size_t page);
  std::map<std::string, std::vector<shared::glyph_overrides::Box>> font_boxes_on(std::size_t page);
  std::vector<shared::glyph_overrides::UnknownGlyph> unknown_glyphs_on(std::size_t page);
  std::optional<shared::glyph_overrides::UnknownGlyph> unknown_glyph_at(std::size_t page, float x, float y);
  std::vector<shared::glyph_overrides::SystemHandle> system_handles_on(std::size_t page);

  // ---- The audition's verdict rows (app/instrument_calls.cpp) ----
  // The verdict remembered for a bar (of a staff) of the audition's page; none on another page.
  std::optional<shared::bar_verdict::Verdict> audition_verdict_for(std::uint32_t page, std::uint32_t staff,
                                                                   std::uint32_t bar);
  // The passage audition's layer of one page as the page painter paints it: the selection, its
  // label and dial, the unverified bars and their verdict rows, asking `audition_verdict_for`.
  void paint_audition(canvas::paint::LayerContext& ctx);
  // What belongs to one room is forgotten, in this order: the presenter's framing followed,
  // who was present, the roster, the members' page layouts with the gate built from them, the
  // room key's pulse and the participant toast, the marks' arrival flash and watch, the room's
  // invitations, the other participants' cursors, the viewfinder's animation, the wait for the
  // deferred marks, and the room's audition. The frame runs it once in the first frame that finds
  // the room code changed (a room entered, left or changed for another); the mode, the
  // connection and its channels are left as they are.
  void reset_room_scoped_state();
  // The audition of the document being closed or replaced ends, all of it back to its start; the
  // verdicts on their way are kept (app/instrument_calls.cpp).
  void reset_audition_scoped_state();
  // The Preferences' sound check panel at the page's cursor: its chips, Start or Stop and what is
  // heard (app/preferences_calls.cpp).
  void sound_check_panel();
  // The name this client goes by in a room (the resync, presence and the roster, its viewport,
  // page layout and arrival flashes): the account's roster name, else a guest lesson's student
  // name, else the settings' user name (app/app_sync.cpp).
  std::string local_participant_name() const;
  // The page layout (app/page_view.cpp): who decides it here (the user alone, a follower of the
  // presenter, the presenter, with what their decision rests on), the user's choice and the
  // switch between one page and spreads (the own mode, when it changes, saved in the settings),
  // and a page key's step in the layout shown (a step forward that stays goes on to a playing
  // setlist's next score).
  canvas::page_view::PageViewRole page_view_role() const;
  void choose_page_view_mode(shared::page_view::PageViewMode mode);
  void toggle_page_view_mode();
  void step_page(bool forward);
  // The local user: the name written as the `author` of every new mark and compared with marks'
  // authors by the access rules (own marks, moving, erasing, private comments, the view filter),
  // and the name this client presents, asks to present, keeps its follower zoom and sends its
  // chords, auditions and metronome to a room under (and knows its own messages by). It is the
  // settings' user name; when that is blank, the participant name (app/app_sync.cpp).
  std::string local_user() const;

  // The options rows of the staff, chords, masking tape, hairpin guide and the instruments' tools
  // (app/bars_calls.cpp): each shows the row in the options bar for the tool in hand, or
  // customizing the selected mark `selected`, and carries out what the user did in it; `kind` is
  // the family of stamps or guides the row is for. The options bar calls them.
  void draw_staff_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, const std::optional<std::string>& selected);
  // The options bar's frame: the islands of the tool in hand's row (or the selection's), the
  // selection's keys and the audio status, the barre restyle applied; and the bottom bar's: the
  // page pill with its page-view key and mute buttons, and the room pill (app/bars_calls.cpp).
  // Each runs once per frame.
  void render_options_bar(platform::shell::Frame& f);
  void render_bottom_bar(platform::shell::Frame& f);
  // The row of the tool in hand: its badge, then the row of its family over the options bar's
  // services (the rows above among them); true when the barre row changed the barre style.
  bool draw_tool_options(ui::toolbar::BarContext& ctx, ui::toolbar::Row& row, ui::toolbar::BarServices& services);
  void draw_chords_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, const std::optional<std::string>& selected);
  void draw_masking_tape_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                             const std::optional<std::string>& selected);
  void draw_hairpin_guide_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                              const std::optional<std::string>& selected);
  void draw_violin_stamp_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, std::uint8_t kind,
                             const std::optional<std::string>& selected);
  void draw_violin_guide_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                             shared::violin_guide::ViolinGuideKind kind,
                             const std::optional<std::string>& selected);
  void draw_violin_fingerboard_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                   const std::optional<std::string>& selected);
  void draw_violin_harmonic_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                const std::optional<std::string>& selected);
  void draw_piano_stamp_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, std::uint8_t kind,
                            const std::optional<std::string>& selected);
  // `tool`: the touch stamp or the harmony.
  void draw_piano_guide_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                            shared::piano_guide::PianoGuideKind kind, const std::optional<std::string>& selected);
  void draw_piano_mark_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, model::ToolType tool,
                           const std::optional<std::string>& selected);
  void draw_piano_keyboard_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                               const std::optional<std::string>& selected);

  // The masking tapes (app/masking_tape_calls.cpp), kept in the document's "masks_map" with their
  // live state shared by a room in "mask_states_map". Points are page-normalised; `width` and
  // `height` the page's size at zoom 1 unless said otherwise. The tape `id` (none when absent or
  // unreadable), and whether the document holds any tape.
  std::optional<shared::masking_tape::MaskingTapeData> masking_tape(std::string_view id) const;
  bool has_masking_tapes() const;
  // What the tape is painted with at `now_ms` (the application clock): its opacity and how far its
  // unveiling has gone; the flash tracker sees the live state first.
  shared::masking_tape::Cover mask_cover(std::string_view id, std::uint64_t now_ms);
  // Whether a covering tape this user sees lies under the point (the on-screen page size and the
  // zoom); and the topmost tape this user sees under it.
  bool tape_down_at(std::uint16_t page, std::array<float, 2> point, float screen_width, float screen_height,
                    float zoom) const;
  std::optional<shared::masking_tape::MaskingTapeData> masking_tape_at(std::uint16_t page, std::array<float, 2> point,
                                                                       float width, float height) const;
  // A new tape with the armed shape, style and flash from `start` to `end` (a click: none); false
  // while the rehearsal timeline locks editing.
  bool place_masking_tape(std::uint16_t page, std::optional<std::array<float, 2>> end, std::array<float, 2> start,
                          float width, float height);
  void write_masking_tape(shared::masking_tape::MaskingTapeData tape);
  // Writes a tape's live state; it checks no lock and no room rights (its callers do).
  void write_mask_state(std::string_view id, const shared::masking_tape::MaskStateData& state);
  // The tape opened for `length_ms` (1000, 2000 or 3000) and covered again; every tape covered; every
  // tape uncovered, over 30 seconds or at once. Each true when it changed a live state; never by a
  // room guest nor while the timeline locks editing.
  bool flash_masking_tape(std::string_view id, std::uint32_t length_ms);
  bool mask_all_masks();
  bool peek_all_masks(bool instant);

  // The score shown in another key (app/transposition_calls.cpp): the state kept in step with the
  // PDF, its reading and the corrections; a page in the chosen key (none at concert pitch, outside
  // the chosen pages or before the reading); the corrections the fixed score is built from; the
  // bars in doubt on the chosen pages and how many bars they hold; the bar fixer opened on the
  // first doubtful bar, or on the first bar left as printed; the typed page choice; an export's
  // file-name stem; and the two exports, whose outcome the window shows.
  void refresh_transposition();
  std::shared_ptr<const shared::score_transpose::TransposedPage> transposed_page(std::size_t page);
  document_actions::TranspositionFixes transposition_fixes();
  document_actions::TranspositionDoubts transposition_doubts();
  void fix_first_doubtful_bar();
  void fix_first_bar_left_as_printed();
  void set_transposition_pages(std::string_view text);
  std::string transposition_file_stem(std::string_view title);
  void export_transposed_pdf_action();
  std::optional<std::string> export_transposed_pdf_to(const std::filesystem::path& path);
  void export_transposed_musicxml_action(score_reader::musicxml::ExportFormat format);
  // The transposition window, while open over a score's PDF: drawn, then its choices applied in
  // their order; called by the frame after `refresh_transposition` (app/transposition_calls.cpp).
  void render_transposition_window();

  // Edits of whole marks (app/markup_ops.cpp). The selected mark deleted when this user may move
  // it, or the staff tool's picked note on its bar; true when one went, sent to the room at once.
  bool delete_selected_markup();
  // The text mark `id` opened in the text editor, its text, place, colour and size taken up and
  // the mark selected; and the edited text stored in the mark being edited (a blank text removes
  // it); each true when it did.
  bool begin_text_edit(const std::string& id);
  bool commit_text_edit(const std::string& text);
  // A voice highlight through the drawn points (page fractions of the turned view) in the
  // options row's voice, size and colour; true when placed. A slur from `start` to `end` on a
  // page shown `w` × `h` points in the ligado tool's look; the new slur's id.
  bool place_voice_mark(std::uint16_t page, const std::vector<std::array<float, 2>>& points);
  std::string place_ligado_returning_id(std::uint16_t page, std::optional<std::array<float, 2>> end,
                                        std::array<float, 2> start, float w, float h);
  // One step of the document's undo history back (`undo`) or forward, the crop kept for whoever
  // may not crop, the marks read again from the document and the step sent to the room; with a
  // GUI context, a repaint asked. True when a step was taken.
  bool document_undo_step(bool undo, ImGuiContext* gui);
  // The chord-diagram editor on a new diagram with its corner at a page point (view frame, 0..1);
  // an editor already open is stored first, so that nothing drawn in it is lost. And the open
  // editor stored and closed; true when the document changed.
  void open_fretboard_editor(std::uint16_t page, std::array<float, 2> at);
  bool commit_fretboard_editor();
  // The overlays of one page, once a frame after its tools: the diagram editors, the text and
  // comment inputs, the dials and the palette, each over its own page (app/overlays_calls.cpp).
  void page_overlays(canvas::paint::MarkupInput& page);
  // The recording in progress stopped and placed as an audio pin where it was started; true when
  // a pin was placed (app/markup_ops.cpp).
  bool commit_active_audio();
  // The recording window (its time limit, Escape and endings), the audio pin's inspector and the
  // playback window of this frame; a recording saved into the annotation document raises the
  // frame context's `document_changed` (app/audio_takes_calls.cpp).
  void render_audio_windows(platform::shell::Frame& f, frame::FrameCtx& ctx);
  // The audio inspector of the pin it is open for: who recorded it and when, its recording and
  // takes to play, the notes on takes, a take recorded, the position slider; once per frame
  // (app/audio_takes_calls.cpp).
  void render_audio_inspector(platform::shell::Frame& f);

  // Which marks this user may move, and so restyle, under the access rules of the moment
  // (app/board_calls.cpp): the options bar's rows and its selection ask it.
  std::function<bool(std::string_view id, std::string_view author)> move_filter() const;
  // The rest of the access rules (app/board_calls.cpp): what hides others' private comments and
  // blocked authors; which marks are shown; whether the selected mark may be moved (and deleted)
  // now; the Eraser's step; and the slots an erased mark is dropped from. The question before erasing other
  // people's marks is drawn by the frame's dialogs (app/modals_calls.cpp).
  tools::PeerPrivateFilter peer_private_filter() const;
  std::function<bool(std::string_view id, std::string_view author)> view_filter() const;
  bool may_move_selection(const tools::SelectedItem& item) const;
  // One page's pointer input for one frame turned into the basic tools' work (every tool but the
  // stamp dials, the Mover and the Eraser), run by the board's page body for each page in view
  // with the page's tools, the records they write and the timeline's lock as it gathered them.
  void page_basic_tools(tools::PageToolsApp& page, const tools::PageGui& gui, frame::FrameCtx& frame,
                        const tools::PageToolInput& in);
  // The Eraser at a point of page `page` (page fractions of the view, with the page's size on
  // screen and scale), run by the board's Mover handler while the Eraser presses or drags: the
  // mark under it this user may erase is erased at once (the room told) or queued for the question.
  void erase_at(std::uint16_t page, const tools::HitPoint& at);
  void forget_erased(const tools::SelectedItem& gone);
  void render_owner_erase_prompt();
  // Restyling placed marks (app/markup_ops.cpp, over the document's restyle in
  // client/src/document_actions/markup_ops.cpp). A placed mark (the selection, or the mark placed
  // last) given a colour and a size; true when its record was rewritten.
  bool restyle_placed(const tools::SelectedItem& item, std::array<std::uint8_t, 4> colour, float size);
  // A chord diagram given the chord-diagram tool's style (in the open editor when it holds it);
  // true when a diagram was restyled.
  bool restyle_fretboard(const std::string& id);
  // The Mover's selected voice highlight given the voice highlighter's voice, colour and size, and
  // sent to the room at once.
  void restyle_selected_voice_mark();
  // The chord-diagram tool's style saved as the last one and given to the diagram it targets (the
  // Mover's selection, the open editor's, the one committed last); false with none.
  bool arm_fretboard_style();
  // The tool's stamp colour and size written to the stamp keys and saved, and given to the piano
  // stamp, piano mark or violin stamp in hand (the selection of that kind, else the one placed
  // last of that kind) (app/bars_calls.cpp); a rewrite raises `ctx`'s changed flag.
  void apply_piano_stamp_style(ui::toolbar::BarContext& ctx);
  void apply_piano_mark_style(ui::toolbar::BarContext& ctx);
  void apply_violin_stamp_style(ui::toolbar::BarContext& ctx);

  // The metric ruler (app/annotation_tool_calls.cpp). A ruler placed on page `page` from `start`
  // (page fractions) to `end` (a click: none) on a page `page_width` points wide at zoom 1, in the
  // armed settings, which then targets it; a ruler written with what becomes of its rhythm and
  // beams; the armed settings sanitised, saved and given to the target ruler (true when one was
  // rewritten). The target ruler is the selected ruler, else the one placed last.
  void place_metric_ruler(std::uint16_t page, std::optional<std::array<float, 2>> end, std::array<float, 2> start,
                          float page_width);
  void write_metric_ruler_with_rhythm(shared::metric_ruler::MetricRulerData ruler, notation_tools::RhythmUpdate update);
  bool apply_metric_ruler_arming();
  // The rhythm editor's side: the target ruler's id and rhythm (none without a rhythm), the same
  // unless the user closed the editor for it, the same with the ruler's configuration; the editor
  // closed for the target; an edit of rail `rail` written as one undo step (true when it changed).
  std::optional<std::pair<std::string, shared::metric_ruler::CustomRhythm>> metric_ruler_rhythm_target() const;
  std::optional<std::pair<std::string, shared::metric_ruler::CustomRhythm>> metric_ruler_rhythm_editor_target() const;
  std::optional<std::tuple<std::string, shared::metric_ruler::CustomRhythm, shared::metric_ruler::MetricRulerConfig>>
  metric_ruler_rhythm_target_config() const;
  void close_metric_ruler_rhythm_editor();
  bool edit_metric_ruler_rhythm(shared::metric_ruler::Rail rail, const notation_tools::RhythmEdit& edit);
  // The ruler's click track: once a frame, kept in step while a document with pages is open and
  // the ruler tool is in hand or a ruler selected (a repaint asked within 16 ms with a GUI
  // context), else stopped; a fresh timeline and the tempo handed to it; started (the metronome
  // giving way) or stopped; the timeline of the target ruler, else of the armed settings.
  void metric_ruler_audio_frame(ImGuiContext* gui);
  void sync_metric_ruler_playback();
  void toggle_metric_ruler_playback();
  shared::ruler_audio::AudioTimeline metric_ruler_playback_timeline() const;

  // The staff tool's bars (app/annotation_tool_calls.cpp): bar `id` as stored (none when it is
  // gone); an edit applied to it and stored (true when it applied); the time signature armed and
  // set on the selected, else the focused, bar (false for one that is not valid); the picked note
  // with its bar; the picked note moved `delta` places in its bar, or removed (only its head when
  // it is one of a chord's); bar `id` played, or stopped when it plays.
  std::optional<shared::staff_bar::StaffBarData> stored_staff(std::string_view id) const;
  bool update_staff(std::string_view id, const shared::staff_bar::StaffEdit& edit);
  bool set_staff_time(std::optional<shared::staff_bar::TimeSig> time);
  std::optional<std::pair<tools::staff::StaffPick, shared::staff_bar::StaffBarData>> staff_note() const;
  bool shift_staff_note(int delta);
  bool delete_staff_note();
  void play_staff(std::string_view id);
  // A bar placed at (x, y) page points on page `page` (`page_width` × `page_height` points), drawn
  // to `drag_end` by a drag, stored, focused and remembered as the last placed (its id); a bar
  // focused and selected; a bar stored; the staff playback stopped; the drag and its preview
  // dropped; the bar a drag would leave at the page fractions (nx, ny) of a page shown
  // `view_width` × `view_height` at `zoom`; the music-font glyph at the pointer with the staff tool
  // in hand, over a staff (as the caller says) or once a value was picked in the row.
  std::string place_staff(std::uint16_t page, std::optional<std::array<float, 2>> drag_end, float x, float y,
                          float page_width, float page_height);
  void focus_staff(std::string_view id);
  void write_staff(const shared::staff_bar::StaffBarData& bar);
  void stop_staff();
  void cancel_staff_drag();
  std::optional<shared::staff_bar::StaffBarData> staff_drag_result(float nx, float ny, float view_width,
                                                                   float view_height, float zoom) const;
  std::optional<std::string_view> staff_cursor_glyph(bool over_staff) const;

  // The chords tool's symbols (app/annotation_tool_calls.cpp): a click on page `page` at the page
  // fractions (nx, ny) of a page shown `view_width` × `view_height` at `zoom` opens the editor on
  // the symbol under it or places the armed chord above the staff there (the new id); the editor
  // opened on a stored symbol (true when it opened); a chord armed, remembered in the settings and
  // given to the selected or edited symbol (true when there is one); a symbol stored under its id;
  // symbol `id` as stored; notes played on the chord player, the other players quieted; a room
  // peer's chord audition (its sender and JSON text) played (true when it played).
  std::optional<std::string> chords_click(std::uint16_t page, float nx, float ny, float view_width,
                                          float view_height, float zoom);
  bool edit_chord(std::string_view id);
  bool set_armed_chord(const shared::chord_symbol::Chord& chord);
  void write_chord(const shared::chord_symbol::ChordStampData& stamp);
  std::optional<shared::chord_symbol::ChordStampData> stored_chord(std::string_view id) const;
  bool sound_chord(std::vector<shared::score_audio::ScoreNote> notes, std::uint8_t instrument, bool muted);
  bool ingest_chord_audition(std::string_view sender, std::string_view json);

  // The document's crop (app/documents_calls.cpp): the rectangle found automatically over the
  // pages' content; the crop dialog opened on the stored crop or that rectangle (a guest in a
  // room is told only the host crops); a crop applied as an undo step of its own, true when the
  // stored crop changed.
  shared::document_geometry::NormRect detected_crop_rect() const;
  void open_crop_modal();
  bool apply_document_crop(const shared::document_geometry::DocumentCrop& crop);
  // The blank-page dialog (app/pages_calls.cpp): opened in insert mode on the document's blank
  // colour (rgb(26, 22, 19) when it has none); drawn by the modal router while open, its answer
  // carried out when it closes (the colour kept in the settings, then the pages inserted or a new
  // score made); `count` blank pages of `color` put at the bottom or the top of the open score.
  void open_insert_blank_modal();
  void render_blank_modal();
  void apply_insert_blank(std::uint64_t count, shared::blank_pdf::PageColor color, bool at_bottom);
  // Adding pages (app/pages_calls.cpp): the File menu's "Add Pages..." asks for a PDF or a picture
  // (nothing in a run without the desktop's dialogs); the file made the Add Pages dialog's source,
  // its pages streaming into the previews; the dialog's "Add Pages" (the selection checked, the
  // pages merged, the dialog closed and the splice finished) and its closing; a merged score of
  // `added` new pages installed (marks moved down when they went on top, the file rewritten with
  // a one-time backup or the room handed the score, "Added {} page{}").
  void handle_add_pages_action();
  void open_merge_source(const std::filesystem::path& path);
  void apply_merge();
  void close_merge_modal();
  void finish_splice(std::vector<std::uint8_t> bytes, std::uint64_t added, bool at_bottom);
  // The record of pages put before the first, in the annotation document's "room_metadata"
  // (app/pages_calls.cpp): n pages written as the next "last_page_shift" and its seq taken as
  // seen (n = 0 writes nothing); the record read back as (seq, n), none when missing or malformed.
  void record_page_shift(std::uint64_t n);
  std::optional<std::pair<std::uint64_t, std::uint64_t>> read_page_shift() const;
  // A room's state received over the room connection (its score's bytes and its document state)
  // applied, and a room's document state merged into the annotation document with its page shift
  // followed (`first`: the first document of the score); the network drain runs both
  // (room_network/room_network.hpp, app/room_network_calls.cpp).
  void apply_room_state(const std::vector<std::uint8_t>& pdf, std::span<const std::uint8_t> state);
  void adopt_room_crdt(std::span<const std::uint8_t> state, bool first);
  // The piano and string guides and diagrams (app/instrument_calls.cpp), each over its tool's
  // module with the armed values of the tool styles; positions are page fractions of the view,
  // `w` × `h` a page's size at zoom 1 (at `zoom` for the harmonic's click). The tools' input, the
  // page overlays and the option rows reach them through the view instrument_calls binds.
  // Piano guides: the end of a drag of `kind` (0 pedal line, 1 substitution, 2 hand distribution)
  // writes a pedal line at once (its id) and keeps the others waiting for the dial (none); the
  // waiting guide written in the armed style; a new guide written; a guide written again, each
  // write an undo step of its own.
  std::optional<std::string> finish_piano_guide_drag(std::uint8_t kind, std::uint16_t page,
                                                     std::optional<std::array<float, 2>> end,
                                                     std::array<float, 2> start, float w, float h);
  std::optional<std::string> resolve_piano_guide_dial();
  std::string write_new_piano_guide(shared::piano_guide::PianoGuideKind kind, std::uint16_t page,
                                    const shared::piano_guide::PianoGuideStyle& style, std::array<float, 2> start,
                                    std::array<float, 2> end);
  void write_piano_guide(shared::piano_guide::PianoGuideData guide);
  // Keyboard diagrams: one placed from the dial's release (`d`, the pointer's offset from the
  // dial's centre) and selected; the editor opened on a stored one, its look armed; one read and
  // one written (sanitised); the armed values saved and carried into the diagram in hand (true
  // when something changed); the editor committed (true when written or removed).
  std::string place_keyboard_from_dial(std::uint16_t page, std::array<float, 2> pos, std::array<float, 2> d, float w,
                                       float h);
  void edit_piano_keyboard(std::string_view id);
  std::optional<shared::piano_keyboard::PianoKeyboardData> stored_piano_keyboard(std::string_view id) const;
  void write_piano_keyboard(shared::piano_keyboard::PianoKeyboardData diagram);
  bool apply_piano_keyboard_style();
  bool commit_piano_keyboard_editor();
  // Piano stamps (fingers and pedal marks): one placed from a dial's release at `pos` (offset `d`
  // from the dial's centre) and selected, its id; one of a given symbol placed and selected, its id;
  // one written as an undo step of its own; a click of the armed piano stamp tool on a page shown
  // `w` × `h` at `scale` (the id it placed or flipped).
  std::string place_pedal_from_dial(std::uint16_t page, std::array<float, 2> pos, std::array<float, 2> d);
  std::string place_fingering_from_dial(std::uint16_t page, std::array<float, 2> pos, std::array<float, 2> d);
  std::string place_piano_stamp(std::uint16_t page, shared::piano_stamp::PianoSymbol symbol, std::array<float, 2> pos);
  void write_piano_stamp(shared::piano_stamp::PianoStampData record);
  std::optional<std::string> piano_stamp_click(std::uint16_t page, std::array<float, 2> pos, float w, float h,
                                               float scale);
  // Touch and harmony marks: a touch placed from the dial's release at `pos` (offset `d` from its
  // centre) and selected; a harmony placed from the harmony dial's track; one of a given mark placed
  // and selected (each its id); one written as an undo step of its own; the harmony the options row
  // shows (the selected harmony mark's, else the remembered one).
  std::string place_touch_from_dial(std::uint16_t page, std::array<float, 2> pos, std::array<float, 2> d);
  std::string place_harmony_from_dial(std::uint16_t page, const shared::piano_keyboard::HarmonyDialTrack& track,
                                      std::array<float, 2> pos);
  std::string place_piano_mark(std::uint16_t page, const shared::piano_keyboard::PianoMark& mark,
                               std::array<float, 2> pos);
  void write_piano_mark(shared::piano_keyboard::PianoMarkData record);
  shared::piano_keyboard::HarmonyMark shown_harmony() const;
  // String stamps: one placed at a page fraction of the view and selected (its id); one written
  // as an undo step of its own; a down-bow and an up-bow swapped (whether it was); another symbol
  // of the same family given (whether the stamp has it afterwards); the bowing tool's double click
  // on a page shown `w` × `h` at `scale` (the id it placed or changed).
  std::string place_violin_stamp(std::uint16_t page, shared::violin_stamp::ViolinSymbol symbol,
                                 std::array<float, 2> pos);
  void write_violin_stamp(shared::violin_stamp::ViolinStampData record);
  bool flip_violin_stamp(std::string_view id);
  bool set_violin_stamp_symbol(std::string_view id, shared::violin_stamp::ViolinSymbol symbol);
  std::optional<std::string> violin_stamp_double_click(std::uint16_t page, std::array<float, 2> pos, float w, float h,
                                                       float scale);
  // String guides: the end of a drag of `kind` (0 shift line, 1 bow ruler), the new guide's id;
  // a guide written.
  std::optional<std::string> place_violin_guide(std::uint8_t kind, std::uint16_t page,
                                                std::optional<std::array<float, 2>> end, std::array<float, 2> start,
                                                float w, float h);
  void write_violin_guide(shared::violin_guide::ViolinGuideData guide);
  // A hairpin guide written as it is, one undo step of its own (app/instrument_edits_calls.cpp).
  void write_hairpin_guide(shared::hairpin_guide::HairpinGuideData hairpin);
  // Harmonic markings: a click of the tool places one unless one is under the point (its id); one
  // written; one read.
  std::optional<std::string> violin_harmonic_click(std::uint16_t page, std::array<float, 2> pos, float w, float h,
                                                   float zoom);
  void write_violin_harmonic(shared::violin_harmonic::ViolinHarmonicData marking);
  std::optional<shared::violin_harmonic::ViolinHarmonicData> stored_violin_harmonic(std::string_view id) const;
  // Fingerboard diagrams: the editor opened on a stored one, its look armed; one read; one
  // written (sanitised); the editor committed (true when written or removed).
  void edit_violin_fingerboard(std::string_view id);
  std::optional<shared::violin_fingerboard::ViolinFingerboardData> stored_violin_fingerboard(std::string_view id) const;
  void write_violin_fingerboard(shared::violin_fingerboard::ViolinFingerboardData diagram);
  bool commit_violin_fingerboard_editor();

  // Input (app/input.cpp): whether keystrokes belong to text entry rather than to shortcuts.
  bool text_entry_active(ImGuiContext* imgui) const;
  // Who has the keyboard now: a text field, a modal window that a feature registered, or the board.
  client::frame::KeyboardOwner keyboard_owner(ImGuiContext* imgui) const;
  // One group of the menus' chords over this input's presses `keys`, before the frame: the rows
  // of the group queue their commands (carried out at their steps) and take their presses. Run
  // twice, the frame's group and then the board's.
  void menu_shortcuts(ImGuiContext* imgui, client::frame::commands::KeyGroup group,
                      std::vector<platform::shell::KeyEvent>& keys);

  // The menu bar (app/bars_calls.cpp): body `index` of its seven menus (File 0, Edit 1, View 2,
  // Tools 3, Navigation 4, Collaboration 5, Help 6), which sets the menu-open flag it is handed;
  // and the File menu's two library entries, drawn into the menu's area after its forScore import.
  void render_menu_items(std::size_t index, bool& menu_open, const ui::chrome::MenuBarInput& in, ui::chrome::MenuPick& pick);
  void file_menu_library_items(ui::chrome::MenuArea& area);

  // The board frame, once per frame from `update` after the window's title, the handed-over
  // documents and the polls (app/steps.cpp): the steps from the document's crop and turn to the
  // end of the frame, in the order app/steps.cpp lists them; when a screen takes the whole window
  // only the ticks that go on with the board hidden and the end of the frame run. `ui` is the
  // same board frame run once on a given frame, for tests.
  void board_ui(platform::shell::Frame& frame);
  void ui(platform::shell::Frame& frame) { board_ui(frame); }

  // The window shell's application interface.
  void update(platform::shell::Frame& frame) override;
  void save(platform::shell::Storage& storage) override;
  bool may_close() override;
  // The settings handed to the writer thread are written before the window goes.
  void on_exit() override;
  platform::shell::Duration auto_save_interval() const override { return std::chrono::seconds(30); }
  // The board's background where the board was drawn (app/board_calls.cpp).
  std::array<float, 4> clear_color() const override;
  bool persist_gui_memory() const override { return true; }
  void raw_input_hook(ImGuiContext* imgui, platform::shell::RawInput& input) override;

  void reopen_first_history_item();
  // At start: the settings seed each subsystem's state (app/steps.cpp).
  void seed_from_settings();
  // Once per settings file, at start: a tip bar switched off before the tip ledger existed marks
  // every rail's tips seen and is switched on again, saved at once (client/src/ui/menu/menus.hpp).
  void migrate_tip_ledger();
  // The tip bar over the rail shown (app/menus_calls.cpp): the rail's tips (the banks of its
  // tools); those not seen yet; whether the bar is open there; closing it there (its tips seen)
  // and the View menu's switch, each saved; the deck the tip pill cycles through (the new tips
  // first); whether the tip at the pill's index is a new one.
  std::vector<std::string> active_bar_tips() const;
  std::vector<std::string> new_tips_here() const;
  bool tip_bar_open_here() const;
  void close_tip_bar_here();
  void toggle_tip_bar_here();
  std::vector<std::string> tip_deck() const;
  bool current_tip_is_new(std::uint32_t index) const;

  // The notation toolbar's settings (app/notation_toolbar.cpp): the options row's hint line; the
  // recent marks for the palette and the options row; a mark put on the toolbar or taken off by
  // its picker (true when the toolbar changed; taking off the armed one-shot mark gives the
  // remembered tool back); a mark held or released from the selection's options row.
  std::string notation_hint() const;
  std::vector<shared::notation_stamp::NotationSymbol> notation_recents() const;
  bool add_notation_item(shared::notation_stamp::NotationSymbol symbol);
  bool remove_notation_item(shared::notation_stamp::NotationSymbol symbol);
  void pick_notation_tool_symbol(shared::notation_stamp::NotationSymbol symbol);
  // The instrument profile (app/instrument.cpp): stored and saved, its instrument's rail brought
  // forward (the first-run picker and Preferences); and whether the rail leads with it (the
  // board's rail layout).
  void set_instrument_profile(shared::instrument_profile::InstrumentProfile profile);
  bool rail_leads_with_instrument() const;
  // In a room, the pill saying whether its markups are still arriving, drawn by the board every
  // frame (app/markup_loading.cpp).
  void render_markup_loading_pill(platform::shell::Frame& f);
  // The options bar's rows the application draws (app/bars_calls.cpp): the options of the
  // Mover's selection (`selection`, with the tool in hand), true when it drew them; the magic
  // pen's base row. The tool change of this frame noticed, right after the toolbox strip: on a
  // change the selection goes and every tool's pending editing is closed.
  bool draw_selection_options(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, model::ToolType tool,
                              tools::SelectedItem selection);
  void draw_magic_pen_base(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx);
  void note_tool_change();
  // The View menu's two mark filter submenus and the timeline's row, drawn into the menu's area
  // (app/bars_calls.cpp).
  void view_menu_score_filter_items(ui::chrome::MenuArea& area);
  // The View menu's page layout entries, its "Highlight Bar Being Played (Experimental)" entry and
  // its transposition entry, each drawn into the menu's area where the menu bar's renderer calls
  // it (app/bars_calls.cpp).
  void page_view_menu_items(ui::chrome::MenuArea& area);
  void view_menu_highlight_bar_item(ui::chrome::MenuArea& area);
  void view_menu_transposition_item(ui::chrome::MenuArea& area);
  // The View menu's score map entries, drawn into the menu's area right after its crop entry: the
  // part submenu and "Show Part Lines" while a map is held, then the split entry
  // (app/bars_calls.cpp).
  void view_menu_score_map_items(ui::chrome::MenuArea& area);
  // The score map kept with the document (app/ticks_calls.cpp): read again from the document
  // (every frame and after every write); stored or, with none, removed (the host's alone in a
  // room, sent to the room at once), true when written; the "Split by Instrument" command; the
  // instruments a part can be shown of; the parts shown chosen, or one of them switched.
  void refresh_score_map();
  bool write_score_map(const std::optional<shared::score_map::ScoreMap>& map);
  void request_split();
  std::vector<std::uint16_t> playable_parts() const;
  void set_parts(const std::vector<std::uint16_t>& ids);
  void toggle_part(std::uint16_t id);
  // The favourite tools (app/favorites_calls.cpp): a change of the list made by the rail or the
  // frame recorded (a later change time, owed to the account, saved); the settings' copy for one
  // sync decision; the service's copy taken; a fetched copy reconciled, answering the plan; the
  // tools the rail's picker offers, each with whether it is a favourite.
  void favorites_changed();
  shared::favorites::LocalFavorites local_favorites() const;
  void adopt_favorites(const std::string& account, const shared::favorites::RemoteFavorites& remote);
  shared::favorites::SyncPlan apply_remote_favorites(const std::string& account,
                                                     const shared::favorites::RemoteFavorites& remote);
  std::vector<std::pair<model::ToolType, bool>> favorites_picker() const;
  // The favourites hub of the tool rail (app/favorites_calls.cpp): its keys drawn into the rail's
  // column at the rail's key size, and what they reported carried out (a removal or a move saved,
  // arrange mode and the picker toggled); after the rail, the picker or the hint island beside it.
  void rail_favorites(ui::chrome::RailDraw& column, float key_size);
  void render_favorites_overlays();
  // A plain tool key of the rail being drawn (app/chrome_calls.cpp): the tool's face at `size`,
  // lit while the tool is current; a click makes it current, or none when it already is.
  ui::chrome::RailDrawn rail_tool_key(ui::chrome::RailDraw& area, model::ToolType tool, float size);
  // The instrument hubs of the rail in view (none in full-screen reading or without an instrument
  // rail), ordered by the instrument profile; one hub key of the rail being drawn, showing the
  // tool the hub remembers, its corner toggling the hub's flyout; the eight toolbox keys with the
  // "Erase & Fix" hub key in the Eraser's place (app/chrome_calls.cpp).
  std::vector<ui::chrome::RailHub> rail_hubs(bool fullscreen) const;
  ui::chrome::RailDrawn rail_hub_key(ui::chrome::RailDraw& area, const ui::chrome::HubKeyNames& names,
                                     const ui::chrome::RailHub& hub, bool open, float size);
  ui::chrome::RailDrawn rail_toolbox_keys(ui::chrome::RailDraw& area, bool open, float size);
  // The rehearsal timeline's bar (once a frame while it is open) and banner (while a past
  // moment is shown), drawn by the board frame and carried out (app/chrome_calls.cpp).
  void render_timeline_bar(platform::shell::Frame& f);
  // The playing setlist's controls drawn into `area`, the drawing list of the caller's window (the
  // floating pill, the bottom bar's page pill): false and nothing drawn unless a local document
  // is shown and a setlist plays; otherwise the row, this frame's presses carried out, and true.
  bool render_setlist_controls(ImDrawList* area, ImGuiContext* gui);
  void render_timeline_banner(platform::shell::Frame& f);

  // The rehearsal timeline (app/ticks_calls.cpp): opened or closed (its shortcut, the View menu,
  // a recap's replay and the scrubber's close); the tool put away and the editing stopped while a
  // past moment is shown, the tool given back at the present (every frame it is open).
  void toggle_rehearsal_timeline();
  void apply_timeline_lock();
  // The timeline's index rebuilt when the document changed since it was built (every frame it is
  // open).
  void refresh_timeline_index();

 private:
  explicit PdfViewerApp(AppServices services);
};

}  // namespace client::app
