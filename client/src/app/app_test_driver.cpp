/*
 * Runs a scripted desktop session against an iOS partner in a shared room and reports the outcome
 * through a status file, console lines and an exit code. Each frame makes one non-blocking tick,
 * which checks the time limits and the connection and then runs the step function of the current
 * phase. A step either returns to wait for a later tick or calls enter or fail, and the phases
 * share one state object that holds the step counter, timers and whatever later phases need.
 * Network calls run on detached threads and answer over channels that later ticks poll. The driver
 * runs either inside the windowed application's frame or in a headless loop that also hands it the
 * colours painted in that frame.
 */
#include "client/src/app/app_test_driver.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/src/channel.hpp"
#include "base/src/uuid.hpp"
#include "client/src/api/account.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/http.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/account/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/crash/crash.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/test_driver/snapshots.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::test_driver {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using P = CrossTestPhase;

// The enum's value is the index into this table, so the names must stand in the enumerators' order
// and a new phase needs its name at the same position. The index isn't checked. The strings also
// reach the status file, the log and the failure text, so renaming one changes what readers of
// those see.
const char* phase_name(CrossTestPhase p) {
  static constexpr const char* kNames[] = {"SigningIn",
                                           "Connecting",
                                           "InitRoom",
                                           "WaitingForIosPeer",
                                           "DesktopToIosDrawing",
                                           "WaitingForIosDrawing",
                                           "DesktopToIosAnnotations",
                                           "WaitingForIosAnnotations",
                                           "PageTurnAndPresenterFollow",
                                           "WaitingForIosPresenterRequest",
                                           "HandoffToIos",
                                           "WaitingForIosPresenterMoves",
                                           "DeletionSync",
                                           "Teardown",
                                           "Completed",
                                           "Failed"};
  return kNames[static_cast<std::size_t>(p)];
}

// The answer the sign-in thread sends back. An empty identity means failure, and error then says
// why.
struct SignInResult {
  std::optional<api::Identity> identity;
  std::string error;
};

struct CrossTestDriverState {
  CrossTestConfig config;
  P phase = P::SigningIn;
  // Position inside the current phase. enter sets it back to 0, so each phase numbers its own
  // actions from there.
  uint64_t step = 0;
  Clock::time_point started, phase_started, next_action_at;
  std::vector<std::string> log;
  std::optional<std::string> failure;
  std::optional<std::string> room_code;
  // Set by a completed sign-in and read again in teardown, where it decides whether the room can
  // be deleted on the server.
  std::optional<std::string> account_token;
  // Ids of the pen strokes sent, in order. The highlighter band isn't recorded here, and the
  // deletion phase erases the first entry.
  std::vector<std::string> outbound_strokes;
  std::optional<std::string> ios_comment_id;
  std::optional<fs::path> score_copy;
  std::optional<base::Receiver<SignInResult>> sign_in_result;
  std::optional<base::Receiver<std::optional<std::string>>> deletion_result;
  std::optional<Clock::time_point> partner_left_at;
  bool peer_connected = false;
  uint64_t received_ios_strokes = 0;
  uint64_t received_ios_comments = 0;
  uint64_t received_ios_stamps = 0;
  bool handoff_granted = false;
  bool framing_centre_matched = false;
  // Stays empty when the driver is given no painted colours, which the status file shows as null:
  // not checked, as distinct from a check that succeeded.
  std::optional<bool> painted_ios_stroke;

