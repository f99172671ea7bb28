// A room lesson end to end, the host's program in a real window under a virtual X screen and the
// guest's headless, both on the loopback room server, with the fake reader service on its own
// port. The host is driven by the pointer and the keyboard through xdotool wherever a control is
// on the screen:
//   1. the host picks the audience "Room" in the audition's row and starts it with Space; the guest
//      plays the host's passage under the host's dial, mutes it and still sees the dial (a
//      screenshot of the host's window is kept as room_window_audition.png in the build folder);
//   2. a thumbs down on a doubtful bar, "Wrong pitch" and Send clicked on the card: the report
//      reaches the reader service with a PNG picture of the bar;
//   3. the guest records a take on the host's audio pin; the host finds it new, plays it, and the
//      guest sees it reviewed;
//   4. the play badge of a tape over the read bars, clicked, plays the notes it hides;
//   5. the guest's "Don't rush" sign on the first page: the host turning the page at once (Control
//      and the right arrow) is told so in a toast, and the sign's comment gets its halo;
//   6. the host presents and sees the guest's view boxed over its board, also while the board
//      shows no page (a screenshot is kept as room_window_viewfinder.png);
//   7. the host goes straight to another room: the lesson room's connection closes by itself and
//      the new room's comes up (a screenshot is kept as room_window_switch.png).
//
// Run without a display it starts itself again under xvfb-run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/tests/returning_user.hpp"
#include "base/src/uuid.hpp"
#include "client/src/app/app.hpp"
#include "client/src/frame/commands.hpp"
#include "client/tests/app_echo_support.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/tests/app_instrument_calls_support.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/reading/reading_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/practice/speed_trap.hpp"
#include "client/src/audio/recorder.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "imgui_internal.h"
#include "platform/src/shell/item_hooks.hpp"
#include "platform/src/shell/shell.hpp"
#include "score_reader/src/notation/page.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/fake_account_service.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/tool_process.hpp"

namespace sh = platform::shell;
namespace rm = shared::room_messages;
namespace ar = shared::audition_room;
namespace au = client::instrument_steps::audition_room;
// The instrument tools' views of one side's application, as its own calls gather them.
client::instrument_steps::Deps tools(client::app::PdfViewerApp& app) { return client::app::instrument_calls::deps(app); }
namespace echo = client::app::echo_testing;
namespace nt = score_reader::notation;
using client::app::PdfViewerApp;
using tests::app_room::Participant;
using tests::support::RoomServer;

