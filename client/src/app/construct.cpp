// Building the application object: the settings, the seeding of state from them, and what is
// opened at start.

#include <imgui.h>

#include "base/src/diag.hpp"
#include "client/src/account/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/window.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/highlighter_layer/multiply_gl.hpp"
#include "client/src/crash/crash.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/rails.hpp"

namespace client::app {

namespace fs = std::filesystem;

std::unique_ptr<PdfViewerApp> PdfViewerApp::from_parts(history::HistoryManager history_manager,
                                                       std::unique_ptr<credentials::CredentialStore> store,
                                                       AppServices services,
                                                       std::shared_ptr<test_driver::TestSession> session,
                                                       std::optional<platform::shell::Instant> built_at) {
  std::unique_ptr<PdfViewerApp> app(new PdfViewerApp(std::move(services)));
  app->test_session = std::move(session);
  app->history = std::make_unique<history::HistoryManager>(std::move(history_manager));
  // Both page turners start off at every launch, whatever the file held: their on switches are
  // the run's own, never written (the camera's here; listening's is the chrome's, which starts
  // off). The stored listening value is left as the file held it.
  app->history->config.hands_free.enabled = false;
  // The one credential store; the stored session is read from it on the first frame.
  app->account->store = std::move(store);
  // The profile's library beside the settings file (no account is known yet); a test run's seeds
  // no starter scores. Then an empty annotation document with its undo manager.
  library_calls::manager(*app);
  app->seed_annotations();
  crash::set_crash_user(app->history->config.username);
  app->seed_from_settings();
  app->mode = mode::Dashboard{};
  // The polls' clocks start now, on the clock the frames will carry: the window's when it is
  // built for one, else the services' (a scripted run's frames carry the system's time).
  ::client::rooms_frame::stamp_polls(*app->rooms, built_at ? *built_at : app->services.clock());
  // A score given at start opens before the first frame, fitted to the window as it was created
  // (a harness's display).
  if (app->window) window::note_size(*app->window, ImGui::GetCurrentContext());
  return app;
}

std::unique_ptr<PdfViewerApp> PdfViewerApp::new_(platform::shell::CreationContext& ctx,
                                                 const std::vector<std::string>& args, AppServices services) {
  history::HistoryManager manager = history::HistoryManager::new_();
  std::unique_ptr<credentials::CredentialStore> store = credentials::default_store();
  auto app = from_parts(std::move(manager), std::move(store), std::move(services), nullptr, ctx.repaint.now());
  app->repaint = ctx.repaint;
  // With a window, the pages go to its GPU; the headless harness keeps the recording store.
  if (ctx.gpu) app->board->textures = canvas::make_gl_texture_store();
  // The window's atlas is its first screens' (Latin text, built at once) before anything asks it
  // for fonts: the theme's fonts come from it, and the whole glyph set follows on a worker. Asked
  // first, it would be built whole on the window's thread, a second whole set staged beside it.
  if (ctx.imgui && app->services.staged_fonts)
    theme::start_staged_fonts(ctx.imgui, [repaint = ctx.repaint] { repaint.request_repaint(); }, true);
  // The stored theme is applied, then the highlighter's multiply pass is built (once, as the
  // window is created); where the driver cannot build it, the highlighter stays drawn plain.
  if (ctx.imgui) theme::apply_style(ctx.imgui, app->history->config.theme);
  if (ctx.gpu && ctx.gpu->resources && highlighter_layer::install(*ctx.gpu->resources))
    app->board->canvas.plain_highlighter = false;
  // With a window, files are chosen in the desktop's dialogs; without one, from the queued paths.
  if (ctx.gpu) documents::use_native_dialogs(*app);
  // The first version check starts now, on a worker: the window's thread only hands it over.
  ::client::modals::start_update_check(*app->modals, ctx.repaint, ctx.repaint.now());
  // The rails, the favourites and the notation toolbar; then the tip bar, whose ledger is brought
  // to its present form, and the other bars of the view.
  app->restore_toolbars_from_config();
  app->rails->tip_bar_shown = app->history->config.show_tip_bar;
  app->migrate_tip_ledger();
  ui::read_view_bars(*app->rails, app->history->config);
  // The starter scores go into a library that never had them, whatever window the program has
  // (a scripted run's object, built from its session, seeds none).
  library_calls::enable_seeding(*app);

  os_open::set_context(ctx.repaint);
  std::vector<std::string> paths = os_open::drain();
  for (auto& p : os_open::file_args(args)) paths.push_back(std::move(p));
  // Links given on the command line (the desktop's link handler starts the program with one).
  // A link that is no join link is dropped without a word.
  for (const auto& link : os_open::link_args(args))
    if (os_open::push_join_link(link)) base::diag_err("os_open", "asked to open join link " + base::log_escaped(link));

  bool opened = false;
  // Each is opened as the board's document; one that does not open (an archive among them) is
  // passed over.
  for (const auto& p : paths) {
    if (app->open_file_path(p) && std::holds_alternative<mode::LocalDocument>(app->mode)) {
      opened = true;
      app->clear_annotation_undo();  // what was loaded cannot be undone
      break;
    }
  }
  if (!opened) app->reopen_first_history_item();
  std::printf("[Brimwold] GUI application state initialized. Rendering window...\n");
  std::fflush(stdout);
  return app;
}

std::unique_ptr<PdfViewerApp> PdfViewerApp::with_session(std::shared_ptr<test_driver::TestSession> session,
                                                         AppServices services) {
  const fs::path path = session->dir() / "history.json";
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  history::HistoryManager manager = history::HistoryManager::at(path);
  // A fresh test session starts as if the first-run instrument picker had been seen.
  if (!existed) manager.config.instrument_onboarding_seen = true;
  // The session's sign-in is kept in a file of its own credential folder, never the user's.
  auto store = std::make_unique<credentials::FileStore>(credentials::FileStore::in_dir(session->credential_dir(), ""));
  auto app = from_parts(std::move(manager), std::move(store), std::move(services), std::move(session));
  // The players sound on no device, and neither page turner opens the camera or the microphone:
  // both hold starters that start nothing.
  app->audio_output_mode = 1;
  hands_free::of(*app).set_camera_factory(hands_free::no_camera);
  if (acoustic::AcousticTurn* listener = acoustic::of(*app)) listener->microphone_factory = acoustic::no_microphone;
  if (existed) app->restore_toolbars_from_config();
  return app;
}

std::unique_ptr<PdfViewerApp> PdfViewerApp::with_session(std::shared_ptr<test_driver::TestSession> session) {
  return with_session(std::move(session), AppServices::offline());
}

std::unique_ptr<PdfViewerApp> PdfViewerApp::new_sandboxed() { return with_session(test_driver::TestSession::new_()); }

}  // namespace client::app
