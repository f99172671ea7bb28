// The room's audition state of 2,000 notes (a four-voice passage with its 500 dial positions):
// our compact JSON written and read back strictly into the record, against nlohmann-json parsing
// the same text into its document and dumping it again, in process, pinned to one processor,
// alternated run by run. Then the guest's frame that applies the state: the program headless on a
// blank score, in a room as a guest, takes the host's state message (read and bounded as the
// network thread does when it arrives, then a player started at the host's position on the
// synthetic output) and runs its frame; wall time of that step on the UI thread (which shares its
// one processor with the player's render thread) and the UI thread's own processor time, each run
// a new passage at a later position; the network thread's reading apart.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/support/blank_score_app.hpp"
#include "bench/support/measure.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/sync/arrival.hpp"
#include "shared/src/audition_room/audition_room.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace {

// The processor time of the calling thread alone, in milliseconds.
double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

namespace ar = shared::audition_room;
namespace sh = platform::shell;
constexpr int kRuns = 21;
constexpr int kRepeats = 20;

// 500 eighths in four voices at 120 a minute: 62.5 s of music.
ar::RoomAuditionState state_of_2000_notes() {
  ar::RoomAuditionState s;
  s.sender = "Host";
  s.running = true;
  s.bpm = 120;
  s.speed = 1.0f;
  s.instrument = ar::PlaybackInstrument::Piano;
  s.page_index = 3;
  s.elapsed_secs = 1.25f;
  const char* names[] = {"C4", "D4", "E4", "F#4", "G4", "A4", "Bb4"};
  for (std::uint32_t i = 0; i < 500; ++i) {
    for (std::uint8_t v = 0; v < 4; ++v) {
      ar::ScoreNote n;
      n.midi = static_cast<std::uint8_t>(40 + v * 9 + i % 7);
      n.onset_num = i;
      n.onset_den = 8;
      n.dur_num = 1;
      n.dur_den = 8;
      n.slur_out = i % 4 == 0;
      s.notes.push_back(n);
    }
    shared::audition::DialKeyframe k;
    k.t_secs = 0.25f * float(i);
    k.end_secs = k.t_secs + 0.25f;
    k.x = 0.1f + 0.0016f * float(i % 500);
    k.y = 0.2f + 0.15f * float(i / 100);
    k.y_top = k.y - 0.05f;
    k.y_bottom = k.y + 0.05f;
    k.names = {names[i % 7], names[(i + 2) % 7], names[(i + 4) % 7], names[(i + 6) % 7]};
    k.band_top = k.y_top - 0.02f;
    k.band_bottom = k.y_bottom + 0.02f;
    s.keyframes.push_back(k);
  }
  return s;
}

void json_figure(const ar::RoomAuditionState& state) {
  const std::string text = state.to_json();
  std::size_t ours_bytes = 0, theirs_bytes = 0;
  bench::Paired pair;
  std::vector<double> reading;  // from_json alone, for the breakdown
  for (int run = 0; run < kRuns; ++run) {
    double o = 0, r = 0;
    bench::in_turn(
        run,
        [&] {
          const auto t0 = bench::Clock::now();
          for (int i = 0; i < kRepeats; ++i) {
            const std::string written = state.to_json();
            const auto read = ar::RoomAuditionState::from_json(written);
            ours_bytes = read && *read == state ? written.size() : 0;
          }
          o = bench::ms_since(t0) / kRepeats;
        },
        [&] {
          const auto t0 = bench::Clock::now();
          for (int i = 0; i < kRepeats; ++i) {
            const std::string dumped = nlohmann::json::parse(text).dump();
            theirs_bytes = dumped.size();
          }
          r = bench::ms_since(t0) / kRepeats;
        });
    pair.add(o, r);
    const auto t0 = bench::Clock::now();
    for (int i = 0; i < kRepeats; ++i) ours_bytes += ar::RoomAuditionState::from_json(text) ? 0 : 1;
    reading.push_back(bench::ms_since(t0) / kRepeats);
  }
  fmt::print("room audition state, {} notes and {} dial positions ({} bytes of JSON), {} runs alternated of {}, "
             "wall ms median [min-max]\n",
             state.notes.size(), state.keyframes.size(), text.size(), kRuns, kRepeats);
  fmt::print("  to_json + from_json (strict, into the record)   {}\n", bench::show(bench::spread(pair.ours), 3));
  fmt::print("  nlohmann::json parse + dump of the same text     {}\n", bench::show(bench::spread(pair.ref), 3));
  fmt::print("  ratio                                            {}\n", bench::show(pair.ratio()));
  fmt::print("  of which from_json alone                         {}\n", bench::show(bench::spread(reading), 3));
  fmt::print("  round trip equal: {}; nlohmann's text {} bytes\n", ours_bytes == text.size() ? "yes" : "NO",
             theirs_bytes);
}