namespace {

constexpr const char* kRoom = "WINDOWROOM";
constexpr const char* kOtherRoom = "WINDOWROM2";
constexpr const char* kSha = "ab00000000000000000000000000000000000000000000000000000000000000";

// A step of the lesson: what it does once, and what must then come true within its time.
struct Step {
  std::string name;
  std::function<void()> act;
  std::function<bool()> done;
  double secs = 20;
};

// Three white pages of 300 by 400 points, the size the reading below is laid out for.
std::filesystem::path three_pages(const std::filesystem::path& dir) {
  client::pdf::BlankPdfSpec spec;
  spec.page_count = 3;
  spec.page_width = 300;
  spec.page_height = 400;
  spec.color = {255, 255, 255};
  const auto bytes = std::get<std::vector<std::uint8_t>>(client::pdf::generate_blank_pdf(spec));
  const auto to = dir / "Lesson.pdf";
  std::ofstream(to, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return to;
}

client::instrument_frame::PassageAudition& audition(PdfViewerApp& app) { return *app.board->tools->instruments->audition_passage; }

// The reading of the first page: one staff of two 4/4 bars (C4 and E4 halves, then a whole G4)
// on a score of three pages with this identity, delivered as the reading worker delivers it.
void put_reading(PdfViewerApp& app) {
  client::app::hidden_bars::ensure_reading(app);
  auto& r = *app.modals->hidden_bars;
  r.reading_channel.reset();
  nt::PageNotation page;
  page.size_pts = {300, 400};
  page.staves.push_back(nt::Staff{0.40f, 0.45f, 0.1f, 0.9f, 0, std::nullopt});
  const auto bar = [](float x0, std::vector<std::pair<std::uint8_t, float>> notes) {
    nt::MeasureMusic m;
    m.length = score_reader::Frac::make(1, 1);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      m.notes.push_back({notes[i].first, score_reader::Frac::make(static_cast<std::uint32_t>(i), 2),
                         score_reader::Frac::make(1, static_cast<std::uint32_t>(notes.size())), 0});
      m.heads.push_back({notes[i].second, 0.42f});
    }
    nt::Measure out;
    out.x0 = x0;
    out.x1 = x0 + 0.4f;
    out.music = nt::Ok{std::move(m)};
    return out;
  };
  page.measures = {bar(0.1f, {{60, 0.2f}, {64, 0.35f}}), bar(0.5f, {{67, 0.6f}})};
  std::vector<nt::PageNotation> pages(3);
  pages[0] = page;
  r.pages = std::make_shared<const client::reading::Pages>(std::move(pages));
  ++r.serial;
  auto print = std::make_shared<score_reader::musicxml::ScoreFingerprint>();
  print->hash = kSha;
  print->page_count = 3;
  print->producer = "Tessaline";
  r.fingerprint = print;
}

// The played passage over the first bar, with its bar 2 doubtful on two staves.
void put_doubtful_passage(PdfViewerApp& app) {
  namespace nau = client::tools::audition;
  shared::audition::AuditionPassage p;
  p.page = 0;
  p.rect = {0.1f, 0.05f, 0.95f, 0.3f};
  p.playable = true;
  for (std::uint32_t staff : {0u, 1u}) {
    nau::UnreadableBar b;
    b.reason = "does_not_fill";
    b.fill = "partial_notes";
    b.staff = staff;
    b.bar = 2;
    b.x0 = 0.5f;
    b.x1 = 0.9f;
    b.staff_top = 0.1f;
    b.staff_bottom = 0.15f;
    b.culprit_x = 0.7f;
    b.detected = {{65, "F4", "0/1", "1/2", 0, 0.6f, 0.12f}};
    b.detected_label = "F4";
    p.unreadable.push_back(b);
  }
  audition(app).passage = p;
  audition(app).reading_stamp = client::bar_fixer::audition_reading_stamp(app);
}

// An audio pin of a moment of the synthetic microphone, placed on the first page by this user.
std::string place_pin(PdfViewerApp& app) {
  client::model::AudioData pin;
  pin.id = base::uuid_v7();
  pin.author = app.local_participant_name();
  pin.pos = {0.8f, 0.8f};
  if (auto r = client::audio::AudioRecorder::start_with(client::audio::AudioBackend::Synthetic)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (auto wav = client::audio::AudioRecorder::stop(std::move(*r))) pin.wav_bytes = std::move(*wav);
  }
  auto& doc = *app.annotations->doc;
  auto txn = doc.transact_mut();
  client::tools::write_record(*txn, *app.board->tools->written, client::tools::kinds::audio, pin.id, pin);
  return pin.id;
}

bool toasted(const PdfViewerApp& app, const std::string& start) {
  for (const auto& t : app.board->toasts)
    if (t.rfind(start, 0) == 0) return true;
  return false;
}

// xdotool on the display this program runs under.
bool xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  const auto r = test_support::run_tool(args);
  if (r.status != 0) std::printf("xdotool %s failed: %s\n", args.size() > 1 ? args[1].c_str() : "", r.err.c_str());
  return r.status == 0;
}

// The host's program in the window: its frame, then the guest's, then the lesson's next step.
class Lesson final : public sh::App {
 public:
  Lesson(std::unique_ptr<sh::App> host, Participant& guest, ImGuiContext* imgui)
      : holder_(std::move(host)), host_(static_cast<PdfViewerApp*>(holder_.get())), guest_(guest), imgui_(imgui) {
    sh::record_items(imgui_, &items_);
  }
  ~Lesson() override { sh::record_items(imgui_, nullptr); }

