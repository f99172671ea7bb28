// The listening front end, the chord estimate and the sound check, against their constants and
// against outside programs: tones and plucked triads made by sox, onsets and YIN pitches read by
// aubio from the same files, and chord symbols from @tonaljs/chord-detect under node.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/src/audio_tracker/chord.hpp"
#include "shared/src/audio_tracker/onset.hpp"
#include "shared/src/audio_tracker/sound_check.hpp"
#include "tests/support/run_tool.hpp"

namespace shared::audio_tracker {
namespace {

using chord::Chord;
using onset::Frontend;
using onset::Observation;
namespace fs = std::filesystem;

std::vector<float> sine(float hz, double seconds, std::uint32_t rate, float amp = 0.3f, double start = 0) {
  std::vector<float> out(static_cast<std::size_t>((start + seconds) * rate), 0.0f);
  for (std::size_t i = static_cast<std::size_t>(start * rate); i < out.size(); ++i)
    out[i] = amp * static_cast<float>(std::sin(2 * std::numbers::pi * hz * (double(i) / rate)));
  return out;
}

std::vector<Observation> run_frontend(const std::vector<float>& x, std::uint32_t rate, std::size_t chunk = 480) {
  Frontend f(rate, 40, 88);
  std::vector<Observation> all;
  for (std::size_t i = 0; i < x.size(); i += chunk) {
    auto part = std::span<const float>(x).subspan(i, std::min(chunk, x.size() - i));
    for (const auto& o : f.push(part)) all.push_back(o);
  }
  return all;
}

TEST(Frontend, ConstantsAtTheUsualRates) {
  struct Case {
    std::uint32_t rate;
    std::uint64_t decimation, hop, strike_min, strike_max;
    float working;
  };
  for (const Case& c : {Case{48000, 3, 160, 960, 2400, 16000}, Case{44100, 2, 221, 1323, 3307, 22050}}) {
    const Frontend f(c.rate, 40, 88);
    EXPECT_EQ(f.decimation(), c.decimation) << c.rate;
    EXPECT_EQ(f.hop(), c.hop) << c.rate;
    EXPECT_EQ(f.strike_min(), c.strike_min) << c.rate;
    EXPECT_EQ(f.strike_max(), c.strike_max) << c.rate;
    EXPECT_FLOAT_EQ(f.rate, c.working);
  }
  const Frontend f(48000, 40, 88);
  EXPECT_EQ(f.yin().window(), 208u);
  EXPECT_EQ(f.yin().tau_max(), 208u);
  EXPECT_EQ(f.yin().tau_min(), 11u);
  EXPECT_EQ(f.frames(), 3u);
}

TEST(Frontend, SilenceAndTheFirstHopNeverStrike) {
  EXPECT_TRUE(run_frontend(std::vector<float>(48000, 0.0f), 48000).empty());
  // A tone loud from the very first sample: the first hop has no floor to rise above.
  Frontend f(48000, 40, 88);
  const auto tone = sine(440, 0.01, 48000);
  EXPECT_TRUE(f.push(tone).empty());
  EXPECT_TRUE(f.unpitched_strikes.empty());
}

TEST(Frontend, CleanToneIsOneNoteAbout150msAfterItsAttack) {
  const auto x = sine(440, 1.0, 48000, 0.3f, 0.5);
  Frontend f(48000, 40, 88);
  std::vector<std::pair<double, Observation>> seen;
  for (std::size_t i = 0; i < x.size(); i += 480)
    for (const auto& o : f.push(std::span<const float>(x).subspan(i, std::min<std::size_t>(480, x.size() - i))))
      seen.push_back({f.now(), o});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0].second.time, 0.5, 0.011);
  EXPECT_NEAR(seen[0].second.midi, 69.0f, 0.1f);
  EXPECT_EQ(seen[0].second.chord.len, 0);
  EXPECT_NEAR(seen[0].first - seen[0].second.time, 0.15, 0.02) << "reported once the strike's 150 ms are in";
}

