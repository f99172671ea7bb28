// The one file that sees every subsystem's state: it makes and frees the states, seeds them from
// the settings at start, lists the steps of the frame in the order they run, and gathers for a
// step that is handed its own records (the score library's) what it reads of the others. A
// subsystem adds its state and its steps here and nowhere else outside its own module.
#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "client/src/account/account.hpp"
#include "client/src/api/http.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/practice/audio_step_state.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/bars_calls.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/start_page/start_page_frame.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/markup_menu_calls.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays.hpp"
#include "client/src/adding_pages/pages_frame.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/document_actions/setlist_pill.hpp"
#include "client/src/library_window/library_window_inputs.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/practice/metronome.hpp"
#include "client/src/practice/speed_trap.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/src/transposition/transposition.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/app/window.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/room_edits_step.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/room_network_calls.hpp"
#include "client/src/app/app_test_driver.hpp"
#include "client/src/crash/crash.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/src/ui/rails.hpp"
#include "platform/src/shell/first_frame_gate.hpp"

namespace client::app {

using library_window::LibraryInputs;
using library_window::LibraryWindowState;

namespace {

// The frame update, in order: the slots the features fill when they are installed, each exactly
// once (the application refuses to start otherwise). The window follows the object first (its
// title, settled before any document changes; a step that changes the document asks for one more
// frame; the theme is taken between frames, in the input hook), then what arrived from outside,
// the timed polls, the board, and what paints over the board.
constexpr std::string_view kFrameSlots[] = {
    "title",
    "handed-over documents",
    "dropped files",
    "remote viewports",
    "invitations",
    "recent rooms",
    "room status",
    "room status arrivals",
    "room repaint pacing",
    "presence repaint pacing",
    "bring to front",
    // The drawing of the window begins, after the polls and the pacing, which see what the last
    // frame left: first the document's crop and quarter turns, which every later step lays out
    // with; then the join links and the student controller's outcome and notice, then the pedal.
    "crop and rotation",
    "join links",
    "student answers",
    "pedal",
    // The library's polls and answers, the setlist's start page and the score to host from it,
    // whether the library is picking a score to host, the forScore import key (Command+Shift+I,
    // whatever is open), then the library's dialogs (and what the start page's library card
    // answered in the last frame).
    "library polls",
    "score to host",
    "host pick",
    "forScore shortcut",
    "score library",
    // The prologue: Ctrl+F, a search's answer, a room entered, left or changed by the last frame,
    // the updater's answers, the global shortcuts with the bar fixer's, audition's and metronome's
    // keys, the notation toolbar's Escape and digits, then Ctrl+R and the tool letters over the
    // tool those left, and the background jobs' results.
    "search shortcut",
    "search answers",
    "room change",
    "updates",
    "global shortcuts",
    "notation keys",
    "tool keys",
    "document jobs",
    // While a picture is converted its screen takes the window and the frame ends there, but for
    // the steps kept below.
    "converting screen",
    // The account's answers, the sign-in screen, the first-run screen and the invitation banner
    // (each laid over whatever is drawn after it), the audio QR export's tokens, what reached the
    // account since its answers were applied and the lists it holds handed on, a deleted
    // account's summary or the user-name prompt, the moderation windows and the account's polls,
    // a sign-out asked for and the banner's answer, then the start page (its toast first) with its
    // dialogs, the account's settings window and the update window. On the start page the frame
    // ends with the prologue: the board is not drawn.
    "account",
    "sign-in screen",
    "account screens",
    "audio QR answers",
    "account answers",
    "deleted account and user name",
    "reports and blocks",
    // After the moderation windows, in every frame (the start page's too): the account's
    // favourite tools, then its symbol overrides.
    "favorites sync",
    "account sync",
    "sign-out",
    "invitation answer",
    "start page toast",
    "start page",
    "roster",
    "account settings",
    "start page update window",
    "frame prologue",
    // The timed features: hands-free, the room's clock and messages with the presenter they
    // name, the metronome, then the other ticks; the page's layers are made afresh before score
    // playback adds its playhead to them.
    "hands-free",
    // The hands-free pause and the preferences keys, before the room's messages of this frame.
    "hands-free and preferences keys",
    "overlay clock",
    "network",
    "presenter",
    "metronome",
    "ticks",
    "page overlays",
    "score playback",
    // Then the bar fixer's playback, and the flashes' upkeep, before the keys.
    "bar fixer's playback",
    "flashes",
    // Every command asked for since the last one, whatever asked: the keys read before the frame
    // (but those the prologue carried out), the View menu's rows clicked in the last frame, the
    // bars' buttons, the presenter's requests, the start page's choices. Before the board and its
    // windows are drawn, so that a page turned or a dialog opened shows in this frame.
    "commands",
    // After the keys: a lesson recap's replay, then the rehearsal timeline, which a replay found
    // or a key opened moves on in this frame.
    "recap replay",
    "rehearsal timeline",
    // The zoom's keys (read here, by no row, under a dialog and in a text field too), the pinch
    // and Command with the wheel, then the span write and the re-render once the zoom rests; then
    // the score's pages and the Add Pages preview's as their workers sent them.
    "zoom",
    "page loader",
    "merge previews",
    "score reading",
    // What the steps since "commands" asked of the others and left queued, carried out before the
    // board draws, so that it shows in this frame and not the next.
    "asked before drawing",
    // The dialogs, from the merge dialog to the room window; one opened by a later step of this
    // frame (a click on the board, a menu's row) shows in the next, asked for at once.
    "dialogs",
    // The question asked before a score whose marks cannot be saved is closed: over every dialog.
    "unsaved marks",
    "chrome",
    "toolbox strip",
    "menu choices",
    "options bar",
    // The ruler's click track, between the options bar and the bottom bar.
    "ruler audio",
    "bottom bar",
    // The part pill and the rehearsal timeline, over the area the rows leave.
    "part pill and timeline",
    // Below the settings and tip pills the options bar drew in this frame.
    "metronome bar",
    // A mark's arrival toast, hung over the board as the last frame laid it out, so that its
    // "Jump" is carried out by the board in this frame.
    "arrival toast",
    // The tool rail after the bars, the pills and the toasts, with its room and metronome keys,
    // its favourites and its flyout; the options bar drawn before it placed its pills where the
    // chrome step laid the rail out.
    "tool rail",
    // Beside the rail, below the settings and tip pills and above the page pill drawn in this frame.
    "notation toolbar",
    // Over the board and over the notation toolbar: the room's banners, the toast, the room's
    // markup pill and the hands-free overlays.
    "board overlays",
    // The listening page turn's count-in and status pill, then the pedal's flash and the setlist
    // pill.
    "page-turn overlays",
    "pedal badge",
    "setlist pill",
    // The windows over the board: the preferences, the recording window, the pin's inspector and
    // the playback window, the search bar and the transposition.
    "preferences",
    "audio windows",
    "search window",
    "transposition",
    // The board's last phase: the magic pen's gesture sees the tool the chrome gave this frame,
    // and the board draws it.
    "magic pen",
    "canvas",
    // The rest of the canvas's own work, over what it laid out: what the board left for the audio
    // windows (a pin tapped there opens its inspector, and a recording started there shows its
    // window, in the next frame, asked for at once), the dwell check of the page turned, the flash
    // of a comment jumped to once its page is reached, the current page handed to the page loader,
    // and this client's viewport sent to the room.
    "audio from the board",
    "speed trap",
    "comment jump flash",
    "shared current page",
    "viewport report",
    // Over the pages the board drew: the arrival vignette, then the metronome's glow over it, then
    // the ruler's rhythm editor beside them; the frame epilogue right after.
    "mark arrivals",
    "metronome glow",
    "instrument tools",
    "frame epilogue",
    "dialogs opened since",
    "end of frame",
    "room edits",
    // The input-method area: the window shell here neither reports one nor places it, so there
    // is nothing to move to the caret.
    "woodwork",
    "test driver",
    "full glyph set",
};

// The board frame's first and last steps: from the document's crop and turn to the end of the
// frame, the frame context dropped and the turn put back.
constexpr std::string_view kBoardFirst = "crop and rotation";
constexpr std::string_view kBoardLast = "end of frame";

// What still runs in a frame that ended early under a screen that takes the window (a picture
// being converted, the start page), in this order: the ticks that go on with the board hidden
// (the metric ruler's click track, the metronome, hands-free, then the listening turn), the end
// of the frame (the page turn put back, the frame's keys let go), the Spruce theme's wood over
// what the screen drew, the scripted driver and the glyph set built beside the frames.
constexpr std::string_view kKeptAfterAnEarlyEnd[] = {
    "ruler audio", "metronome", "hands-free", "ticks", "end of frame", "woodwork", "test driver", "full glyph set",
};

// The favourite tools' poll, while the account's service is in use (not offline, its stored
// session looked at).
void favorites_sync(PdfViewerApp& app, platform::shell::Frame&, AppServices& services) {
  if (!app.favorites || !app.history || !app.account || !app.account->auth || !services.workers) return;
  if (app.account->offline || !app.account->started) return;
  favorites::poll(*app.favorites, *app.history, *app.account->auth, *services.workers,
                  std::chrono::steady_clock::now(), favorites::sync_calls(app));
}

// The steps that still read the whole application object, each bound to it in its slot.
struct AppStep {
  std::string_view slot;
  void (*run)(PdfViewerApp& app, platform::shell::Frame& frame, AppServices& services);
};
constexpr AppStep kAppSteps[] = {
    {"favorites sync", favorites_sync},
    {"test driver", test_driver::tick},
};

}  // namespace

// The score library's window sees only its state, what it reads of the others (gathered here for
// each call) and the command queue; what it queued is carried out as soon as it returns.
namespace library_calls {

namespace da = document_actions;

namespace {

// The services the library's window works through, as the application gives them.
class AppLibraryCalls final : public library_window::LibraryCalls {
 public:
  explicit AppLibraryCalls(PdfViewerApp& app) : app_(app) {}
  void with_session(const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& call) const override {
    documents::with_session(app_, call);
  }
  std::optional<std::filesystem::path> pick_open_path() const override { return app_.pick_open_path(); }
  void apply_library_action(const da::LibraryAction& action) const override { app_.apply_library_action(action); }
  void pick_forscore_import() const override { app_.pick_forscore_import(); }
  void request_library_export() const override { app_.request_library_export(); }
  void show_library_hub(library::LibraryCategory category) const override { app_.show_library_hub(category); }
  void begin_library_import(const std::filesystem::path& path) const override { app_.begin_library_import(path); }
  void begin_forscore_import(const std::filesystem::path& path) const override { app_.begin_forscore_import(path); }
  void save_export(const std::string& file_name, const std::string& filter_name, const std::string& extension,
                   std::span<const std::uint8_t> bytes) const override {
    app_.save_export(file_name, filter_name, extension, bytes);
  }
  void start_playback(std::optional<shared::library::SetlistPlayback> playback) const override {
    app_.start_playback(std::move(playback));
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

LibraryInputs inputs(PdfViewerApp& app) {
  LibraryInputs in;
  if (app.history) {
    in.settings_folder = history::settings_path(*app.history).parent_path();
    in.history_items = &history::items(*app.history);
    in.instruments = &history::instrument_profile(*app.history);
  }
  in.repaint = app.repaint;
  in.headless = app.headless;
  in.first_screen_up = app.first_screen_up;
  in.on_dashboard = std::holds_alternative<mode::Dashboard>(app.mode);
  in.local_document = std::holds_alternative<mode::LocalDocument>(app.mode);
  if (in.local_document) in.open_document = app.document_path();
  if (app.board) {
    in.page_count = app.board->pages.page_count();
    in.textures = app.board->textures.get();
  }
  if (app.library) in.preset_save_path = &app.library->runtime.preset_save_path;
  if (app.documents) {
    in.converting = app.documents->picture.converting;
    in.dialogs = app.documents->dialogs.get();
  }
  in.account_flow = app.account != nullptr;
  in.signed_in = account::signed_in(app);
  if (const api::Identity* id = account::identity(app)) in.identity_email = id->email;
  in.controller = account::find_controller(app);
  if (app.start) {
    in.library_pick_armed = start::library_pick_armed(app);
    in.presence = &app.start->presence;
    in.start_layout = &app.start->layout;
  }
  if (app.ticks) {
    in.score_map_engine = app.ticks->score_map_engine;
    in.score_map = &app.ticks->score_map;
  }
  in.calls = std::make_shared<AppLibraryCalls>(app);
  return in;
}

namespace {

bool route_opened_file(PdfViewerApp& app, const std::string& path);

// The library's import of the files the desktop asks to open.
class AppLibraryImport final : public os_open::LibraryImport {
 public:
  explicit AppLibraryImport(PdfViewerApp& app) : app_(app) {}
  bool take(const std::string& path) const override { return app_.route_library_file(path); }

 private:
  PdfViewerApp& app_;
};

// Once the library is open, a file the desktop asks to open goes through it (an import set
// already, as by a scripted run, stays).
void route_opened_files_through_library(PdfViewerApp& app) {
  if (app.library->runtime.manager && app.os_open && !app.os_open->library_import)
    app.os_open->library_import = std::make_shared<const AppLibraryImport>(app);
}

// One call of the library's window, then what it asked of the others. A file the desktop asks to
// open goes through the library from the call that opened it on (a hook set already, as by a
// scripted run, stays).
template <class Call>
auto with_library(PdfViewerApp& app, Call&& call) {
  const std::size_t from = app.commands->queued.size();
  const bool was_open = app.library->runtime.manager != nullptr;
  auto done = [&] {
    if (!was_open) route_opened_files_through_library(app);
    command_step::carry_out_asked(app, from);
  };
  const LibraryInputs in = inputs(app);
  if constexpr (std::is_void_v<decltype(call(*app.library, in, *app.commands))>) {
    call(*app.library, in, *app.commands);
    done();
  } else {
    auto result = call(*app.library, in, *app.commands);
    done();
    return result;
  }
}

bool route_opened_file(PdfViewerApp& app, const std::string& path) {
  return with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    return library_window::route_opened_file(w, in, path);
  });
}

// The library's card on the start page.
class AppLibraryCard final : public ::client::start_page::LibraryCard {
 public:
  explicit AppLibraryCard(PdfViewerApp& app) : app_(app) {}
  void draw(platform::shell::Frame& f) const override {
    with_library(app_, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out) {
      library_window::draw_hub(w, in, out, f);
      // The library's step takes the card's answer at the top of the next frame, asked for now.
      if (w.hub_action || w.hub_room_action) f.request_repaint();
    });
  }