  PdfViewerApp& host() { return *host_; }
  void add(Step s) { steps_.push_back(std::move(s)); }
  int failures() const { return failures_; }
  std::size_t finished() const { return next_; }

  // The theme's buttons draw their labels themselves: they are known by their ids, the label's
  // inside the named window as the toolkit hashes it.
  std::optional<sh::Vec2> button(const char* window, const std::string& label) const {
    const ImGuiID id = ImHashStr(label.data(), label.size(), ImHashStr(window));
    for (const auto& it : last_items_)
      if (it.id == id) return sh::Vec2{(it.rect.min_x + it.rect.max_x) / 2, (it.rect.min_y + it.rect.max_y) / 2};
    return std::nullopt;
  }
  // Moves the pointer over this point of the window (where the keys go then), and clicks there.
  bool point(sh::Vec2 at) {
    return xdotool({"mousemove", "--window", window(), std::to_string(int(at.x)), std::to_string(int(at.y))});
  }
  bool click(sh::Vec2 at) { return point(at) && xdotool({"click", "1"}); }
  bool click_button(const char* window, const std::string& label) {
    const auto at = button(window, label);
    if (!at) {
      std::printf("  no button \"%s\" in the host's window %s\n", label.c_str(), window);
      return false;
    }
    return click(*at);
  }
  // Keys typed as the keyboard types them (to the window under the pointer).
  bool key(const std::string& keys) { return xdotool({"key", keys}); }

  void update(sh::Frame& frame) override {
    items_.clear();
    host_->update(frame);
    last_items_ = items_.items();
    ImGuiContext* ours = ImGui::GetCurrentContext();
    guest_.frame();
    ImGui::SetCurrentContext(ours);
    step(frame);
    frame.request_repaint();
  }
  void save(sh::Storage& storage) override { holder_->save(storage); }
  void on_exit() override { holder_->on_exit(); }
  sh::Duration auto_save_interval() const override { return holder_->auto_save_interval(); }
  std::array<float, 4> clear_color() const override { return holder_->clear_color(); }
  bool persist_gui_memory() const override { return false; }
  void raw_input_hook(ImGuiContext* imgui, sh::RawInput& input) override { holder_->raw_input_hook(imgui, input); }

 private:
  const std::string& window() {
    if (window_.empty()) {
      const auto r = test_support::run_tool({"xdotool", "search", "--onlyvisible", "--name", "."});
      window_ = r.out.substr(0, r.out.find('\n'));
    }
    return window_;
  }

  void step(sh::Frame& frame) {
    if (warmup_ > 0) {
      --warmup_;
      return;
    }
    if (next_ >= steps_.size()) {
      frame.close_window();
      return;
    }
    Step& s = steps_[next_];
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      since_ = now;
      if (s.act) s.act();
      return;
    }
    if (s.done()) {
      std::printf("[ ok ] %s\n", s.name.c_str());
      std::fflush(stdout);
      ++next_;
      started_ = false;
      return;
    }
    if (now - since_ > std::chrono::duration<double>(s.secs)) {
      std::printf("[FAIL] %s (not within %.0f s)\n  the window's widgets:", s.name.c_str(), s.secs);
      for (const auto& it : last_items_)
        if (!it.full_label.empty()) std::printf(" \"%s\"", it.full_label.c_str());
      std::printf("\n");
      ++failures_;
      next_ = steps_.size();
      frame.close_window();
    }
  }

  std::unique_ptr<sh::App> holder_;
  PdfViewerApp* host_;
  Participant& guest_;
  ImGuiContext* imgui_;
  sh::ItemRecorder items_;
  std::vector<sh::DrawnItem> last_items_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool started_ = false;
  int warmup_ = 10;
  int failures_ = 0;
  std::chrono::steady_clock::time_point since_;
  std::string window_;
};