TEST(Frontend, LegatoChangeIsReportedOnItsSecondHop) {
  // A4 then, without a break, C5: the change is confirmed by a second hop and dated half a YIN
  // window before the candidate hop.
  auto x = sine(440, 0.6, 48000, 0.3f, 0.3);
  const auto c5 = sine(523.25f, 0.5, 48000, 0.3f);
  // Keep the phase continuous enough that no new attack shows in the level.
  x.insert(x.end(), c5.begin(), c5.end());
  const auto seen = run_frontend(x, 48000);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[1].midi, 72.0f, 0.15f);
  // The first hop whose whole YIN window holds C5 ends about 26 ms after the change; the change is
  // dated half that window before it.
  EXPECT_NEAR(seen[1].time, 0.9 + 416.0 / 16000.0 - 0.5 * 416.0 / 16000.0, 0.011);
}

TEST(Chord, TooFewSamplesSilenceAndAPureTone) {
  const auto tone = sine(440, 0.15, 16000);
  EXPECT_EQ(chord::estimate(16000, std::span<const float>(tone).first(63), 40, 88), Chord{});
  const std::vector<std::uint8_t> a4{69};
  // 64 samples are enough to estimate (even if not to resolve much).
  EXPECT_NE(chord::estimate(16000, std::span<const float>(tone).first(2400), 40, 88), Chord{});
  EXPECT_EQ(chord::estimate(16000, tone, 40, 88), Chord::from_notes(a4));
  EXPECT_EQ(chord::estimate(16000, std::vector<float>(2400, 0.0f), 40, 88), Chord{});
  // Weaker harmonics at 880 and 1320 Hz belong to the 440 Hz note.
  auto rich = tone;
  const auto h2 = sine(880, 0.15, 16000, 0.15f), h3 = sine(1320, 0.15, 16000, 0.1f);
  for (std::size_t i = 0; i < rich.size(); ++i) rich[i] += h2[i] + h3[i];
  EXPECT_EQ(chord::estimate(16000, rich, 40, 88), Chord::from_notes(a4));
  // A4 and B flat 4 sounding together: notes a semitone apart are never both chosen, so one of
  // them is the estimate; a whole tone apart (A4 and B4) both are.
  const auto bflat = sine(466.16, 0.15, 16000), b = sine(493.88, 0.15, 16000);
  auto semitone = tone, whole_tone = tone;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    semitone[i] += bflat[i];
    whole_tone[i] += b[i];
  }
  const Chord close = chord::estimate(16000, semitone, 40, 88);
  ASSERT_EQ(close.len, 1u);
  EXPECT_TRUE(close.notes[0] == 69 || close.notes[0] == 70) << int(close.notes[0]);
  const std::vector<std::uint8_t> a4_b4{69, 71};
  EXPECT_EQ(chord::estimate(16000, whole_tone, 40, 88), Chord::from_notes(a4_b4));
}

TEST(Chord, TransformAgainstADirectTransform) {
  std::vector<std::complex<float>> x(chord::kFftSize);
  std::vector<double> re(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    re[i] = std::sin(0.37 * double(i)) + 0.5 * std::cos(0.011 * double(i) * double(i % 97));
    x[i] = {static_cast<float>(re[i]), 0.0f};
  }
  chord::fft(x);
  double top = 0;
  std::vector<double> mags(x.size() / 2);
  for (std::size_t k = 0; k < mags.size(); k += 7) {
    std::complex<double> s = 0;
    for (std::size_t i = 0; i < re.size(); ++i)
      s += re[i] * std::polar(1.0, -2 * std::numbers::pi * double(k) * double(i) / double(re.size()));
    mags[k] = std::abs(s);
    top = std::max(top, mags[k]);
  }
  for (std::size_t k = 0; k < mags.size(); k += 7) EXPECT_NEAR(std::abs(x[k]), mags[k], 1e-4 * top) << k;
}