void guest_frame_figure(ar::RoomAuditionState state, const std::filesystem::path& dir) {
  sh::Harness h;
  auto holder = bench_support::open_blank_score(h, dir, 4);
  auto& app = static_cast<client::app::PdfViewerApp&>(*holder);
  app.audio_output_mode = 1;
  for (int i = 0; i < 200 && app.board->pages.textures.empty(); ++i) {
    h.run_frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  app.mode = client::app::mode::Room{"BENCH1", std::string("Bench room"), false};
  for (int i = 0; i < 5; ++i) h.run_frame(app);
  std::vector<double> apply, apply_cpu, taking_cpu, plain, network_cpu;
  bool heard = false;
  for (int run = 0; run < kRuns; ++run) {
    // Each state asks for another place, as the host's announcements do while it plays.
    state.elapsed_secs = 1.0f + 2.0f * float(run);
    state.notes[run % state.notes.size()].midi ^= 1;  // another passage: a new player each run
    // The network thread reads the state as the message arrives, before the frame takes it.
    shared::room_messages::MessagePayload m{shared::room_messages::AuditionState{"BENCH1", "Host", state.to_json()}};
    const double r0 = thread_cpu_ms();
    const client::sync::Arrival arrived = client::sync::read_arrival(std::move(m));
    network_cpu.push_back(thread_cpu_ms() - r0);
    auto t0 = bench::Clock::now();
    const double c0 = thread_cpu_ms();
    client::app::audition_room::take_audition_message(app, arrived.message, arrived.audition);
    taking_cpu.push_back(thread_cpu_ms() - c0);
    h.run_frame(app);
    apply_cpu.push_back(thread_cpu_ms() - c0);
    apply.push_back(bench::ms_since(t0));
    heard = heard || client::instrument_steps::audition_room::offers_mute(client::app::instrument_calls::deps(app));
    t0 = bench::Clock::now();
    h.run_frame(app);
    plain.push_back(bench::ms_since(t0));
  }
  fmt::print("the guest's frame, headless on a blank score of 4 pages, {} runs, wall ms median [min-max]\n", kRuns);
  fmt::print("  taking the host's state and its frame   {}\n", bench::show(bench::spread(apply), 3));
  fmt::print("    of which the UI thread's own CPU      {}\n", bench::show(bench::spread(apply_cpu), 3));
  fmt::print("    of which taking the message           {}\n", bench::show(bench::spread(taking_cpu), 3));
  fmt::print("  the network thread's reading, CPU       {}\n", bench::show(bench::spread(network_cpu), 3));
  fmt::print("  the next frame, the passage playing     {}\n", bench::show(bench::spread(plain), 3));
  fmt::print("  the host's audition heard: {}\n", heard ? "yes" : "NO");
  holder.reset();
}

}  // namespace

int main() {
  const int cpu = bench::pin_to_one_processor();
  fmt::print("pinned to processor {}\n", cpu);
  const auto state = state_of_2000_notes();
  json_figure(state);
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("tessaline_bench_room_{}", ::getpid());
  std::filesystem::create_directories(dir);
  guest_frame_figure(state, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