 private:
  PdfViewerApp& app_;
};

// The create-room prompt's offer of the library's scores while it holds any.
class AppLibraryPick final : public ::client::start_page::LibraryPick {
 public:
  explicit AppLibraryPick(PdfViewerApp& app) : app_(app) {}
  bool has_scores() const override {
    return with_library(app_, [](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
      return library_window::has_scores(w, in);
    });
  }
  // All the scores, looked at afresh, for the user to pick the one to host.
  void show_scores() const override {
    show_library_hub(app_, library::LibraryCategory::AllScores);
    refresh(app_);
  }

 private:
  PdfViewerApp& app_;
};

// The start page's hooks into the library: the hub's card, and the create-room prompt's offer of
// the library's scores while it holds any (a pick set already, as by a scripted run, stays).
void hook_start_page(PdfViewerApp& app) {
  if (!app.start) return;
  StartPageState& s = *app.start;
  if (!s.library_card) s.library_card = std::make_shared<AppLibraryCard>(app);
  if (!s.library) s.library = std::make_shared<AppLibraryPick>(app);
}

}  // namespace

library::LibraryManager* manager(PdfViewerApp& app) {
  return with_library(app, [](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    return library_window::manager(w, in);
  });
}

void follow_focus(PdfViewerApp& app, const platform::shell::RawInput& input) {
  if (app.library) library_window::follow_focus(*app.library, input);
}

void note_opened(PdfViewerApp& app, const std::filesystem::path& pdf) {
  if (!app.library) return;
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out) {
    library_window::note_opened(w, in, out, pdf);
  });
}