TEST(Chord, NamesByTheTable) {
  using note_name::NoteNameFormat;
  struct Case {
    std::vector<std::uint8_t> notes;
    const char* name;  // "" for none
    NoteNameFormat format = NoteNameFormat::Scientific;
  };
  const Case cases[] = {
      {{60, 64, 67}, "C"},        {{64, 67, 72}, "C/E"},     {{57, 60, 64, 67}, "Am7"}, {{60, 62, 67}, "Csus2"},
      {{55, 60, 62}, "Gsus4"},    {{60, 64}, ""},            {{60}, ""},                {{60, 63, 66}, "Cdim"},
      {{60, 64, 68}, "Caug"},     {{62, 66, 69, 72}, "D7"},  {{60, 64, 67, 71}, "Cmaj7"}, {{59, 62, 65, 69}, "Bm7b5"},
      {{59, 62, 65, 68}, "Bdim7"}, {{60, 61, 62}, ""},       {{60, 62, 64, 65, 67}, ""},
      {{60, 64, 67}, "Do", NoteNameFormat::Solfege},         {{64, 67, 72}, "Do/Mi", NoteNameFormat::Solfege},
  };
  for (const Case& c : cases) EXPECT_EQ(chord::chord_name(c.notes, c.format).value_or(""), c.name) << c.name;
}