  // --- the driver's own operations ---
  void enter(P p) {
    // The phase changes before the note is written, so the "entered" line carries the new phase's
    // name. next_action_at is left alone, which means the pause between actions also holds across
    // a change of phase.
    phase = p;
    phase_started = Clock::now();
    step = 0;
    note("entered");
  }
  // Answering true uses up the turn, as the next one is then a full action_interval away. Call it
  // after every other condition has been met, or a tick that does nothing delays the real action.
  // With an interval of 500 ms, a true at 1000 ms makes the calls before 1500 ms return false.
  bool action_due() {
    const auto now = Clock::now();
    if (now < next_action_at) return false;
    next_action_at = now + config.action_interval;
    return true;
  }
  long long elapsed_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  }
  // The line is stamped with the time since the run began, not since the phase began. It is
  // flushed at once so that a process reading the output sees progress live, and kept in the log
  // that every status file repeats.
  void note(const std::string& text) {
    const std::string line = fmt::format("{:>6}ms {}: {}", elapsed_ms(), phase_name(phase), text);
    std::printf("[CROSS_TEST] %s\n", line.c_str());
    std::fflush(stdout);
    log.push_back(line);
  }
  // The phase is passed in rather than read from the state, so a caller can name the one it
  // reports on. ordered_json keeps the order of insertion, so the keys come out in the order
  // written here, which is alphabetical.
  nlohmann::ordered_json status_value(const std::string& status, P at) const {
    nlohmann::ordered_json metrics;
    metrics["framing_centre_matched"] = framing_centre_matched;
    metrics["handoff_granted"] = handoff_granted;
    metrics["painted_ios_stroke"] = painted_ios_stroke ? nlohmann::ordered_json(*painted_ios_stroke) : nullptr;
    metrics["peer_connected"] = peer_connected;
    metrics["received_ios_comments"] = received_ios_comments;
    metrics["received_ios_stamps"] = received_ios_stamps;
    metrics["received_ios_strokes"] = received_ios_strokes;
    nlohmann::ordered_json j;
    j["elapsed_ms"] = elapsed_ms();
    j["failure"] = failure ? nlohmann::ordered_json(*failure) : nullptr;
    j["log"] = log;
    j["metrics"] = metrics;
    j["phase"] = phase_name(at);
    j["room_code"] = room_code ? nlohmann::ordered_json(*room_code) : nullptr;
    j["status"] = status;
    return j;
  }
  // Written beside the status file under a fresh name (mkstemp), then renamed over it: readers see
  // the previous file or the new one whole. Errors leave the run going.
  void write_status(const std::string& status, std::optional<P> at = std::nullopt) const {
    const std::string text = status_value(status, at.value_or(phase)).dump(2);
    fs::path tmp = config.status_path;
    // A status path ending in run.json gives the template run.json.tmp.XXXXXX in the same folder.
    // Staying in that folder keeps the rename on one file system, which it needs to replace the
    // old file in one step.
    tmp.replace_extension(".json.tmp");
    std::string templ = tmp.string() + ".XXXXXX";
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) return;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // fsync stands on the left so that it runs even after a short write. The data is pushed to
    // disk before the rename makes the new file visible, and a failure of either call leaves the
    // previous status file in place.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    std::error_code ec;
    if (ok) fs::rename(templ, config.status_path, ec);
    if (!ok || ec) fs::remove(templ, ec);
  }
  // The phase becomes Failed last, because the console line, the failure text and the status file
  // all name the phase in which the run broke. Callers must return straight afterwards, since fail
  // does not stop the step it is called from.
  void fail(const std::string& text) {
    std::fprintf(stderr, "[CROSS_TEST_FAILURE] %s: %s\n", phase_name(phase), text.c_str());
    std::fflush(stderr);
    failure = std::string(phase_name(phase)) + ": " + text;
    write_status("failed", phase);
    phase = P::Failed;
  }
};

namespace {

std::string limit_text(const CrossTestConfig& c) { return duration_text(c.phase_timeout); }

std::string some_or_none(const std::optional<std::string>& v) {
  return v ? "Some(" + debug_quote(*v) + ")" : std::string("None");
}

std::optional<std::string> toast_text(const app::PdfViewerApp& app) {
  if (!app.board || app.board->toasts.empty()) return std::nullopt;
  return app.board->toasts.back();
}

// Dereferences both the room and its link without a check, so the application must have both
// before the driver's first tick.
sync::RoomLink& link_of(app::PdfViewerApp& app) { return *app.room->link; }

std::vector<std::string> roster_names(app::PdfViewerApp& app) {
  std::vector<std::string> out;
  for (const auto& [key, name] : link_of(app).roster.members) out.push_back(name);
  return out;
}

// The match is exact, letter case included, and is made against the name stored as the member's
// value, not the key it is filed under.
bool in_roster(app::PdfViewerApp& app, const std::string& name) {
  for (const auto& n : roster_names(app))
    if (n == name) return true;
  return false;
}

// The pointer leads into app.mode, so it is valid until the mode is next assigned. It is null when
// the application is not in a room, which callers use as the test for that.
const std::string* room_code_of(const app::PdfViewerApp& app) {
  const auto* r = std::get_if<app::mode::Room>(&app.mode);
  return r ? &r->code : nullptr;
}

std::string fmt_f32(float v) {
  std::string s = fmt::format("{}", v);
  return s;
}

// Writes one record into the named shared map under its own id, so a second put with the same id
// replaces the first. If no write transaction can be had, nothing is stored and nothing is
// broadcast.
template <class R>
void put(app::PdfViewerApp& app, const char* map_name, const R& record) {
  auto& doc = *app.annotations->doc;
  {
    auto txn = doc.transact_mut();
    if (!txn) return;
    auto map = txn->get_or_insert_map(map_name);
    map.insert(*txn, record.id, platform::crdt::Value::bytes(canvas::view_frame::encode(record)));
  }
  app.broadcast_crdt_update();
}

std::string test_room_code() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 rng{std::random_device{}()};
  // Both ends are included, so 0 to 35 covers the 26 letters and 10 digits and leaves out the
  // string's closing zero.
  std::uniform_int_distribution<int> pick(0, 35);
  std::string code = "QUIRMVADEN";
  for (int i = 0; i < 6; ++i) code += kChars[pick(rng)];
  return code;
}