void switch_user(PdfViewerApp& app, const std::optional<std::string>& account) {
  if (!app.library) return;
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out) {
    library_window::follow_user(w, in, out, account);
  });
}

void refresh(PdfViewerApp& app) {
  if (app.library) app.library->runtime.rescan_pending = true;
}

void enable_seeding(PdfViewerApp& app) {
  if (!app.library) return;
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    library_window::enable_seeding(w, in);
  });
}

void note_annotations_saved(PdfViewerApp& app, const std::filesystem::path& sidecar) {
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    library_window::note_annotations_saved(w, in, sidecar);
  });
}

std::optional<da::SetlistControls> setlist_controls(PdfViewerApp& app) {
  if (!app.library) return std::nullopt;
  return with_library(app, [](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    return library_window::setlist_controls(w, in);
  });
}

void press_setlist(PdfViewerApp& app, const da::SetlistPresses& presses) {
  if (!app.library) return;
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs&, commands::Commands& out) {
    library_window::press_setlist(w, out, presses);
  });
}

bool route_library_file(PdfViewerApp& app, const std::filesystem::path& path) {
  return route_opened_file(app, path.string());
}

void pick_forscore_import(PdfViewerApp& app) {
  if (!app.library) return;
  with_library(app, [](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    library_window::pick_forscore_import(w, in);
  });
}