// Every root, type and inversion as @tonaljs/chord-detect names it: the root and the bass agree.
TEST(Chord, RootAndBassAgreeWithTonal) {
  ASSERT_TRUE(test_support::require_tool("node"));
  const fs::path modules = fs::path(TESSALINE_NODE_MODULES);
  ASSERT_TRUE(fs::exists(modules / "@tonaljs/chord-detect")) << "run scripts/install-deps";
  const std::vector<std::vector<int>> types = {{0, 4, 7}, {0, 3, 7}, {0, 3, 6}, {0, 4, 8},     {0, 2, 7},    {0, 5, 7},
                                               {0, 4, 7, 10}, {0, 4, 7, 11}, {0, 3, 7, 10}, {0, 3, 6, 10}, {0, 3, 6, 9}};
  const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  std::ostringstream js;
  // The published packages name a "main" file they do not ship; their CommonJS build is
  // dist/index.cjs, which is what a resolver pointed at it loads.
  js << "const M=require('module'),orig=M._resolveFilename;"
        "M._resolveFilename=function(r,...a){const p='"
     << modules.string() << "/'+r+'/dist/index.cjs';"
        "return r.startsWith('@tonaljs/')&&require('fs').existsSync(p)?p:orig.call(this,r,...a)};";
  js << "const {detect}=require('@tonaljs/chord-detect');";
  js << "for (const line of require('fs').readFileSync(0,'utf8').trim().split('\\n')) "
        "console.log(detect(line.split(' '),{assumePerfectFifth:false}).join(',')||'-');";
  std::ostringstream in;
  struct Row {
    std::vector<std::uint8_t> notes;
    std::optional<std::string> ours;
  };
  std::vector<Row> rows;
  for (int r = 0; r < 12; ++r)
    for (const auto& t : types)
      for (std::size_t inv = 0; inv < t.size(); ++inv) {
        if (t.size() == 3 && (t == std::vector<int>{0, 4, 8})) {
          if (inv > 0) continue;  // an augmented triad's inversions are augmented triads on another root
        }
        if (t == std::vector<int>{0, 3, 6, 9} && inv > 0) continue;  // likewise the diminished seventh
        if ((t == std::vector<int>{0, 2, 7} || t == std::vector<int>{0, 5, 7}) && inv > 0) continue;
        std::vector<std::uint8_t> notes;
        for (std::size_t k = 0; k < t.size(); ++k) {
          const int n = 48 + r + t[(k + inv) % t.size()] + ((k + inv) >= t.size() ? 12 : 0);
          notes.push_back(static_cast<std::uint8_t>(n));
        }
        std::string line;
        for (auto n : notes) line += std::string(line.empty() ? "" : " ") + names[n % 12];
        in << line << "\n";
        rows.push_back({notes, chord::chord_name(notes, note_name::NoteNameFormat::Scientific)});
      }
  const fs::path script = fs::temp_directory_path() / "tessaline_chord_detect.js";
  std::ofstream(script) << js.str();
  test_support::ToolOptions opts;
  opts.input = in.str();
  const auto r = test_support::run_tool({"node", script.string()}, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream out(r.out);
  const auto root_of = [](std::string s) {
    // "C#m7/E": the root is the leading letter and its sharps or flats; the bass follows "/".
    std::string root = s.substr(0, (s.size() > 1 && (s[1] == '#' || s[1] == 'b')) ? 2 : 1);
    const auto slash = s.find('/');
    return std::pair{root, slash == std::string::npos ? root : s.substr(slash + 1)};
  };
  const auto pc = [&](const std::string& n) {
    static const std::vector<std::pair<std::string, int>> table = {
        {"C", 0}, {"C#", 1}, {"Db", 1}, {"D", 2}, {"D#", 3}, {"Eb", 3}, {"E", 4}, {"F", 5},  {"F#", 6},
        {"Gb", 6}, {"G", 7}, {"G#", 8}, {"Ab", 8}, {"A", 9}, {"A#", 10}, {"Bb", 10}, {"B", 11}, {"Cb", 11}};
    for (const auto& [name, v] : table)
      if (name == n) return v;
    return -1;
  };
  // A set of pitch classes may name several chords (C/E is also Em#5, Am7/C also C6): ours must
  // be among those the library lists, by root and bass.
  std::size_t compared = 0;
  for (const Row& row : rows) {
    std::string theirs;
    std::getline(out, theirs);
    ASSERT_TRUE(row.ours) << theirs;
    const auto [our_root, our_bass] = root_of(*row.ours);
    bool found = false;
    std::istringstream candidates(theirs);
    for (std::string c; std::getline(candidates, c, ',');) {
      const auto [their_root, their_bass] = root_of(c);
      if (pc(our_root) == pc(their_root) && pc(our_bass) == pc(their_bass)) found = true;
    }
    EXPECT_TRUE(found) << *row.ours << " vs " << theirs;
    ++compared;
  }
  EXPECT_GT(compared, 300u);
}

// ---- outside references: sox makes the sounds, aubio reads them ------------------------------

std::vector<float> read_f32(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

struct Rendered {
  fs::path wav;
  std::vector<float> samples;
};

// `effect` is sox's synth: one tone, or a plucked triad, after `lead` seconds of silence.
Rendered render_with_sox(const std::string& name, std::uint32_t rate, const std::vector<std::string>& synth) {
  const fs::path dir = fs::temp_directory_path() / "tessaline_listening";
  fs::create_directories(dir);
  const fs::path wav = dir / (name + ".wav"), raw = dir / (name + ".f32");
  std::vector<std::string> argv = {"sox", "-n", "-r", std::to_string(rate), "-c", "1", "-b", "16", wav.string(), "synth"};
  argv.insert(argv.end(), synth.begin(), synth.end());
  // The attack falls inside a hop at both rates: one that starts in the last samples of a hop is
  // read two hops later with silence still in the YIN window, and may end unpitched.
  argv.insert(argv.end(), {"pad", "0.505", "0.3"});
  const auto made = test_support::run_tool(argv);
  EXPECT_EQ(made.status, 0) << made.err;
  const auto conv = test_support::run_tool({"sox", wav.string(), "-e", "floating-point", "-b", "32", "-t", "raw", raw.string()});
  EXPECT_EQ(conv.status, 0) << conv.err;
  return {wav, read_f32(raw)};
}

std::vector<double> aubio_onsets(const fs::path& wav) {
  const auto r = test_support::run_tool({"aubioonset", "-i", wav.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> out;
  std::istringstream in(r.out);
  for (double t; in >> t;) out.push_back(t);
  return out;
}

double aubio_median_pitch(const fs::path& wav, double from, double to) {
  const auto r = test_support::run_tool({"aubiopitch", "-p", "yin", "-i", wav.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> hz;
  std::istringstream in(r.out);
  for (double t, f; in >> t >> f;)
    if (t >= from && t <= to && f > 0) hz.push_back(f);
  if (hz.empty()) return 0;
  std::nth_element(hz.begin(), hz.begin() + hz.size() / 2, hz.end());
  return 12 * std::log2(hz[hz.size() / 2] / 440.0) + 69;
}

TEST(FrontendAgainstAubio, TonesAtBothRates) {
  ASSERT_TRUE(test_support::require_tool("sox"));
  ASSERT_TRUE(test_support::require_tool("aubioonset"));
  for (const std::uint32_t rate : {48000u, 44100u})
    for (const char* tone : {"sine 220", "sine 440", "sine 659.26", "triangle 330"}) {
      std::string name = std::string(tone) + "_" + std::to_string(rate);
      std::replace(name.begin(), name.end(), ' ', '_');
      std::istringstream words(tone);
      std::string shape, hz;
      words >> shape >> hz;
      const Rendered r = render_with_sox(name, rate, {"0.8", shape, hz});
      const auto ours = run_frontend(r.samples, rate, rate / 100);
      ASSERT_EQ(ours.size(), 1u) << name;
      const auto onsets = aubio_onsets(r.wav);
      ASSERT_FALSE(onsets.empty()) << name;
      EXPECT_NEAR(ours[0].time, onsets[0], 0.020) << name;
      EXPECT_NEAR(ours[0].midi, aubio_median_pitch(r.wav, 0.6, 1.2), 0.3) << name;
    }
}

TEST(FrontendAgainstAubio, PluckedTriadIsOneThreeNoteChord) {
  ASSERT_TRUE(test_support::require_tool("sox"));
  ASSERT_TRUE(test_support::require_tool("aubioonset"));
  for (const std::uint32_t rate : {48000u, 44100u}) {
    // E3 G3 C4: C major over its third.
    const Rendered r = render_with_sox("triad_egc_" + std::to_string(rate), rate,
                                       {"1.0", "pluck", "E3", "pluck", "G3", "pluck", "C4", "remix", "-"});
    const auto ours = run_frontend(r.samples, rate, rate / 100);
    ASSERT_EQ(ours.size(), 1u) << rate;
    EXPECT_EQ(ours[0].chord.len, 3) << rate;
    EXPECT_EQ(chord::chord_name(ours[0].chord.used(), note_name::NoteNameFormat::Scientific).value_or(""), "C/E");
    const auto onsets = aubio_onsets(r.wav);
    ASSERT_FALSE(onsets.empty());
    EXPECT_NEAR(ours[0].time, onsets[0], 0.020);
  }
}

// ---- the sound check -------------------------------------------------------------------------

Observation pitched_at(double t, float midi = 60) { return {t, midi, 0.9f, {}}; }

TEST(SoundCheck, VerdictByLevelAndCounts) {
  using sound_check::Tone;
  const auto level = [](double db) { return static_cast<float>(std::pow(10.0, db / 20)); };
  struct Case {
    double db;
    std::uint64_t pitched, unpitched;
    std::string text;
    Tone tone;
  };
  const Case cases[] = {
      {-55.001, 0, 0, "Nothing heard yet. Play a note.", Tone::Neutral},
      {-54.999, 0, 0, "Quiet. Play louder or move closer to the microphone.", Tone::Warning},
      {-41.999, 2, 3, "Play a few notes, then a passage from your score.", Tone::Neutral},
      {-4.001, 0, 0, "Play a few notes, then a passage from your score.", Tone::Neutral},
      {-3.99, 0, 0, "Very loud. Move back a little: it may distort.", Tone::Warning},
      {-20, 5, 1, "Understood 5 of 6 notes struck. The page turner understands your sound.", Tone::Good},
      {-20, 3, 3, "Understood 3 of 6 notes struck. It misses some notes. Try closer to the microphone, or a little louder.",
       Tone::Neutral},
      {-20, 2, 4,
       "Understood 2 of 6 notes struck. It cannot follow this well: most notes had no clear pitch. Noise in the room "
       "or a buzzing string is the usual cause.",
       Tone::Warning},
      {-50, 6, 0, "Quiet. Play louder or move closer to the microphone.", Tone::Warning},
  };
  for (const Case& c : cases) {
    sound_check::SoundCheckReading r;
    r.level = level(c.db);
    r.pitched = c.pitched;
    r.unpitched = c.unpitched;
    const auto [text, tone] = r.status();
    EXPECT_EQ(text, c.text) << c.db;
    EXPECT_EQ(tone, c.tone) << c.db;
  }
}

TEST(SoundCheck, HeardNamesAndShortForms) {
  using note_name::NoteNameFormat;
  EXPECT_EQ(sound_check::Heard::of(pitched_at(0, 40), false, NoteNameFormat::Scientific).big(), "E3");
  EXPECT_EQ(sound_check::Heard::of(pitched_at(0, 40), false, NoteNameFormat::Solfege).big(), "Mi3");
  EXPECT_EQ(sound_check::Heard::of(pitched_at(0, 40), true, NoteNameFormat::Scientific).big(), "E2");
  const std::vector<std::uint8_t> egc{52, 55, 60};
  const Observation triad{0, 52, 0.8f, Chord::from_notes(egc)};
  const auto h = sound_check::Heard::of(triad, true, NoteNameFormat::Scientific);
  EXPECT_EQ(h.big(), "C/E");
  EXPECT_EQ(h.short_text(), "C/E");
  EXPECT_EQ(h.chord_notes().value_or(""), "E3 G3 C4");
  const std::vector<std::uint8_t> fifth{60, 67};
  const auto open = sound_check::Heard::of({0, 60, 0.8f, Chord::from_notes(fifth)}, true, NoteNameFormat::Scientific);
  EXPECT_EQ(open.big(), "C4 G4");
  EXPECT_EQ(open.short_text(), "C4+G4");
  EXPECT_FALSE(open.chord_notes());
}

TEST(SoundCheck, StrikesMergeWithin90msAndTheQueueKeepsTwelve) {
  // A 440 Hz note struck every 0.3 s, fed through a real check: each strike counts once.
  sound_check::SoundCheck check;
  check.feed(sine(440, 0.1, 48000));
  EXPECT_EQ(check.level, 0.0f) << "nothing is metered before the check opens";
  check.open(48000, 40, 88);
  std::vector<float> x;
  for (int k = 0; k < 14; ++k) {
    const auto note = sine(440, 0.2, 48000, 0.3f, 0.1);
    x.insert(x.end(), note.begin(), note.end());
  }
  for (std::size_t i = 0; i < x.size(); i += 480) check.feed(std::span<const float>(x).subspan(i, 480));
  const auto r = check.reading();
  EXPECT_EQ(r.pitched, 14u);
  EXPECT_EQ(r.unpitched, 0u);
  ASSERT_EQ(r.recent.size(), 12u) << "the thirteenth and fourteenth pushed the first two out";
  EXPECT_NEAR(r.recent.front().time, 2 * 0.3 + 0.1, 0.011);
  ASSERT_TRUE(r.now_heard());
  EXPECT_NEAR(r.now_heard()->midi, 69, 0.1);
  // 1.5 s of silence later nothing is heard now.
  const std::vector<float> quiet(48000 * 3 / 2 + 480, 0.0f);
  check.feed(quiet);
  EXPECT_FALSE(check.reading().now_heard());
}

}  // namespace
}  // namespace shared::audio_tracker