std::optional<std::string> active_presenter(app::PdfViewerApp& app) {
  auto room = app::rooms::presenter_room(app);
  return app.rooms->presenter.get_active_presenter(room);
}

// Makes the given person presenter and then broadcasts the document, so the change goes out to the
// room at once. The toast callback is set before the call so that messages from the presenter
// logic reach the application's own toasts.
void crown(app::PdfViewerApp& app, const std::string& id, const std::string& name) {
  auto room = app::rooms::presenter_room(app);
  room.toast = [&app](std::string text) { app.toast(std::move(text)); };
  app.rooms->presenter.crown_presenter(room, id, name);
  app.broadcast_crdt_update();
}

}  // namespace

CrossTestDriver::CrossTestDriver(CrossTestConfig config) : s_(std::make_unique<CrossTestDriverState>()) {
  s_->config = std::move(config);
  // All three times start equal, so the first action is due on the first tick that asks for one
  // and both time limits count from construction.
  s_->started = s_->phase_started = s_->next_action_at = Clock::now();
}
CrossTestDriver::~CrossTestDriver() = default;

// Must run before the first tick. Credentials are kept in memory for the run instead of in the
// usual store, and the user name becomes host_name, the same name the driver writes as author on
// its marks and later crowns as presenter.
void CrossTestDriver::install(app::PdfViewerApp& app, const CrossTestConfig& config) {
  if (app.account) app.account->store = std::make_unique<credentials::MemoryStore>();
  if (app.history) app.history->config.username = config.host_name;
  app.driver = std::make_unique<CrossTestDriver>(config);
}