void request_library_export(PdfViewerApp& app) {
  if (!app.library) return;
  with_library(app, [](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    library_window::request_library_export(w, in);
  });
}

void show_library_hub(PdfViewerApp& app, library::LibraryCategory category) {
  if (!app.library) return;
  with_library(app, [category](LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out) {
    library_window::show_library_hub(w, in, out, category);
  });
}

void begin_library_import(PdfViewerApp& app, const std::filesystem::path& path) {
  if (!app.library) return;
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    library_window::begin_library_import(w, in, path);
  });
}

void begin_forscore_import(PdfViewerApp& app, const std::filesystem::path& path) {
  if (!app.library) return;
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    library_window::begin_forscore_import(w, in, path);
  });
}

void save_export(PdfViewerApp& app, const std::string& file_name, const std::string& filter_name,
                 const std::string& extension, std::span<const std::uint8_t> bytes) {
  if (!app.library) return;
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands&) {
    library_window::save_export(w, in, file_name, filter_name, extension, bytes);
  });
}

void start_playback(PdfViewerApp& app, std::optional<shared::library::SetlistPlayback> playback) {
  if (!app.library) return;
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out) {
    library_window::start_playback(w, in, out, std::move(playback));
  });
}

void carry_out(PdfViewerApp& app, const da::LibraryAction& action) {
  with_library(app, [&](LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out) {
    library_window::carry_out(w, in, out, action);
  });
}