void lesson_steps(Lesson& l, Participant& guest, const RoomServer& server,
                  const tests::support::FakeAccountService& reader, const std::filesystem::path& scores,
                  const std::filesystem::path& shots) {
  PdfViewerApp& host = l.host();
  auto pin = std::make_shared<std::string>();
  l.add({"the host opens a score and shares it as a room; the guest joins it",
         [&host, &guest, &server, scores] {
           host.room->server_url = server.url();
           guest.app->room->server_url = server.url();
           host.audio_output_mode = 1;
           guest.play_audio_headless();
           (void)host.open_file_path(three_pages(scores));
         },
         [&host, &guest, &server, done = std::make_shared<int>(0)] {
           if (*done == 0 && !host.board->drawn.page_rects.empty()) {
             client::app::room_share::share_room_with_code(host, kRoom, "Lesson");
             *done = 1;
           }
           if (*done == 1 && server.document(kRoom)) {
             guest.app->start_join(kRoom);
             *done = 2;
           }
           static int n = 0;
           if (++n % 300 == 0)
             std::printf("  stage %d, guest pages %zu, connected %d, joins %d\n", *done,
                         guest.app->board->drawn.page_rects.size(), guest.connected() ? 1 : 0,
                         tests::app_room::joined(server, 1) ? 1 : 0);
           return *done == 2 && guest.app->board->drawn.page_rects.size() == 3 && guest.connected() &&
                  tests::app_room::joined(server, 1);
         },
         40});

  l.add({"Escape closes the room window the share opened over the page",
         [&l, &host] {
           l.point({host.board->drawn.page_rects[0].max.x + 40, host.board->drawn.page_rects[0].max.y - 20});
           l.key("Escape");
         },
         [&host] { return !host.rooms->share->open; }});

  // 1. The audition, shared with the room.
  // The drag goes over several frames, a few points of it a frame, as a hand moves.
  const auto on_page = [&host](float u, float v) {
    const auto page = host.board->drawn.page_rects.at(0);
    return sh::Vec2{page.min.x + u * page.width(), page.min.y + v * page.height()};
  };
  l.add({"the host drags over the first staff's bars with the audition tool: a passage to play",
         [&l, &host, on_page] {
           put_reading(host);
           host.chrome->current_tool = client::tools::ToolType::PassageAudition;
           l.point(on_page(0.06f, 0.35f));
           xdotool({"mousedown", "1"});
         },
         [&l, &host, on_page, frame = std::make_shared<int>(0)] {
           const int f = ++*frame;
           if (f <= 20 && f % 4 == 0) l.point(on_page(0.06f + 0.88f * float(f) / 20, 0.35f + 0.15f * float(f) / 20));
           if (f == 24) xdotool({"mouseup", "1"});
           if (f % 300 == 0)
             std::printf("  passage %d playable %d\n", audition(host).passage ? 1 : 0,
                         audition(host).passage && audition(host).passage->playable ? 1 : 0);
           return f > 24 && audition(host).passage && audition(host).passage->playable;
         }});
  l.add({"the host shares the audition with the room",
         [&host] { au::set_audition_audience(tools(host), ar::AuditionAudience::Room); },
         [&host] { return audition(host).audience == ar::AuditionAudience::Room; }});
  l.add({"Space plays it: the guest hears the host's passage under the host's dial",
         [&l, &host] {
           l.point({host.board->drawn.page_rects[0].max.x + 40, host.board->drawn.page_rects[0].max.y - 20});
           l.key("space");
         },
         [&host, &guest, &server] {
           auto& g = audition(*guest.app);
           static int n = 0;
           if (++n % 300 == 0) {
             int states = 0;
             for (const auto& m : server.received()) states += std::holds_alternative<rm::AuditionState>(m);
             const auto* room = std::get_if<client::app::mode::Room>(&guest.app->mode);
             std::printf("  host plays %d, guest's remote %d, states %d, guest room %s host %s\n",
                         audition(host).player ? 1 : 0, g.remote ? 1 : 0, states, room ? room->code.c_str() : "-",
                         client::app::rooms::room_host(*guest.app).value_or("-").c_str());
           }
           return audition(host).player && g.remote && g.remote->player &&
                  g.remote->notes() == audition(host).passage->notes && !g.remote->notes().empty() &&
                  au::audition_remote_dial(tools(*guest.app)).has_value() &&
                  au::offers_mute(tools(*guest.app));
         }});
  l.add({"the host's window at the audition, kept as a screenshot",
         [shots] {
           (void)test_support::run_tool({"import", "-window", "root", (shots / "room_window_audition.png").string()});
         },
         [shots] { return std::filesystem::exists(shots / "room_window_audition.png"); }});
  l.add({"the guest mutes it, the room is told, and the dial stays",
         [&guest] { au::set_audition_peer_muted(tools(*guest.app), true); },
         [&guest, &server] {
           bool told = false;
           for (const auto& m : server.received())
             if (const auto* mute = std::get_if<rm::AuditionMute>(&m); mute && mute->user == "bob" && mute->muted)
               told = true;
           return told && au::peer_muted(tools(*guest.app)) && au::audition_remote_dial(tools(*guest.app)).has_value() &&
                  audition(*guest.app).remote && audition(*guest.app).remote->player;
         }});
  l.add({"the host clears the audition: the guest's goes",
         [&host] { client::app::instrument_audition::Ops(host).clear_audition(); },
         [&guest] { return !audition(*guest.app).remote; }});

  // 2. A thumbs down on a doubtful bar, the card's chip and Send clicked in the window.
  l.add({"a thumbs down on a doubtful bar opens its card",
         [&host, &reader] {
           put_reading(host);
           put_doubtful_passage(host);
           client::app::audition_verdict::state(host).server = reader.base_url();
           client::app::instrument_audition::Ops(host).verdict_thumb({0, 1, 2, false, {300, 300}});
         },
         [&l] { return l.button("##verdict_card", "Wrong pitch") && l.button("##verdict_card", "Send"); }});
  l.add({"\"Wrong pitch\" and Send: the report reaches the reader service with the bar's picture",
         [&l] { l.click_button("##verdict_card", "Wrong pitch"); },
         [&l, &reader, sent = std::make_shared<int>(0)] {
           if (*sent == 0 && l.host().modals && client::app::audition_verdict::state(l.host()).verdict_card &&
               !client::app::audition_verdict::state(l.host()).verdict_card->issues.empty())
             *sent = l.click_button("##verdict_card", "Send") ? 1 : 2;
           const auto posts = reader.requests_to("POST", "/api/reader/bar-verdict");
           if (posts.empty()) return false;
           const auto body = nlohmann::json::parse(posts.back().body, nullptr, false);
           if (!body.is_object() || !body.contains("crop_png_b64")) return false;
           const auto png = test_support::run_tool({"sh", "-c", "base64 -d | head -c 8 | od -An -tx1"},
                                                   {.input = body["crop_png_b64"].get<std::string>()});
           const bool picture = png.out.find("89 50 4e 47 0d 0a 1a 0a") != std::string::npos;
           std::printf("  the report: verdict %s, issues %s, a PNG picture: %s\n", body["verdict"].dump().c_str(),
                       body["issues"].dump().c_str(), picture ? "yes" : "no");
           return body["verdict"] == "down" && body["issues"] == nlohmann::json::array({"wrong_pitch"}) && picture;
         }});

  // 3. A take on the host's audio pin.
  l.add({"the guest sees the host's audio pin",
         [&host, pin] {
           client::app::audition_verdict::close_card(host);
           *pin = place_pin(host);
         },
         [&guest, pin] { return echo::audio_pin(*guest.app, *pin).has_value(); }});
  l.add({"the guest records a take on it; the host finds it new",
         [&guest, pin] {
           if (!echo::start_take_recording(*guest.app, *pin)) return;
           std::this_thread::sleep_for(std::chrono::milliseconds(40));
           (void)echo::commit_active_take(*guest.app);
         },
         [&host, pin] {
           const auto t = echo::echo_takes(host, *pin);
           return t.size() == 1 && t[0].author == "bob" && t[0].is_new && !t[0].reviewed;
         }});
  l.add({"the host plays the take: the guest sees it reviewed",
         [&host, pin] {
           const auto t = echo::echo_takes(host, *pin);
           if (!t.empty()) (void)echo::play_echo_track(host, {echo::EchoTrack::Kind::TakeTrack, t[0].id});
         },
         [&guest, pin] {
           const auto t = echo::echo_takes(*guest.app, *pin);
           return t.size() == 1 && t[0].reviewed;
         }});

  // 4. The play badge of a tape over the first bar, clicked in the window.
  l.add({"a tape over the first bar",
         [&host] {
           host.history->config.hidden_bar_notes_limit = shared::score_audio::PlayNotesLimit::Full;
           shared::masking_tape::MaskingTapeData t;
           t.id = "tape-bar";
           t.author = host.local_participant_name();
           t.start = {0.12f, 0.38f};
           t.end = {0.48f, 0.47f};
           client::notation_tools::TapeContext c = client::instrument_steps::tape_context(tools(host));
           client::notation_tools::write_masking_tape(c, t);
           host.chrome->current_tool = client::tools::ToolType::MaskingTape;
         },
         [&host] { return client::instrument_steps::instrument_audition::tape_notes(tools(host), "tape-bar").size() == 2; }});
  l.add({"its badge clicked plays the bars it hides",
         [&l, &host] {
           // The badge sits in the tape's lower right corner, inside its end's inset.
           const auto page = host.board->drawn.page_rects.at(0);
           const float L = page.min.x + 0.12f * page.width(), R = page.min.x + 0.48f * page.width();
           const float T = page.min.y + 0.38f * page.height(), B = page.min.y + 0.47f * page.height();
           const float inset = std::min(5 * page.width() / 300.0f, (R - L) * 0.25f);
           const float side = std::max(std::min({B - T - 4, 22.0f, (R - L) * 0.5f}), 12.0f);
           l.click({R - inset - 2 - side / 2, B - 2 - side / 2});
         },
         [&host] {
           return client::instrument_steps::instrument_audition::playing_tape(tools(host)) == std::optional<std::string>("tape-bar") &&
                  audition(host).tape_player != nullptr;
         }});

  // 5. The guest's "Don't rush" sign on the first page, left at once.
  l.add({"the guest's \"Don't rush\" sign reaches the host",
         [&l, &host, &guest] {
           (void)client::instrument_steps::instrument_audition::toggle_tape_playback(tools(host), "tape-bar");
           host.chrome->current_tool = client::tools::ToolType::None;
           l.point({host.board->drawn.page_rects[0].max.x + 40, host.board->drawn.page_rects[0].max.y - 20});
           client::model::CommentData c;
           c.id = "c-bob";
           c.author = "bob";
           c.page_index = 0;
           c.pos = {0.5f, 0.2f};
           c.text = "Hold it";
           client::app::rooms::write_comment(
               *guest.app, c, false,
               shared::comment_sign::CommentSignSpec::make(shared::comment_sign::kDontRush, true, 60000));
         },
         [&host] {
           return host.board->canvas.current_page == 0 &&
                  !client::practice::speed_trap::trap_comments(client::app::practice_calls::speed_trap_deps(host), 0)
                       .empty();
         }});
  l.add({"Control+Right at once: the toast and the halo",
         [&l] { l.key("ctrl+Right"); },
         [&host] {
           return host.board->canvas.current_page == 1 && toasted(host, "Don't rush! Hold here ") &&
                  !host.overlays->rushes.empty() && host.overlays->rushes[0].comment_id == "c-bob";
         }});
  // 5b. The guest adds a comment on a page the host does not see: the host's board is told so on
  // the arrival toast, "bob added Comment on Page N" with its "Jump" (a screenshot is kept as
  // room_window_arrival.png); "Jump" takes the host there and lights the mark's beacon (kept as
  // room_window_beacon.png).
  auto arrival_page = std::make_shared<std::size_t>(0);
  l.add({"the guest's comment on a page out of the host's view",
         [&host, &guest, arrival_page] {
           const auto& seen = host.board->drawn.visible_pages;
           for (std::size_t p = host.board->pages.sizes.size(); p-- > 0;)
             if (std::find(seen.begin(), seen.end(), p) == seen.end()) *arrival_page = p;
           client::model::CommentData c;
           c.id = "c-bob-arrival";
           c.author = "bob";
           c.page_index = static_cast<std::uint16_t>(*arrival_page);
           c.pos = {0.3f, 0.3f};
           c.text = "Breathe";
           client::app::rooms::write_comment(*guest.app, c, false);
         },
         [&host, arrival_page] {
           const auto& toast = host.room->arrival_flash.toast;
           return toast && toast->event.user == "bob" && toast->event.page_index == *arrival_page &&
                  toast->message() == fmt::format("bob added Comment on Page {}", *arrival_page + 1);
         }});
  l.add({"the toast stands on the host's screen",
         [] {},
         [&host] {
           const auto& toast = host.room->arrival_flash.toast;
           return toast && host.overlays->arrival_now >= toast->shown_at + 400;
         }});
  l.add({"the host's window with the arrival toast, kept as a screenshot",
         [shots] {
           (void)test_support::run_tool({"import", "-window", "root", (shots / "room_window_arrival.png").string()});
         },
         [shots] { return std::filesystem::exists(shots / "room_window_arrival.png"); }});
  l.add({"Jump on the toast: the host's board goes to the mark and lights its beacon",
         [&l] { l.click_button("markup_arrival_toast", "Jump"); },
         [&host, arrival_page] {
           const auto& a = host.room->arrival_flash;
           return !a.toast && !a.beacons.empty() && a.beacons.back().page_index == *arrival_page &&
                  host.board->canvas.current_page == *arrival_page;
         }});
  l.add({"the beacon pulses on the host's screen",
         [] {},
         [&host] {
           const auto& a = host.room->arrival_flash;
           return !a.beacons.empty() && host.overlays->arrival_now >= a.beacons.back().born + 200;
         }});
  l.add({"the host's window with the mark's beacon, kept as a screenshot",
         [shots] {
           (void)test_support::run_tool({"import", "-window", "root", (shots / "room_window_beacon.png").string()});
         },
         [shots] { return std::filesystem::exists(shots / "room_window_beacon.png"); }});
  l.add({"the host's board back on the second page",
         [&host] { client::frame::commands::ask_page(*host.commands, client::frame::commands::PageScroll{1}); },
         [&host] { return host.board->canvas.current_page == 1; }});
  // 6. The host presents: the guest's view stands boxed over the host's board, also while the
  // board shows no page (the part view of a part with no band); a screenshot is kept as
  // room_window_viewfinder.png.
  l.add({"the host presents and sees the guest's view boxed over its pages",
         [&l, &host, &guest] {
           // The guest looks closer than the host: its screen shows a part of the host's board.
           guest.app->document->zoom_factor = 2 * host.document->zoom_factor;
           host.presence->participant_last_seen["ann"] = sh::Clock::now();
           auto meta = host.annotations->doc->get_or_insert_map("room_metadata");
           {
             auto txn = host.annotations->doc->transact_mut();
             meta.insert(*txn, "active_presenter_id", platform::crdt::Value(std::string("ann")));
           }
           l.key("ctrl+Left");
         },
         [&host] {
           return host.board->canvas.current_page == 0 && host.overlays->viewfinder.has_value() &&
                  host.overlays->room_view.presence.count("bob");
         }});
  l.add({"a part with no band: the board shows no page and the box stays",
         [&host] {
           std::string pages;
           for (int p = 0; p < 3; ++p)
             pages += fmt::format(R"({}{{"index":{},"systems":[{{"bounds":{{"left":0,"top":0.2,"right":1,"bottom":0.6}},)"
                                  R"("markings":[],"bands":[{{"instrument_id":1,"top":0.2,"bottom":0.4}},{{"instrument_id":2,"top":0.4,"bottom":0.6}}]}}]}})",
                                  p ? "," : "", p);
           const std::string map = R"({"version":1,"page_count":3,"instruments":[{"id":1,"name":"Flute","staves":1},)"
                                   R"({"id":2,"name":"Oboe","staves":1},{"id":3,"name":"Horn","staves":1}],"pages":[)" +
                                   pages + "]}";
           auto root = client::sidecar::score_map::root(*host.annotations->doc);
           {
             auto txn = host.annotations->doc->transact_mut();
             root.insert(*txn, "map", platform::crdt::Value(map));
           }
         },
         [&host] {
           // The part is chosen once the board has read the map (a part it has no band of is
           // not kept from before the map).
           if (host.ticks->score_map.map && host.ticks->score_map.parts.empty()) host.ticks->score_map.parts = {3};
           return host.board->drawn.part_view && host.board->drawn.bands.empty() &&
                  host.overlays->viewfinder.has_value();
         }});
  l.add({"the host's window with the guest's view boxed, kept as a screenshot",
         [shots] {
           (void)test_support::run_tool({"import", "-window", "root", (shots / "room_window_viewfinder.png").string()});
         },
         [&host, shots] {
           if (!std::filesystem::exists(shots / "room_window_viewfinder.png")) return false;
           host.ticks->score_map.parts.clear();
           return true;
         }});
  // 7. The host goes straight to another room: the window goes on at once, the lesson room's
  // connection closes by itself and the new room's comes up (a screenshot is kept as
  // room_window_switch.png).
  l.add({"the host goes straight to another room",
         [&host] { host.start_join(kOtherRoom); },
         [&host, &server] {
           std::size_t joins = 0;
           for (const auto& m : server.received()) {
             const auto* j = std::get_if<rm::JoinRoom>(&m);
             joins += j && j->room_code == kOtherRoom;
           }
           const auto* room = std::get_if<client::app::mode::Room>(&host.mode);
           return room && room->code == kOtherRoom && client::sync::connected(*host.room) && joins == 1 &&
                  server.open_connections() == 2;
         }});
  l.add({"the host's window in the other room, kept as a screenshot",
         [shots] {
           (void)test_support::run_tool({"import", "-window", "root", (shots / "room_window_switch.png").string()});
         },
         [shots] { return std::filesystem::exists(shots / "room_window_switch.png"); }});
}