namespace {

using St = CrossTestDriverState;

// Works over several ticks: the first starts the thread, and the later ones poll the channel until
// it answers. Without credentials the phase is passed over, account_token stays empty, and
// teardown then has no room to delete.
void step_sign_in(St& s, app::PdfViewerApp& app) {
  if (!s.config.credentials) {
    s.note("no credentials: signing nothing in (local relay only)");
    s.enter(P::Connecting);
    return;
  }
  if (!s.sign_in_result) {
    auto [tx, rx] = base::channel<SignInResult>();
    s.sign_in_result = std::move(rx);
    // The thread owns copies of the email and password and its end of the channel. It touches
    // neither the driver's state nor the application, so it needs no lock and may outlive the tick
    // that started it.
    std::thread([tx = std::move(tx), email = s.config.credentials->first,
                 password = s.config.credentials->second]() mutable {
      api::Client client(api::curl_transport(), api::auth_base_url(), api::HttpOptions{});
      auto r = api::email_login(client, email, password);
      SignInResult out;
      if (!r)
        out.error = r.error();
      else if (auto* id = std::get_if<api::Identity>(&*r))
        out.identity = *id;
      else
        out.error = std::get<api::VerificationRequired>(*r).email + " has not verified its address";
      tx.send(std::move(out));
    }).detach();
    s.note("signing in");
    return;
  }
  auto got = s.sign_in_result->try_recv();
  if (!got) return;
  const SignInResult& r = got.value();
  if (!r.identity) return s.fail("sign-in failed: " + r.error);
  s.account_token = r.identity->token;
  s.note("signed in as " + r.identity->email);
  if (app.account && app.account->auth) app.account->auth->state = auth::state::SignedIn{*r.identity};
  s.enter(P::Connecting);
}

bool document_ready(app::PdfViewerApp& app) {
  return std::holds_alternative<app::mode::LocalDocument>(app.mode) && app.document && app.document->pdf_bytes;
}

// The first tick either takes the score already open or copies the configured one into a run
// folder and opens the copy, leaving the original file untouched. Later ticks wait until the
// document's bytes are there. score_copy is set after the open succeeds, and it is also what marks
// the work as started.
void step_open_score(St& s, app::PdfViewerApp& app) {
  if (!s.score_copy) {
    if (document_ready(app)) {
      s.note("using the score already open");
      s.enter(P::InitRoom);
      return;
    }
    std::error_code ec;
    const fs::path dir = run_folder("pdf_");
    if (auto made = private_folder(dir); !made)
      return s.fail("could not copy " + s.config.score_pdf.string() + ": " + made.error());
    const fs::path copy = dir / "cross_test_score.pdf";
    fs::copy_file(s.config.score_pdf, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return s.fail("could not copy " + s.config.score_pdf.string() + ": " + ec.message());
    if (auto opened = app.open_file_path(copy); !opened)
      return s.fail("could not copy " + s.config.score_pdf.string() + ": " + opened.error());
    s.score_copy = copy;
    return;
  }
  if (document_ready(app)) {
    s.note("opened " + s.config.score_pdf.string());
    s.enter(P::InitRoom);
  }
}

void step_init_room(St& s, app::PdfViewerApp& app) {
  // An empty room_code means sharing hasn't been tried yet. Both restrictions are lifted first so
  // that the partner can join without an invitation and write marks. Success is read from the
  // mode, which must now hold this very code.
  if (!s.room_code) {
    const std::string code = test_room_code();
    app.rooms->share->invite_only = false;
    app.rooms->share->read_only = false;
    app::room_share::share_room_with_code(app, code, "Cross-platform prod test");
    const std::string* now = room_code_of(app);
    if (now && *now == code) {
      s.room_code = code;
      s.note("sharing room " + code);
      return;
    }
    return s.fail(fmt::format("sharing did not open a room (update modal: {}, toast: {})",
                              app.room->update_required.has_value() ? "true" : "false", some_or_none(toast_text(app))));
  }
  const auto& net = link_of(app).net;
  if (net && !net->connected->load()) return;
  // Written before enter, so this status is paired with the InitRoom phase. The room code is
  // already set, and a process watching the file can take it from here and start the partner.
  s.write_status("waiting_peer");
  s.note("connected to the relay; waiting for the iOS peer");
  s.enter(P::WaitingForIosPeer);
}

model::StrokeData stroke(const St& s, std::vector<model::Point> points, model::Color color, float thickness) {
  model::StrokeData st;
  st.id = base::uuid_v7();
  st.author = s.config.host_name;
  st.page_index = 0;
  st.points = std::move(points);
  st.color = color;
  st.thickness = thickness;
  return st;
}

void step_draw(St& s, app::PdfViewerApp& app) {
  if (!s.action_due()) return;
  // Steps 0 to 2 each send one pen stroke, at heights 0.20, 0.28 and 0.36. Its 12 points run from
  // x 0.15 to 0.70 and every second one lies 0.01 lower, giving a slight zigzag. Step 3 sends the
  // translucent highlighter band, and step 4 moves on to the next phase.
  if (s.step < 3) {
    std::vector<model::Point> pts;
    const float base = 0.2f + 0.08f * static_cast<float>(s.step);
    for (int i = 0; i < 12; ++i) pts.push_back({0.15f + 0.05f * static_cast<float>(i), base + (i % 2 ? 0.01f : 0.0f)});
    const auto st = stroke(s, pts, {0, 255, 0, 255}, 3.0f);
    put(app, "strokes_map", st);
    s.outbound_strokes.push_back(st.id);
    s.note(fmt::format("pen stroke {} of 3", s.step + 1));
  } else if (s.step == 3) {
    put(app, "strokes_map", stroke(s, {{0.15f, 0.5f}, {0.5f, 0.5f}, {0.85f, 0.5f}}, {255, 255, 0, 128}, 15.0f));
    s.note("highlighter band");
  } else {
    return s.enter(P::WaitingForIosDrawing);
  }
  ++s.step;
}

void step_wait_drawing(St& s, app::PdfViewerApp& app, const std::optional<std::vector<Rgba8>>& painted) {
  s.received_ios_strokes = ios_strokes(DocSnapshot::of(*app.annotations->doc), s.config.ios_name);
  if (s.received_ios_strokes == 0) return;
  // With painted colours at hand, arrival in the document isn't enough: the blue must be among the
  // colours of this very frame, otherwise the next tick looks again. Without them, the stroke in
  // the document is taken as proof.
  if (painted) {
    bool seen = false;
    for (const auto& c : *painted) seen |= is_ios_blue(c);
    if (!seen) return;
    s.painted_ios_stroke = true;
  }
  s.note(fmt::format("received {} iOS stroke(s)", s.received_ios_strokes));
  s.enter(P::DesktopToIosAnnotations);
}

// Fills in the fields that every kind of mark shares. A fresh id keeps the marks from replacing
// each other in their maps, and the author is the host's name.
template <class R>
R mark(const St& s) {
  R r;
  r.id = base::uuid_v7();
  r.author = s.config.host_name;
  r.page_index = 0;
  return r;
}

void step_annotate(St& s, app::PdfViewerApp& app) {
  if (!s.action_due()) return;
  switch (s.step) {
    case 0: {
      auto t = mark<model::TextData>(s);
      t.pos = {0.2f, 0.2f};
      t.text = "Desktop Note";
      t.color = {0, 0, 0, 255};
      t.size = 16.0f;
      put(app, "texts_map", t);
      s.note("text box");
      break;
    }
    case 1: {
      auto z = mark<model::ZorvStampData>(s);
      z.pos = {0.3f, 0.35f};
      z.finger = model::ZorvFinger::P;
      z.size = 20.0f;
      put(app, "zorv_stamps_map", z);
      s.note("ZORV stamp p");
      break;
    }
    case 2: {
      auto b = mark<model::BarreData>(s);
      b.start = {0.3f, 0.45f};
      b.end = {0.6f, 0.45f};
      b.label = "C.III";
      b.thickness = 2.0f;
      put(app, "barres_map", b);
      s.note("barre C.III");
      break;
    }
    case 3: {
      auto a = mark<model::AccidentalStampData>(s);
      a.pos = {0.45f, 0.35f};
      a.accidental = model::Accidental::Sharp;
      a.size = 20.0f;
      put(app, "accidental_stamps_map", a);
      s.note("accidental sharp");
      break;
    }
    // Returns before the increment below, because enter has already set the step to 0 for the next
    // phase.
    default: return s.enter(P::WaitingForIosAnnotations);
  }
  ++s.step;
}

// Waits until the comment and at least one each of the lh stamps, ligados and fretboards are
// present together. The stamp metric adds lh stamps and fretboards, so two and one give 3, while
// ligados are required but not counted. The comment's id is kept because the deletion phase
// watches for it to vanish.
void step_wait_annotations(St& s, app::PdfViewerApp& app) {
  const auto a = ios_annotations(DocSnapshot::of(*app.annotations->doc), s.config.ios_name);
  if (!a.comment_id || a.lh_stamps == 0 || a.ligados == 0 || a.fretboards == 0) return;
  s.received_ios_comments = 1;
  s.received_ios_stamps = a.lh_stamps + a.fretboards;
  s.ios_comment_id = a.comment_id;
  s.note("received iOS annotations: " + a.debug());
  s.enter(P::PageTurnAndPresenterFollow);
}

void step_present(St& s, app::PdfViewerApp& app) {
  if (!s.action_due()) return;
  const std::string me = app.history->config.username;
  switch (s.step) {
    case 0:
      if (room_code_of(app)) crown(app, me, me);
      // An empty result compares unequal to any name, so having no presenter at all fails here
      // just as a different presenter does.
      if (!room_code_of(app) || active_presenter(app) != me)
        return s.fail("taking the floor did not make us the presenter");
      s.note("presenting");
      break;
    case 1:
      client::frame::commands::ask_page(*app.commands, {1, client::frame::commands::PageMove::Jump});
      s.note("page turn to page 1");
      break;
    case 2:
      app.document->zoom_factor = 1.5f;
      s.note("zoom 1.5x");
      break;
    case 3:
      client::frame::commands::ask_page(*app.commands, {1, client::frame::commands::PageMove::Jump});
      s.note("pan across page 1");
      break;
    default: return s.enter(P::WaitingForIosPresenterRequest);
  }
  ++s.step;
}

std::string pair_text(const PresenterRequest& r) {
  return "(" + debug_quote(r.first) + ", " + debug_quote(r.second) + ")";
}

// Leaves the request in the queue. The handoff looks it up again once its action is due, and fails
// if it has gone by then.
void step_wait_request(St& s, app::PdfViewerApp& app) {
  if (auto r = pending_request_from(link_of(app).present_requests, s.config.ios_name)) {
    s.note("presenter request from " + pair_text(*r));
    s.enter(P::HandoffToIos);
  }
}

void step_handoff(St& s, app::PdfViewerApp& app) {
  if (!s.action_due()) return;
  auto& queue = link_of(app).present_requests;
  const auto r = pending_request_from(queue, s.config.ios_name);
  if (!r) return s.fail("the request vanished before it could be granted");
  crown(app, r->first, r->second);
  // Removes every entry with the granted id, so a request sent twice doesn't stay behind in the
  // queue.
  std::erase_if(queue, [&](const PresenterRequest& q) { return q.first == r->first; });
  app.rooms->share->open = false;
  s.handoff_granted = true;
  s.note("granted the floor to " + r->first);
  s.enter(P::WaitingForIosPresenterMoves);
}

// Waits until the desktop follows the iOS presenter on page 1 and has seen the expected framing,
// then takes the floor back. The view must come from ios_name, so framing left over from another
// presenter doesn't count.
void step_await_presenting(St& s, app::PdfViewerApp& app) {
  const auto& follow = app.rooms->presenter.follow;
  const auto& view = follow.presenter_view;
  const bool from_ios = view && view->user == s.config.ios_name;
  std::optional<std::array<float, 2>> centre;
  if (from_ios && view->viewport_center)
    centre = std::array<float, 2>{view->viewport_center->x, view->viewport_center->y};
  // Each coordinate may be off by up to 0.05, so a centre of (0.37, 0.58) matches the expected
  // (0.35, 0.6). The flag stays set once a tick has matched, even if the partner moves on before
  // the other conditions hold.
  if (centre && std::fabs((*centre)[0] - 0.35f) <= 0.05f && std::fabs((*centre)[1] - 0.6f) <= 0.05f)
    s.framing_centre_matched = true;
  const uint64_t page = from_ios ? view->viewport_page.value_or(view->page_index) : 0;
  // action_due comes last in the chain, so its turn is used up on the tick where everything else
  // already holds.
  if (!(follow.following && from_ios && page == 1 && s.framing_centre_matched && s.action_due())) return;
  s.note(fmt::format("following {} on page 1 at {}", s.config.ios_name,
                     centre ? fmt::format("Some(({}, {}))", fmt_f32((*centre)[0]), fmt_f32((*centre)[1])) : "None"));
  const std::string me = app.history->config.username;
  if (room_code_of(app)) crown(app, me, me);
  if (active_presenter(app) != me) return s.fail("taking the floor back did not make us the presenter");
  s.note("took the floor back");
  s.enter(P::DeletionSync);
}

// Tests deletion in both directions. Step 0 erases the first desktop stroke and broadcasts that,
// and from step 1 on each tick looks for the iOS comment by id and finishes once it is no longer
// in the document.
void step_sync_deletions(St& s, app::PdfViewerApp& app) {
  if (s.step == 0) {
    if (!s.action_due()) return;
    if (s.outbound_strokes.empty()) return s.fail("no outbound stroke to erase");
    const std::string id = s.outbound_strokes.front();
    {
      auto& doc = *app.annotations->doc;
      auto txn = doc.transact_mut();
      if (auto map = doc.get_map("strokes_map"); map && txn) map->remove(*txn, id);
    }
    app.broadcast_crdt_update();
    s.note("erased stroke " + id);
    s.step = 1;
    return;
  }
  if (!s.ios_comment_id) return s.fail("lost track of the iOS comment");
  for (const auto& c : DocSnapshot::of(*app.annotations->doc).comments)
    if (c.id == *s.ios_comment_id) return;
  s.note("the iOS comment was undone");
  s.enter(P::Teardown);
}

// The phase is set first so that the note is labelled Completed, and the note comes before the
// status file so that its log includes the final line.
void pass(St& s) {
  s.phase = P::Completed;
  s.note("passed");
  s.write_status("passed", P::Completed);
  std::printf("[CROSS_TEST_PASS] desktop\n");
  std::fflush(stdout);
}

// Tells the partner it may leave, waits for it to go, disconnects, lets a grace period pass and
// deletes the room where there is a session to do it with. Each stage has its own step number,
// which the timeout message prints.
void step_teardown(St& s, app::PdfViewerApp& app) {
  switch (s.step) {
    case 0: {
      if (!s.action_due()) return;
      auto t = mark<model::TextData>(s);
      t.pos = {0.05f, 0.05f};
      t.text = "CROSS_TEST_DONE";
      t.color = {128, 128, 128, 255};
      t.size = 16.0f;
      put(app, "texts_map", t);
      s.note("told the partner we are done");
      s.step = 1;
      return;
    }
    case 1: {
      if (in_roster(app, s.config.ios_name)) return;
      s.note("the partner has left");
      auto& link = link_of(app);
      // The shutdown flag is raised before the link is detached. The tick takes a raised flag in
      // any other phase as the relay ending the session, and makes an exception for teardown
      // because of this line.
      if (link.net) link.net->shutdown->store(true);
      sync::detach(link);
      // The score stays open alone, the one already open at the start as well as the copy.
      if (std::holds_alternative<app::mode::Room>(app.mode)) {
        const fs::path open = app.document && app.document->path ? *app.document->path : s.score_copy.value_or(fs::path());
        app.mode = app::mode::LocalDocument{open};
      }
      s.partner_left_at = Clock::now();
      s.step = 2;
      return;
    }
    case 2: {
      if (Clock::now() - *s.partner_left_at < s.config.partner_grace) return;
      if (s.room_code && s.account_token) {
        // The room as the history keeps it goes to the account's recent rooms first, then it is
        // deleted.
        std::optional<history::RemoteRecentRoom> record;
        for (const history::HistoryItem& item : app.history->config.items)
          if (item.item_type == history::ItemType::RemoteRoom && item.id == *s.room_code) {
            record = history::RemoteRecentRoom::from_item(item);
            break;
          }
        auto [tx, rx] = base::channel<std::optional<std::string>>();
        s.deletion_result = std::move(rx);
        // The request works on copies of the token, the code and the record, so the thread shares
        // nothing with the application. Whether the recent room was stored is ignored; the answer
        // depends on the deletion alone, with an empty value for success and the error text
        // otherwise.
        std::thread([tx = std::move(tx), token = *s.account_token, code = *s.room_code,
                     record = std::move(record)]() mutable {
          api::Client client(api::curl_transport(), api::auth_base_url(), api::HttpOptions{});
          if (record) (void)api::push_recent_room(client, token, *record);
          auto r = api::delete_room(client, token, code);
          tx.send(r ? std::nullopt : std::optional<std::string>(r.error()));
        }).detach();
        s.note("deleting the room on the server");
        s.step = 3;
        return;
      }
      s.note("no session, so no room to delete (local relay only)");
      return pass(s);
    }
    default: {
      auto got = s.deletion_result->try_recv();
      if (!got) return;
      // There are two layers here: got says whether the thread has answered yet, and the value
      // inside it is the error, empty when the deletion worked.
      if (got.value()) return s.fail("deleting the room failed: " + *got.value());
      s.note("room deleted");
      return pass(s);
    }
  }
}

// Says what was still lacking when the phase ran out of time, using the state as it stands, so it
// must be called before fail changes the phase.
std::string timeout_message(St& s, app::PdfViewerApp& app) {
  const std::string& ios = s.config.ios_name;
  const std::string limit = limit_text(s.config);
  switch (s.phase) {
    case P::WaitingForIosPeer:
      return fmt::format("{} did not join within {}; roster is {}", ios, limit, debug_list(roster_names(app)));
    case P::WaitingForIosDrawing:
      // Strokes can be counted while the phase still waits only when painted colours are being
      // checked, since without them the first stroke ends the wait.
      if (s.received_ios_strokes > 0) return "the iOS stroke arrived but was never painted within " + limit;
      return fmt::format("no blue stroke from {} within {}", ios, limit);
    case P::WaitingForIosAnnotations:
      return fmt::format("iOS annotations incomplete after {}; missing {}", limit,
                         debug_list(ios_annotations(DocSnapshot::of(*app.annotations->doc), ios).missing()));
    case P::WaitingForIosPresenterRequest: {
      std::string q = "[";
      bool first = true;
      for (const auto& r : link_of(app).present_requests) {
        q += (first ? "" : ", ") + pair_text(r);
        first = false;
      }
      return fmt::format("no presenter request from {} within {}; queue is {}]", ios, limit, q);
    }
    case P::WaitingForIosPresenterMoves: {
      const auto& f = app.rooms->presenter.follow;
      std::string framing = "None";
      if (f.presenter_view) {
        const auto& v = *f.presenter_view;
        auto pt = [](const std::optional<shared::room_messages::Point>& p) {
          return p ? fmt::format("Some(({}, {}))", fmt_f32(p->x), fmt_f32(p->y)) : std::string("None");
        };
        framing = fmt::format("Some(({}, RemoteViewport {{ page: {}, span: {}, center: {} }}))", debug_quote(v.user),
                              v.viewport_page.value_or(v.page_index), pt(v.viewport_span), pt(v.viewport_center));
      }
      return fmt::format("not following {} on page 1 within {}; follow_viewport={}, last framing {}, centre matched={}",
                         ios, limit, f.following ? "true" : "false", framing,
                         s.framing_centre_matched ? "true" : "false");
    }
    case P::DeletionSync: return "the iOS comment was not undone within " + limit;
    case P::Teardown: return fmt::format("teardown did not finish within {} (step {})", limit, s.step);
    default: return fmt::format("stuck for {} at step {}", limit, s.step);
  }
}

}  // namespace

// Does at most one step's work and returns without waiting. A finished run gives the same answer
// on every later call, with exit code 0 for passed and 1 for failed. The limit on the whole run is
// tested before the phase's own, so it is the one reported when both have passed.
CrossTestDriver::TickOutcome CrossTestDriver::tick(app::PdfViewerApp& app,
                                                   const std::optional<std::vector<Rgba8>>& painted) {
  St& s = *s_;
  if (s.phase == P::Completed) return {true, 0};
  if (s.phase == P::Failed) return {true, 1};
  const auto now = Clock::now();
  if (now - s.started > s.config.total_timeout) {
    s.fail("the whole run exceeded " + duration_text(s.config.total_timeout));
    return {true, 1};
  }
  if (now - s.phase_started > s.config.phase_timeout) {
    s.fail(timeout_message(s, app));
    return {true, 1};
  }
  const auto& net = link_of(app).net;
  if (net && net->shutdown->load()) {
    if (s.phase == P::Teardown) {
      step_teardown(s, app);
    } else {
      s.fail("the relay closed the session for good (toast: " + some_or_none(toast_text(app)) + ")");
      return {true, 1};
    }
  } else {
    switch (s.phase) {
      case P::SigningIn: step_sign_in(s, app); break;
      case P::Connecting: step_open_score(s, app); break;
      case P::InitRoom: step_init_room(s, app); break;
      case P::WaitingForIosPeer:
        if (in_roster(app, s.config.ios_name)) {
          s.peer_connected = true;
          s.write_status("peer_joined");
          s.note(s.config.ios_name + " is in the room");
          s.enter(P::DesktopToIosDrawing);
        }
        break;
      case P::DesktopToIosDrawing: step_draw(s, app); break;
      case P::WaitingForIosDrawing: step_wait_drawing(s, app, painted); break;
      case P::DesktopToIosAnnotations: step_annotate(s, app); break;
      case P::WaitingForIosAnnotations: step_wait_annotations(s, app); break;
      case P::PageTurnAndPresenterFollow: step_present(s, app); break;
      case P::WaitingForIosPresenterRequest: step_wait_request(s, app); break;
      case P::HandoffToIos: step_handoff(s, app); break;
      case P::WaitingForIosPresenterMoves: step_await_presenting(s, app); break;
      case P::DeletionSync: step_sync_deletions(s, app); break;
      case P::Teardown: step_teardown(s, app); break;
      case P::Completed:
      case P::Failed: break;
    }
  }
  // Looks at the phase again after the step, so a run that ends in this tick is reported now and
  // not a frame later.
  if (s.phase == P::Completed) return {true, 0};
  if (s.phase == P::Failed) return {true, 1};
  return {};
}

void tick(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  if (!app.driver || app.headless) return;
  // The driver is moved out while it works on the application that owns it, and put back
  // afterwards. During the call app.driver is empty, so code reached from a step must not rely on
  // it.
  auto driver = std::move(app.driver);
  const auto outcome = driver->tick(app, std::nullopt);
  app.driver = std::move(driver);
  if (outcome.over) {
    (void)app.history->flush_saves();
    remove_run_folders();
    std::fflush(nullptr);
    // _Exit runs no destructors and no exit handlers, so the saves, the run folders and the
    // buffered output have to be dealt with before it.
    std::_Exit(outcome.exit_code);
  }
  // Asks for another frame in 16 ms, about 60 a second, so that the script keeps moving when no
  // input arrives to cause a repaint.
  f.request_repaint_after(std::chrono::milliseconds(16));
}

// Local state is isolated before the application is created, so that it starts up within the
// isolated state. The harness is declared before the application and is therefore destroyed after
// it.
int run_headless(const CrossTestConfig& config) {
  (void)isolate_local_state();
  crash::set_crash_sandboxed(true);
  platform::shell::HarnessOptions options;
  options.display_size = {1280.0f, 800.0f};
  platform::shell::Harness harness(options);
  std::unique_ptr<platform::shell::App> owned = harness.create([](platform::shell::CreationContext&) {
    return std::unique_ptr<platform::shell::App>(app::PdfViewerApp::new_sandboxed().release());
  });
  app::PdfViewerApp& app = static_cast<app::PdfViewerApp&>(*owned);
  // Makes the per-frame tick above return early, so that the driver advances solely through the
  // loop below, where the painted colours are known.
  app.headless = true;
  theme::apply_style(harness.imgui(), app.history->config.theme);
  app.sandboxed = true;
  CrossTestDriver::install(app, config);
  std::printf("[CROSS_TEST] headless desktop driver against %s\n",
              sync::server_address(*app.room, app.test_session != nullptr).c_str());
  std::fflush(stdout);
  std::vector<theme::Color32> colours;
  while (true) {
    colours.clear();
    // The watcher holds a pointer to this local vector, so it is set just for the frame and
    // cleared right after. The vector is emptied each time round, so a colour counts only in the
    // frame that painted it.
    theme::watch_stroke_colors(&colours);
    harness.run_frame(app);
    theme::watch_stroke_colors(nullptr);
    std::vector<Rgba8> painted;
    painted.reserve(colours.size());
    for (const auto& c : colours) painted.push_back({c.r, c.g, c.b, c.a});
    auto driver = std::move(app.driver);
    const auto outcome = driver->tick(app, painted);
    app.driver = std::move(driver);
    if (outcome.over) {
      // The application is destroyed before its run folders are removed, so its score copy isn't
      // deleted while still open. The app reference is dangling from here on, and the exit code
      // comes from the local outcome.
      owned.reset();
      remove_run_folders();
      return outcome.exit_code;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

}  // namespace client::test_driver