// The window's step sees the others through what is gathered for it when it runs; the start
// page's hooks into the library are set then too, and a file the desktop asks to open goes
// through the library from the step that opened it on.
namespace {

// The application as the library's window sees it.
class AppLibrary final : public library_window::Host {
 public:
  explicit AppLibrary(PdfViewerApp& app) : app_(app) {}
  LibraryInputs inputs() const override {
    hook_start_page(app_);
    return library_calls::inputs(app_);
  }
  void carry_out_asked(std::size_t from) const override {
    route_opened_files_through_library(app_);
    command_step::carry_out_asked(app_, from);
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

library_window::Deps deps(PdfViewerApp& app) { return {std::make_shared<AppLibrary>(app), app.commands.get()}; }

}  // namespace library_calls

bool PdfViewerApp::render_setlist_controls(ImDrawList* area, ImGuiContext* gui) {
  if (!std::holds_alternative<mode::LocalDocument>(mode) || !area) return false;
  const std::optional<document_actions::SetlistControls> controls = library_calls::setlist_controls(*this);
  if (!controls) return false;
  const document_actions::SetlistPresses presses = document_actions::setlist_controls_row(*controls, *area);
  if (presses.previous || presses.next || presses.end) {
    library_calls::press_setlist(*this, presses);
    if (gui && repaint) repaint.request_repaint();
  }
  return true;
}

namespace markup_menu_calls {

namespace {

// The menu over a mark reads the board's mode, pages, selection and marks, and deletes and flashes
// through the board's tools and overlays.
class AppMarkupMenu final : public ::client::markup_menu::Host {
 public:
  explicit AppMarkupMenu(PdfViewerApp& app) : app_(app) {}

