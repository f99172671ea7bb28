// The start page's calls as the rest of the application makes them, and those of the account
// settings window that opens from its Settings chip: the one start page file that sees the whole
// application. Each gathers what the page or the window reads of the others, calls it over its own
// state, and carries out at once what it asked of them. The page's state is made and freed here.
#include "client/src/app/start_step_calls.hpp"

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/ui/chrome/launch.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/frame/state_free.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/rooms/share_action_types.hpp"

namespace client::app {

namespace start {

namespace {

void pick_score_to_host(PdfViewerApp& app);

StartInputs inputs(PdfViewerApp& app) {
  StartInputs in;
  in.on_dashboard = std::holds_alternative<mode::Dashboard>(app.mode);
  in.local_document = std::holds_alternative<mode::LocalDocument>(app.mode);
  in.headless = app.headless;
  in.history = app.history.get();
  in.identity = account::identity(app);
  if (account::signed_in(app)) in.account_invitations = &account::pending_invitations(app);
  in.offline = account::offline(app);
  if (app.rooms) in.room_comments = &rooms::room_comments_cache(app);
  if (app.document) in.restore_zoom = [&app](float zoom) { app.document->zoom_factor = canvas::clamp_zoom(zoom); };
  in.now = app.repaint.now();
  return in;
}

// What the start page's choices ask of the application: its one road for opening, the account,
// its settings window and the hosting.
class AppStartCalls final : public StartCalls {
 public:
  explicit AppStartCalls(PdfViewerApp& app) : app_(app) {}
  std::optional<std::filesystem::path> document_path() const override { return app_.document_path(); }
  std::optional<std::string> open_score(const std::filesystem::path& path) override {
    if (auto opened = app_.open_file_path(path); !opened) return opened.error();
    return std::nullopt;
  }
  void open_with_dialog() override { documents::open_with_dialog(app_); }
  void pick_score_to_host() override { start::pick_score_to_host(app_); }
  void open_sign_in() override { account::open_sign_in(app_); }
  void request_sign_out() override { account::request_sign_out(app_); }
  void open_settings() override { ::client::account::settings_window::open(*app_.account); }
  void archive_recent_room(const std::string& code, bool archived) override {
    account::archive_recent_room(app_, code, archived);
  }
  void answer_invitation(std::int64_t id, bool accept) override { account::answer_invitation(app_, id, accept); }
  void delete_room_for_everyone(const std::string& code) override { account::delete_room_for_everyone(app_, code); }
  void host_open_score() override { room_share::host_open_score(app_); }
  void share_open_score() override { room_share::trigger_share_room(app_); }
  void render_blank_modal() override { app_.render_blank_modal(); }
  std::optional<std::uint64_t> upload_picture(const std::string& name, std::uint32_t width, std::uint32_t height,
                                              std::vector<std::uint8_t> rgba, bool linear) override {
    return board_calls::upload_picture(app_, name, width, height, std::move(rgba), linear);
  }

 private:
  PdfViewerApp& app_;
};

// One call of the page over its state, then what it asked of the others.
template <class Call>
void with_start(PdfViewerApp& app, Call&& call) {
  const StartInputs in = inputs(app);
  AppStartCalls c(app);
  command_step::asking(app, *app.commands, [&](commands::Commands& out) { call(*app.start, in, c, out); });
}

// The create-room prompt's file dialog, through the program's own: it runs beside the frames, and
// the score chosen is opened and hosted once the user has chosen it.
void pick_score_to_host(PdfViewerApp& app) {
  document_actions::Dialogs* dialogs = app.documents ? app.documents->dialogs.get() : nullptr;
  if (!dialogs) return;
  document_actions::ResumeWith resume(dialogs, [&app] { pick_score_to_host(app); });
  const auto path = dialogs->open_file("Pick a score to host", "PDF Document", {"pdf", "PDF"});
  if (!path) return;
  with_start(app, [&](StartPageState& s, const StartInputs&, StartCalls& c, commands::Commands& out) {
    host_picked_score(s, c, out, *path);
  });
}

// The application as the page's steps see it.
class AppStart final : public ::client::start_page::start::Host {
 public:
  explicit AppStart(PdfViewerApp& app) : app_(app) {}
  StartInputs inputs() const override { return start::inputs(app_); }
  void carry_out_asked(std::size_t from) const override { command_step::carry_out_asked(app_, from); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

::client::start_page::start::Deps deps(PdfViewerApp& app) {
  ::client::start_page::start::Deps d;
  d.host = std::make_shared<AppStart>(app);
  d.calls = std::make_shared<AppStartCalls>(app);
  d.queue = app.commands.get();
  d.runtime = &app.library->runtime;
  return d;
}

void host_if_armed(PdfViewerApp& app, const std::filesystem::path& path) {
  host_if_armed(*app.start, path);
}

bool library_pick_armed(const PdfViewerApp& app) { return library_pick_armed(*app.start); }

}  // namespace start

}  // namespace client::app
namespace client::frame {
template struct StateFree<app::StartPageState>;
}  // namespace client::frame
namespace client::app {

}  // namespace client::app

namespace client::start_page::start {

client::frame::OwnedState<StartPageState> make_state() { return client::frame::OwnedState<StartPageState>(new StartPageState()); }

}  // namespace client::start_page::start
