// The wait of the window's thread when the user goes from one room straight to another: the time
// `start_join` takes, from the user's pick of the second room to the call's return (after it the
// frame goes on), the application object in the headless frame harness with the room server on
// loopback in the same process, all pinned to one processor.
//
// Two states of the room left: its connection up and idle, and the frame before the pick having
// handed it a batch of marks the user had just drawn (the given number of pen strokes, about
// 200 bytes each). The reference does the same join with no room to leave: the program on the
// start page joining its first room. The two alternate run by run; medians with their spread.
//
//   tessaline_bench_room_switch [runs, default 15] [strokes, default 2000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "client/src/app/app.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/room_server.hpp"

namespace {

using tests::app_room::frames_until;
using tests::app_room::Participant;
using tests::support::RoomServer;

// Joins `code` on the server and runs frames until the connection is announced.
bool joined(Participant& p, const RoomServer& server, const std::string& code) {
  p.join(server, code);
  return frames_until({&p}, [&] { return p.connects() >= 1 && !p.waiting().size(); });
}

// The wait of one pick of the second room, in milliseconds; `strokes` marks drawn just before.
double switch_ms(const RoomServer& server, int run, int strokes) {
  Participant p("ann");
  if (!joined(p, server, fmt::format("SWITCHA{:03}", run))) std::fprintf(stderr, "the first room did not connect\n");
  for (int i = 0; i < 5; ++i) p.frame();
  for (int i = 0; i < strokes; ++i) p.draw_stroke(0);
  p.frame();  // hands the marks to the connection
  const auto start = bench::Clock::now();
  p.join(server, fmt::format("SWITCHB{:03}", run));
  const double ms = bench::ms_since(start);
  frames_until({&p}, [&] { return p.connects() >= 1; });
  return ms;
}

// The same pick with no room to leave.
double first_join_ms(const RoomServer& server, int run) {
  Participant p("ann");
  for (int i = 0; i < 5; ++i) p.frame();
  const auto start = bench::Clock::now();
  p.join(server, fmt::format("FIRSTJN{:03}", run));
  const double ms = bench::ms_since(start);
  frames_until({&p}, [&] { return p.connects() >= 1; });
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  const int strokes = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int cpu = bench::pin_to_one_processor();
  RoomServer server;
  for (const int batch : {0, strokes}) {
    bench::Paired paired;
    for (int run = 0; run < runs; ++run) {
      double ours = 0, ref = 0;
      bench::in_turn(
          run, [&] { ours = switch_ms(server, run + batch, batch); }, [&] { ref = first_join_ms(server, run + batch); });
      paired.add(ours, ref);
    }
    std::printf("processor %d, %d runs, room left with %d strokes just handed to it\n", cpu, runs, batch);
    std::printf("  to another room: %s ms\n", bench::show(bench::spread(paired.ours)).c_str());
    std::printf("  first room (reference): %s ms\n", bench::show(bench::spread(paired.ref)).c_str());
  }
  return 0;
}