  // The rehearsal timeline shows the marks as they were: no menu changes them meanwhile.
  bool on_board() const override {
    return !std::holds_alternative<mode::Dashboard>(app_.mode) && !(app_.chrome && app_.chrome->timeline_open);
  }
  bool may_flash() const override {
    const auto* room = std::get_if<mode::Room>(&app_.mode);
    return !room || room->hosted;
  }
  std::optional<tools::SelectedItem>* selection() const override {
    return app_.board && app_.board->tools ? &app_.board->tools->selection : nullptr;
  }
  std::optional<tools::SelectedItem> mark_at(theme::Vec2 screen) const override {
    if (!app_.annotations->doc || !app_.board) return std::nullopt;
    if (!app_.board->tools) return std::nullopt;
    return ::client::markup_menu::mark_at(app_.board->drawn.page_rects, *app_.annotations->doc,
                                          app_.document->zoom_factor, access_of(app_), screen);
  }
  void delete_selected() const override {
    // The deletion goes to the room as it is made.
    app_.delete_selected_markup();
  }
  void flash_tape(const std::string& id, std::uint32_t ms) const override { overlays::flash_tape(app_, id, ms); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

::client::markup_menu::Deps deps(PdfViewerApp& app) { return {std::make_shared<AppMarkupMenu>(app)}; }

}  // namespace markup_menu_calls

namespace {

// Every feature fills its slots: those whose steps see only their own state and what they are
// handed install themselves; the steps that still read the whole object are bound to it here.
void install_features(PdfViewerApp& app, client::frame::Registry& slots) {
  library_window::install(*app.library, library_calls::deps(app), slots);
  board::install(*app.board, board_calls::deps(app), slots);
  ::client::start_page::start::install(*app.start, start::deps(app), slots);
  ::client::documents::install(*app.documents, *app.os_open, documents::deps(app), slots);
  adding_pages::install(*app.adding_pages, pages_calls::deps(app), slots);
  overlays::install(*app.overlays, overlays::deps(app), slots);
  modals::install(*app.modals, modals::deps(app), slots);
  ::client::reading::install(*app.modals->hidden_bars, hidden_bars::deps(app), slots);
  ::client::transposition::install(*app.ticks, ticks::transposition_deps(app), slots);
  ::client::ticks::install(*app.ticks, ticks::deps(app), slots);
  rooms_frame::install(*app.rooms, rooms::deps(app), slots);
  ::client::account::install(*app.account, account::deps(app), slots);
  ::client::ui::menu::install(*app.menus, menus_calls::deps(app), slots);
  preferences_window::install(app.chrome->preferences, preferences::deps(app), slots);
  chrome_frame::install(*app.chrome, ui::chrome::deps(app), slots);
  command_step::install(app, slots);
  ::client::bar_fixer::install(::client::bar_fixer::state(app), ::client::bar_fixer::deps(app), slots);
  room_network::install(room_network_calls::deps(app), slots);
  canvas::install(*app.presence, slots);
  // After the board, the frame's own edits leave in one update.
  sync::install(*app.room, room_network_calls::room_edits_deps(app), slots);
  window::install(*app.window, window::deps(app), slots);
  practice::metronome::install(*app.audio, practice_calls::metronome_deps(app), slots);
  practice::score_playback::install(*app.score_play, score_playback::deps(app), slots);
  practice::audio_takes::install(*app.audio_takes, audio_takes::deps(app), slots);
  practice::speed_trap::install(*app.speed_trap, practice_calls::speed_trap_deps(app), slots);
  instrument_steps::install(instrument_calls::deps(app), slots);
  ::client::ui::toolbar::install(*app.bars, bars_calls::deps(app), slots);
  for (const AppStep& step : kAppSteps)
    slots.fill(step.slot, [&app, run = step.run](platform::shell::Frame& f) { run(app, f, app.services); });
}

// The account controller's services: the system's, its requests held until the window's first
// frame is on the screen where the application has a window to wait for (a request made as the
// account starts, in the first frame, loads the TLS library with its dozen dependencies, which
// would otherwise share the processor with that frame).
auth::AuthServices account_services(const AppServices& services) {
  auth::AuthServices a = auth::AuthServices::system();
  if (const auto gate = services.first_frame_shown)
    a.http = api::held_until(a.http, [gate] { return gate->wait(); }, "the window closed before its first frame");
  return a;
}

}  // namespace

PdfViewerApp::PdfViewerApp(AppServices s)
    : services(std::move(s)),
      document(std::make_unique<canvas::DocumentState>()),
      presence(std::make_unique<canvas::PresenceState>()),
      annotations(std::make_unique<sync::AnnotationDocument>()),
      room(sync::make_session()),
      tool_styles(std::make_unique<tools::ToolStyles>()),
      rails(std::make_unique<ui::RailState>()),
      window(std::make_unique<WindowState>()),
      os_open(std::make_unique<os_open::OsOpenState>()),
      rooms(std::make_unique<RoomsState>()),
      speed_trap(std::make_unique<practice::speed_trap::SpeedTrap>()),
      chrome(std::make_unique<ui::chrome::ChromeState>()),
      board(board::make_state()),
      bars(::client::ui::toolbar::make_state()),
      start(start::make_state()),
      audio(std::make_unique<audio::AudioState>()),
      documents(std::make_unique<DocumentsState>()),
      modals(modals::make_state(hidden_bars::make_state())),
      menus(std::make_unique<MenusState>()),
      commands(std::make_unique<commands::Commands>()),
      account(std::make_unique<AccountState>(account_services(services))),
      favorites(std::make_unique<favorites::FavoritesState>()),
      markup_menu(std::make_unique<MarkupMenuState>()),
      adding_pages(adding_pages::make_state()),
      audio_takes(std::make_unique<practice::audio_takes::AudioTakesState>()),
      overlays(overlays::make_state()),
      library(library_window::make_state()),
      ticks(::client::ticks::make_state()),
      score_play(std::make_unique<practice::score_playback::ScorePlay>()),
      instrument_views(instrument_calls::make_views(*this)) {
  // The window's gate, where it has one, is the one the first version check waits at.
  if (services.first_frame_shown) modals->first_frame_shown = services.first_frame_shown;
  install_features(*this, frame_slots);
  frame_schedule = frame_slots.schedule(kFrameSlots, kKeptAfterAnEarlyEnd);
  if (!frame_schedule.whole())
    throw std::logic_error("The frame's steps do not fit their list: " + frame_schedule.faults());
}

// The application closes: the settings handed to the writer thread are in the file before the
// states go.
PdfViewerApp::~PdfViewerApp() {
  // Requests still waiting for a first frame that never came go without asking.
  if (services.first_frame_shown) services.first_frame_shown->give_up();
  client::frame::set_frame_keyboard(nullptr, {});
  if (history) (void)history->flush_saves();
}

void PdfViewerApp::seed_from_settings() {
  const history::HistoryConfig& config = history->config;
  *favorites = favorites::FavoritesState::from_config(config);
  *tool_styles = tools::seed_tool_styles(config);
  magic_pen_tools = tools::magic_pen::tools_from_ids(config.magic_pen_tools);
  ui::toolbar::seed_tip_index(bars->options->bar.tips, bars->options->bar.random);
  rooms::seed(*this, services);
  board_calls::seed(*this);
  instrument_audition::seed(*this);
  acoustic::seed(*this);
  hands_free::seed(*this);
}

void PdfViewerApp::board_ui(platform::shell::Frame& f) {
  const std::size_t first = frame_schedule.index_of(kBoardFirst);
  const std::size_t end = std::min(frame_schedule.index_of(kBoardLast) + 1, frame_schedule.steps.size());
  frame_ended_early = frame_schedule.run(f, first, end, false);
}

std::vector<std::string> frame_step_names() {
  std::vector<std::string> names;
  for (std::string_view name : kFrameSlots) names.emplace_back(name);
  return names;
}

void PdfViewerApp::update(platform::shell::Frame& f) {
  theme::begin_frame_bookkeeping();
  // Each step's saves write the settings file as they are asked, in order: none waits for the
  // frame's end.
  if (board) board->pointer_trail.assign(f.pointer_trail().begin(), f.pointer_trail().end());
  if (board) {
    board->frame_time = f.time();
    board->frame_at = f.now();
  }
  if (window) window::note_size(*window, f.imgui());
  const std::size_t toasts_before = board ? board->toasts.size() : 0;
  // A frame that ended under a screen that takes the window carries out nothing asked in it: the
  // keys and clicks of that frame were not the board's, and must not act once the screen lifts.
  // The steps before the board (the window and the polls), the board frame, then what follows it.
  const std::size_t board_first = frame_schedule.index_of(kBoardFirst);
  const std::size_t board_end = std::min(frame_schedule.index_of(kBoardLast) + 1, frame_schedule.steps.size());
  frame_ended_early = frame_schedule.run(f, 0, board_first, false);
  if (frame_ended_early)
    frame_schedule.run(f, board_first, board_end, true);
  else
    board_ui(f);
  frame_ended_early = frame_schedule.run(f, board_end, frame_schedule.steps.size(), frame_ended_early);
  if (frame_ended_early && commands) commands->queued.clear();
  // What a step after the commands step asked for is carried out in the next frame, and so is
  // showing a toast a step after the chrome posted.
  if (commands && !commands->queued.empty()) f.request_repaint();
  // A setlist's next stop asked for after the library's step is taken by the next frame.
  if (library && library->runtime.advance_requested) f.request_repaint();
  if (board && board->toasts.size() != toasts_before) f.request_repaint();
  // The widgets' own wishes: an animation still moving, a caret's next blink, hover help due once
  // the pointer has rested.
  if (theme::repaint_requested()) f.request_repaint();
  if (const auto due = theme::repaint_after_due())
    f.request_repaint_after(std::chrono::milliseconds(static_cast<long>(std::ceil(*due * 1000.0))));
}

}  // namespace client::app