int run_inside() {
  RoomServer server;
  tests::support::FakeAccountService reader;
  reader.answer_json("POST", "/api/reader/bar-verdict", 200, "{}");
  const tests::app_room::TempDir scores, host_settings;
  Participant guest("bob");
  ::setenv("HOME", host_settings.path.c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", host_settings.path.c_str(), 1);
  client::testing::write_returning_user_settings(host_settings.path);
  const std::filesystem::path shots = TESSALINE_BINARY_DIR;

  sh::NativeOptions options;
  options.window.inner_size = sh::Vec2{1200.0f, 760.0f};
  options.state_dir = host_settings.path / "shell";
  options.persist_window = false;
  options.vsync = false;
  Lesson* lesson = nullptr;
  auto result = sh::run("Tessaline", std::move(options), [&](sh::CreationContext& cc) -> std::unique_ptr<sh::App> {
    auto app = PdfViewerApp::new_(cc, {}, client::app::AppServices::offline());
    app->history->config.username = "ann";
    auto l = std::make_unique<Lesson>(std::unique_ptr<sh::App>(std::move(app)), guest, cc.imgui);
    lesson = l.get();
    lesson_steps(*l, guest, server, reader, scores.path, shots);
    return l;
  });
  if (!result) {
    std::printf("[FAIL] the window ran: %s\n", result.error().c_str());
    return 1;
  }
  if (!lesson) return 1;
  return lesson->failures() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--inside") {
    std::ofstream(argv[2]) << "started\n";
    return run_inside();
  }
  for (const char* tool : {"xvfb-run", "xdotool", "import"})
    if (!test_support::find_tool(tool)) {
      std::printf("%s is not installed (run scripts/install-deps).\n", tool);
      return 1;
    }
  return test_support::run_again_under_xvfb(argv[0], {}, "room-window", 13);
}
