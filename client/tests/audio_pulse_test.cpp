// Score playback through a clocked device: a PulseAudio server of the test's own with a null
// sink, reached through PortAudio's ALSA host API and alsa-lib's pulse plug-in, its monitor
// recorded by parec and the recording's onsets found by aubio. PortAudio reads the device list
// once a process, so this test starts it itself (CTest runs every test in a process of its own).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/src/audio/score_player.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"

extern char** environ;

using namespace client::audio;

namespace {

// A program left running until the test ends (then stopped and waited for), its standard output
// written to `out` when given.
class PulseChild {
 public:
  PulseChild(const std::vector<std::string>& argv, const std::optional<std::filesystem::path>& out = std::nullopt) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (out) posix_spawn_file_actions_addopen(&fa, 1, out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~PulseChild() { stop(); }
  bool running() const { return pid_ > 0; }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// The environment a PulseAudio server and its clients share, in a folder of the test's own; put
// back when the test ends.
struct PulseTestEnv {
  explicit PulseTestEnv(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::create_directories(dir / "home");
    std::ofstream(dir / "asound.conf") << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
    set("PULSE_RUNTIME_PATH", (dir / "runtime").string());
    set("HOME", (dir / "home").string());
    set("ALSA_CONFIG_PATH", (dir / "asound.conf").string());
  }
  ~PulseTestEnv() {
    for (const auto& [name, value] : saved)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
  }
  void set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Holds the processor every thread of this test runs on for `ms`, as a busy machine holds the
// audio callback back: a real-time thread spinning there.
void hold_the_processor_for(int ms) {
  std::thread([ms] {
    sched_param sp{};
    sp.sched_priority = 10;
    ASSERT_EQ(pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp), 0) << "needs the right to real-time scheduling";
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
    }
  }).join();
}

// The longest run of 10 ms frames quieter than a thousandth of the loudest frame, between the
// first and the last loud frame of a mono 16-bit recording, in seconds.
double longest_quiet_run(const std::vector<std::int16_t>& s, std::uint32_t rate) {
  const std::size_t hop = rate / 100;
  std::vector<double> rms;
  for (std::size_t i = 0; i + hop <= s.size(); i += hop) {
    double sum = 0;
    for (std::size_t k = i; k < i + hop; ++k) sum += double(s[k]) * double(s[k]);
    rms.push_back(std::sqrt(sum / double(hop)));
  }
  double peak = 0;
  for (double v : rms) peak = std::max(peak, v);
  std::size_t first = 0, last = rms.size();
  while (first < rms.size() && rms[first] < 0.02 * peak) ++first;
  while (last > first && rms[last - 1] < 0.02 * peak) --last;
  std::size_t longest = 0, run = 0;
  for (std::size_t i = first; i < last; ++i) {
    run = rms[i] <= 0.001 * peak ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return double(longest) / 100.0;
}

}  // namespace

// Eight quarter notes at 120 bpm, then slower: the tempo changed while playing, and twice the
// processor held from the audio callback for 20 ms. The device never falls silent for a beat,
// and every note is heard once, in time.
TEST(PulseNullSink, PlaybackRidesOutALateCallbackAndANewTempo) {
  for (const char* tool : {"pulseaudio", "parec", "pactl", "sox", "aubioonset"})
    ASSERT_TRUE(test_support::require_tool(tool));
  const auto dir = std::filesystem::temp_directory_path() / ("tessaline-pulse-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  PulseTestEnv env(dir);
  std::ofstream(dir / "server.pa") << "load-module module-native-protocol-unix\n"
                                      "load-module module-null-sink sink_name=out rate=44100 channels=2\n"
                                      "set-default-sink out\n";
  PulseChild server({"pulseaudio", "-n", "-F", (dir / "server.pa").string(), "--daemonize=no", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--log-target=stderr"});
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(test_support::eventually([] { return test_support::run_tool({"pactl", "info"}).ok(); },
                                       std::chrono::seconds(20)));
  PulseChild recorder({"parec", "-d", "out.monitor", "--raw", "--rate=44100", "--channels=1", "--format=s16le"},
                      dir / "sink.raw");
  ASSERT_TRUE(recorder.running());
  // The recording has begun (the monitor sends silence from the moment it is connected) before
  // the first note plays: on a loaded machine the recorder connects late and would miss it.
  ASSERT_TRUE(test_support::eventually(
      [&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(dir / "sink.raw", ec);
        return !ec && size >= 44100 / 10 * 2;
      },
      std::chrono::seconds(20)));

  // Every thread from here on (the player's, PortAudio's) shares this test's processor; the
  // test's thread gets all of its processors back at the end.
  struct OneProcessor {
    cpu_set_t all;
    OneProcessor() { sched_getaffinity(0, sizeof(all), &all); }
    ~OneProcessor() { sched_setaffinity(0, sizeof(all), &all); }
  } restore;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);

  std::vector<ScoreNote> notes;
  for (std::uint32_t i = 0; i < 16; ++i) notes.push_back({std::uint8_t(60 + i % 8), i, 4, 1, 8});
  auto p = ScorePlayer::start_at(0, notes, 120, 0, 8.0f, 0.0f);
  ASSERT_TRUE(p) << p.error();
  ScorePlayer& player = **p;
  ASSERT_TRUE(test_support::eventually([&] { return player.elapsed_secs() > 1.0f; }));
  hold_the_processor_for(20);
  ASSERT_TRUE(test_support::eventually([&] { return player.elapsed_secs() > 3.0f; }));
  // Slower, from the playhead on, as a click on the tempo row asks it: beat 6 onwards at 90 bpm.
  const float at = player.elapsed_secs();
  player.retime(90, 16 * 60.0f / 90, at * 120 / 90);
  const double changed_at_beat = at * 2.0;
  ASSERT_TRUE(test_support::eventually([&] { return player.elapsed_secs() > 5.0f; }));
  hold_the_processor_for(20);
  ASSERT_TRUE(test_support::eventually([&] { return player.is_finished(); }, std::chrono::seconds(30)));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the last note's tail
  recorder.stop();

  std::ifstream in(dir / "sink.raw", std::ios::binary);
  std::vector<std::int16_t> sound;
  for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), 2);) sound.push_back(v);
  ASSERT_GT(sound.size(), 44100u * 8);
  EXPECT_LT(longest_quiet_run(sound, 44100), 60.0 / 90) << "the sound stopped for longer than a beat";

  // aubio's onsets: one a note, each a beat after the one before at the tempo of its place.
  auto wav = test_support::run_tool({"sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "1",
                                     (dir / "sink.raw").string(), (dir / "sink.wav").string()});
  ASSERT_TRUE(wav.ok()) << wav.err;
  auto found = test_support::run_tool({"aubioonset", "-i", (dir / "sink.wav").string(), "-O", "energy", "-t", "0.5"});
  ASSERT_TRUE(found.ok()) << found.err;
  std::vector<double> onsets;
  std::istringstream lines(found.out);
  for (double t; lines >> t;)
    if (onsets.empty() || t - onsets.back() > 0.2) onsets.push_back(t);
  ASSERT_EQ(onsets.size(), notes.size()) << found.out;
  for (std::size_t i = 1; i < onsets.size(); ++i) {
    const double beat = double(i) - 1 >= changed_at_beat ? 60.0 / 90 : 60.0 / 120;
    const double gap = onsets[i] - onsets[i - 1];
    EXPECT_LT(gap, beat * 1.25 + 0.05) << "before note " << i;
    EXPECT_GT(gap, 0.5 * 60.0 / 120) << "before note " << i;
  }
  std::filesystem::remove_all(dir);
}
