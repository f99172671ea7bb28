// The synthesiser against its own rules, against numpy's FFT and a Python xorshift, and against
// FluidSynth rendering the same notes from a MIDI file written by mido (onsets found by aubio in
// both, peaks and lengths by sox).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "base/src/json_codec.hpp"
#include "shared/src/audio_engine/wav.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "tests/support/run_tool.hpp"

namespace sa = shared::score_audio;
using sa::PlaybackInstrument;
using sa::PlayNotesLimit;
using sa::ScoreNote;

namespace {

const std::string kPython = "/usr/bin/python3";

// Onset and length are fractions of a whole note, so note(69, 0, 1, 1, 4) is a quarter from the
// start, one second at 60 bpm. The slur flags keep their defaults here, and tests that need them
// set them on the returned note.
ScoreNote note(std::uint8_t midi, std::uint32_t on_n, std::uint32_t on_d, std::uint32_t dur_n, std::uint32_t dur_d,
               bool ornament = false) {
  ScoreNote n;
  n.midi = midi;
  n.onset_num = on_n;
  n.onset_den = on_d;
  n.dur_num = dur_n;
  n.dur_den = dur_d;
  n.ornament = ornament;
  return n;
}

std::filesystem::path temp_path(const std::string& name) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // files. Within one process the tests share the directory and reuse names such as piano.f64, so
  // a test has to write its files before its script reads them.
  const auto dir = std::filesystem::temp_directory_path() / ("tessaline_synth_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // An empty name gives the directory itself with a trailing separator, which is how the scripts
  // get the folder they read from.
  return dir / name;
}


// Dumps the samples as raw 8-byte doubles in the machine's own byte order. The Python side reads
// them as little-endian, so the tests rely on a little-endian host. No digits are lost on the way,
// which the bit-for-bit check of the piano burst needs.
void write_doubles(const std::filesystem::path& p, const std::vector<double>& s) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size() * sizeof(double)));
}

void write_wav(const std::filesystem::path& p, const std::vector<float>& s, std::uint32_t rate) {
  const auto bytes = shared::audio_engine::encode_wav_mono16(s, rate);
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads numbers separated by white space and stops at the first token that is not one. A tool that
// prints a message instead of its figures therefore yields a short or empty list, which the
// callers catch by asserting the size before they index it.
std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

// Largest magnitude of either sign, 0 for an empty signal.
double peak(const std::vector<float>& s) {
  double m = 0;
  for (float v : s) m = std::max(m, std::abs(static_cast<double>(v)));
  return m;
}

TEST(ScoreSynth, NoteLengthsTailsAndTheCutOfHighPartials) {
  // At 8000 samples a second the tails are round counts, 0.4 s being 3200 samples and 15 ms being
  // 120. Partials are cut from 0.45 · 8000 = 3600 Hz up, so the fundamentals of MIDI 120 (about
  // 8372 Hz) and 127 (about 12544 Hz) are both dropped.
  const std::uint32_t r = 8000;
  struct Case {
    const char* name;
    std::uint8_t midi;
    bool slur_in, slur_out;
    PlaybackInstrument in;
    std::size_t length;  // 1000 written samples + the tail
    // Marks the notes whose partials all lie above the cut: nothing may sound from sample 48 on,
    // and before it only the piano's burst may.
    bool silent_after_burst;
  } cases[] = {
      {"guitar rings 0.4 s", 60, false, false, PlaybackInstrument::ClassicalGuitar, 1000 + 3200, false},
      {"piano rings 0.15 s", 60, false, false, PlaybackInstrument::Piano, 1000 + 1200, false},
      {"violin rings 0.1 s", 60, false, false, PlaybackInstrument::Violin, 1000 + 800, false},
      {"slurred on, any instrument fades in 15 ms", 60, false, true, PlaybackInstrument::ClassicalGuitar, 1000 + 120,
       false},
      {"a guitar note above 0.45 of the rate is silent", 120, false, false, PlaybackInstrument::ClassicalGuitar,
       1000 + 3200, true},
      {"a piano note above it still sounds its burst", 127, false, false, PlaybackInstrument::Piano, 1000 + 1200,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = sa::render_note(c.midi, 1000, c.slur_in, c.slur_out, c.in, r);
    ASSERT_EQ(s.size(), c.length);
    double late = 0, early = 0;
    // The burst lasts 6 ms, 48 samples at this rate, so the split at 48 separates it from the
    // partials. The conditional on the left picks which of the two maxima is assigned, and the one
    // on the right reads the same one.
    for (std::size_t i = 0; i < s.size(); ++i) (i < 48 ? early : late) = std::max(i < 48 ? early : late, std::abs(s[i]));
    if (c.silent_after_burst) {
      // Exact zero is meant: with no partial left there is nothing to sum, so not even rounding
      // noise is accepted.
      EXPECT_EQ(late, 0.0);
      EXPECT_EQ(early > 0, c.in == PlaybackInstrument::Piano);
    } else {
      EXPECT_GT(late, 0.01);
      // The partials' amplitudes are scaled to add up to 0.25, so their sum cannot exceed it
      // whatever the phases are. The small margin covers rounding. The piano's burst comes on top
      // of that sum, which is why only the late samples are held to this bound.
      EXPECT_LE(late, 0.25 + 1e-9);
    }
  }
}

TEST(ScoreSynth, AttacksPeaksAndReleasesFollowTheSlurs) {
  const std::uint32_t r = 48000;
  // The level of the envelope at a moment, read as the largest magnitude over 1 ms around it.
  const auto level = [](const std::vector<double>& s, std::size_t at) {
    double m = 0;
    // The window starts at the given sample and runs 48 samples on. One cycle of the 440 Hz note
    // is about 109 samples, so this is less than half a cycle and the reading depends on the
    // waveform's phase as well as on the envelope. The bounds below are loose for that reason, and
    // moving a moment can change a reading noticeably.
    for (std::size_t i = at; i < at + 48 && i < s.size(); ++i) m = std::max(m, std::abs(s[i]));
    return m;
  };
  const auto g = sa::render_note(69, 48000, false, false, PlaybackInstrument::ClassicalGuitar, r);
  const auto gs = sa::render_note(69, 48000, true, false, PlaybackInstrument::ClassicalGuitar, r);
  // The slurred guitar note is quieter (0.15 of 0.25) and still rising at 4 ms.
  EXPECT_LT(level(gs, 480), 0.15 * 1.01);
  // Sample 480 is 10 ms in, past both attacks (2 ms plucked, 8 ms slurred). The gains alone would
  // give 0.25 / 0.15 ≈ 1.67, but the slur also weakens the higher partials, so the comparison asks
  // for a factor of 1.2.
  EXPECT_GT(level(g, 480), 1.2 * level(gs, 480));
  // Samples 150 to 197 lie between 3.1 and 4.1 ms, where a linear rise of 8 ms stands at 0.39 to
  // 0.51 of its level.
  EXPECT_LT(level(gs, 150), 0.6 * level(gs, 480));
  // The violin reaches its level after 120 ms, slurred after 15 ms.
  const auto v = sa::render_note(69, 48000, false, false, PlaybackInstrument::Violin, r);
  const auto vs = sa::render_note(69, 48000, true, false, PlaybackInstrument::Violin, r);
  // Sample 960 is 20 ms: the plain attack is sin²(π/2 · 20/120) ≈ 0.07 there, while sample 6000,
  // at 125 ms, is just past its end.
  EXPECT_LT(level(v, 960), 0.3 * level(v, 6000));
  EXPECT_GT(level(vs, 960), 0.9 * level(vs, 6000));
  // slur_out: a cosine fade of 15 ms after the written end; the linear table tail is longer.
  const auto so = sa::render_note(69, 4800, false, true, PlaybackInstrument::Violin, r);
  // 15 ms at 48 kHz is 720 samples; the violin's ordinary tail of 0.1 s would have given 4800.
  ASSERT_EQ(so.size(), 4800u + 720u);
  // A hundred samples into the fade the cosine is still about 0.98. A fade that fell much faster
  // at its start would fail here.
  EXPECT_GT(level(so, 4800 + 100), 0.8 * level(so, 4700));
  // This window covers the last 48 samples of the note, where the cosine falls from about 0.10 to
  // 0.
  EXPECT_LT(level(so, 4800 + 672), 0.1 * level(so, 4700));
}

TEST(ScoreSynth, WindowsAndRangesAndTheirEdges) {
  const std::uint32_t r = 8000;
  const std::vector<ScoreNote> one{note(69, 0, 1, 1, 4)};  // a quarter at 60 bpm: 1 s + 0.15 s
  const auto p = PlaybackInstrument::Piano;
  // Asking for more than there is returns what exists up to the end of the last tail, 9200 samples
  // here, with no padding. The lines below take the same note from a later start (9200 − 4000 =
  // 5200), with a smaller count, and from exactly its end, which is already empty.
  EXPECT_EQ(sa::render_window(one, 60, p, r, 0, 100000).size(), 8000u + 1200u);
  EXPECT_EQ(sa::render_window(one, 60, p, r, 4000, 100000).size(), 5200u);
  EXPECT_EQ(sa::render_window(one, 60, p, r, 2000, 100).size(), 100u);
  EXPECT_TRUE(sa::render_window(one, 60, p, r, 9200, 100).empty());
  EXPECT_TRUE(sa::render_window(one, 60, p, r, 0, 0).empty());
  EXPECT_TRUE(sa::render_window({}, 60, p, r, 0, 100).empty());
  EXPECT_TRUE(sa::render_from({}, 60, p, r, 0).empty());
  // bpm 0 is bpm 1, a denominator 0 is 1: a whole note at bpm 1 is 240 s.
  EXPECT_EQ(sa::render_window(std::vector<ScoreNote>{note(69, 0, 0, 1, 0)}, 0, p, r, 0, UINT64_MAX).size(),
            240u * 8000u + 1200u);
  // render_from leaves out a note that starts before the place, whole.
  const std::vector<ScoreNote> two{note(60, 0, 1, 1, 4), note(67, 1, 4, 1, 4)};
  // The first note is written up to sample 8000 and its tail runs to 9200, so mixing it in would
  // change the first 1200 samples of this range. Equality with the second note rendered alone
  // shows that the tail is dropped as well.
  const auto from = sa::render_from(two, 60, p, r, 8000);
  const auto alone = sa::render_from(std::vector<ScoreNote>{note(67, 1, 4, 1, 4)}, 60, p, r, 8000);
  EXPECT_EQ(from, alone);
  // Two identical notes add before tanh: louder than one, never beyond 1.
  std::vector<ScoreNote> loud(20, note(45, 0, 1, 1, 4));
  // Since tanh(1.83) ≈ 0.95, the twenty notes pass the lower bound once each adds about 0.09 at
  // the same sample, well under its own limit of 0.25. The upper bound admits 1.0 itself, because
  // a value of tanh close to 1 can round to it as a float.
  const auto l = sa::render_window(loud, 60, PlaybackInstrument::ClassicalGuitar, r, 0, 8000);
  EXPECT_GT(peak(l), 0.95);
  EXPECT_LE(peak(l), 1.0);
}

TEST(ScoreSynth, HalfSecondThenEightSecondWindowsEqualOneRangeFromTheStart) {
  // Notes that cross the windows' edges, on every instrument, with slurs.
  std::vector<ScoreNote> notes;
  // Onsets are an eighth apart and each note lasts three eighths, so neighbours overlap and window
  // edges fall inside sounding notes. The pitches stay between 48 and 77.
  for (std::uint32_t i = 0; i < 24; ++i) {
    ScoreNote n = note(static_cast<std::uint8_t>(48 + (i * 7) % 30), i, 8, 3, 8);
    if (i == 3) n.dur_num = 40;  // rings across every window
    // Remainder 0 slurs out, 1 slurs in and 2 does neither, so a slurred pair alternates with a
    // plain note.
    n.slur_in = i % 3 == 1;
    n.slur_out = i % 3 == 0;
    notes.push_back(n);
  }
  const std::uint32_t r = 16000;
  for (auto in : {PlaybackInstrument::ClassicalGuitar, PlaybackInstrument::Piano, PlaybackInstrument::Violin}) {
    SCOPED_TRACE(static_cast<int>(in));
    const auto whole = sa::render_from(notes, 100, in, r, 0);
    // Each window on its own, and windows that carry the notes' partials from one to the next.
    std::vector<float> joined = sa::render_window(notes, 100, in, r, 0, r / 2);
    // The carry starts empty for each instrument and is handed on from call to call. The windows
    // that share it are asked for in order, each beginning where the previous one ended, with the
    // same notes, tempo and rate.
    sa::RenderCarry carry;
    std::vector<float> carried = sa::render_window(notes, 100, in, r, 0, r / 2, carry);
    while (true) {
      // The start is the length joined so far. At 100 bpm a whole note is 2.4 s, so the long note
      // sounds from 0.9 s to 12.9 s plus its 15 ms slurred tail. The windows are therefore 0 to
      // 0.5 s, 0.5 to 8.5 s, a last one cut short at about 12.915 s, and then an empty one.
      const auto w = sa::render_window(notes, 100, in, r, joined.size(), 8 * r);
      const auto c = sa::render_window(notes, 100, in, r, carried.size(), 8 * r, carry);
      // Exact equality: carrying state may save work but must not change a single bit. The
      // comparison stands before the break so that the empty window at the end is checked on both
      // paths too.
      EXPECT_EQ(w, c);
      if (w.empty()) break;
      joined.insert(joined.end(), w.begin(), w.end());
      carried.insert(carried.end(), c.begin(), c.end());
    }
    // Also exact, so a note taken up in the middle must give the same samples as one rendered from
    // its start. Any drift in phase or decay would show up here as a seam.
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(carried, whole);
  }
}

TEST(ScoreSynth, SingleNotesAreCutToWholeMillisecondsAndAtMostOneAndAHalfSeconds) {
  const std::uint32_t r = 8000;
  // An infinite length is refused like zero, a negative one and NaN, whereas a finite 10 s is
  // shortened to 1.5 s (12000 samples). A length of 0.0001 s is raised to one millisecond, 8
  // samples. The piano's tail of 1200 follows whenever there is a note.
  struct Case {
    float secs;
    std::size_t length;
  } cases[] = {{0.0f, 0}, {-1.0f, 0}, {INFINITY, 0}, {NAN, 0}, {10.0f, 12000 + 1200}, {0.0001f, 8 + 1200},
               {0.25f, 2000 + 1200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secs);
    EXPECT_EQ(sa::render_single_note(60, PlaybackInstrument::Piano, r, c.secs).size(), c.length);
  }
}

TEST(ScoreSynth, ThePianoBurstIsTheXorshiftOfPython) {
  // Above the partials' cut only the burst sounds: the samples are the noise itself.
  const std::uint32_t r = 8000;
  // The 100 written samples outlast the 48 of the burst, so the release does not touch the noise.
  const auto s = sa::render_note(127, 100, false, false, PlaybackInstrument::Piano, r);
  const auto path = temp_path("burst.f64");
  write_doubles(path, s);
  ASSERT_TRUE(test_support::require_tool(kPython));
  // The generator is seeded with a constant xored with the MIDI number and advanced once a sample.
  // Its 32-bit state is mapped to −1…1 and decays with a time constant of 1 ms. Python's integers
  // do not wrap, so the left shifts are masked to 32 bits. Sample 48 falls exactly on 0.006 s and
  // is already outside the burst.
  const std::string script =
      "import sys,struct,math\n"
      "d=open(sys.argv[1],'rb').read(); ours=struct.unpack('<%dd'%(len(d)//8),d)\n"
      "st=(0x9E3779B9^127)&0xFFFFFFFF; bad=0; n=0\n"
      "for i,v in enumerate(ours):\n"
      "  t=i/8000\n"
      "  want=0.0\n"
      "  if t<0.006:\n"
      "    st^=(st<<13)&0xFFFFFFFF; st^=st>>17; st^=(st<<5)&0xFFFFFFFF\n"
      "    want=(2*st/4294967295-1)*0.075*math.exp(-t/0.001); n+=1\n"
      "  bad+= (want!=v)\n"
      "print(n,bad)\n";
  const auto out = test_support::run_tool({kPython, "-c", script, path.string()});
  // 48 samples of noise and no mismatch. The script compares with plain inequality over the whole
  // note, so the silence after the burst must be exact as well.
  EXPECT_EQ(out.out, "48 0\n") << out.err;
}

// The model evaluated in Python as it is written: each partial's own phase advanced and reduced
// modulo 2π a sample, its sine taken, its amplitude decayed. Short notes of every instrument and
// slur sample by sample; notes of ten seconds at 48 kHz against numpy's closed form of the same
// sums (the phase (n + 1)·step, the amplitude fall^n; the violin's fundamental phase summed),
// so that rounding does not build up over a long note.
TEST(ScoreSynth, SamplesAreTheModelsEvaluatedInPython) {
  ASSERT_TRUE(test_support::require_tool(kPython));
  struct Case {
    // The name is also the file's name and a field of a line that the script splits at spaces, so
    // it must contain none. A name beginning with "long" selects the closed form; the others go
    // through the sample-by-sample loop.
    const char* name;
    std::uint8_t midi;
    std::uint64_t samples;
    bool slur_in, slur_out;
    PlaybackInstrument in;
    std::uint32_t rate;
  } cases[] = {
      {"guitar", 45, 4800, false, false, PlaybackInstrument::ClassicalGuitar, 8000},
      {"guitar-in-out", 52, 4000, true, true, PlaybackInstrument::ClassicalGuitar, 8000},
      {"piano", 60, 4800, false, false, PlaybackInstrument::Piano, 8000},
      {"piano-high", 100, 800, false, false, PlaybackInstrument::Piano, 8000},
      {"violin", 69, 4800, false, false, PlaybackInstrument::Violin, 8000},
      {"violin-in-out", 62, 4800, true, true, PlaybackInstrument::Violin, 8000},
      {"long-piano", 36, 480000, false, false, PlaybackInstrument::Piano, 48000},
      {"long-guitar", 40, 480000, false, false, PlaybackInstrument::ClassicalGuitar, 48000},
      {"long-violin", 55, 480000, false, false, PlaybackInstrument::Violin, 48000},
  };
  std::string list;
  for (const Case& c : cases) {
    write_doubles(temp_path(std::string(c.name) + ".f64"),
                  sa::render_note(c.midi, c.samples, c.slur_in, c.slur_out, c.in, c.rate));
    // The instrument travels as its number, and the script takes 0 as guitar, 1 as piano and 2 as
    // violin. Reordering the enum would make it check notes against the wrong model.
    list += fmt::format("{} {} {} {} {} {} {}\n", c.name, c.midi, c.samples, int(c.slur_in), int(c.slur_out),
                        static_cast<int>(c.in), c.rate);
  }
  {
    // The block closes the stream, and so flushes the list to disk, before Python opens it.
    std::ofstream f(temp_path("cases.txt"));
    f << list;
  }
  // For each case, model() gives the fundamental, the partials kept below the cut as (ratio,
  // amplitude, decay), the scale that makes the amplitudes add up to the gain, and the tail. MIDI
  // 100 at 8000 Hz keeps a single partial: 2637 Hz is below 3600 Hz and the next is not. The
  // attack is worked out for the first 0.2 s and is 1 after that, since the slowest takes 0.12 s.
  // The piano's burst is added after the envelope and is not shaped by it.
  const std::string script =
      "import sys,math,numpy as np\n"
      "d=sys.argv[1]\n"
      "def model(midi,si,so,ins,R):\n"
      "  f0=440*2**((midi-69)/12); P=[]\n"
      "  for k in range(1,{0:12,1:10,2:30}[ins]+1):\n"
      "    if ins==0:\n"
      "      p=[k,abs(math.sin(0.18*math.pi*k))/k**1.6,0.9+0.45*k]\n"
      "      if si: p[1]/=math.sqrt(k)\n"
      "    elif ins==1: p=[k*math.sqrt(1+0.0003*k*k),1/k**1.1,0.55+0.25*k]\n"
      "    else: x=(f0*k-2800)/1200; p=[k,(1+0.8*math.exp(-x*x))/k,0.0]\n"
      "    if p[0]*f0<0.45*R: P.append(p)\n"
      "  gain=0.15 if ins==0 and si else 0.25\n"
      "  scale=gain/max(sum(p[1] for p in P),1e-9)\n"
      "  tail=int((0.015 if so else {0:0.4,1:0.15,2:0.1}[ins])*R)\n"
      "  return f0,P,scale,tail\n"
      "def attack(ins,si,t):\n"
      "  if ins==0: return min(t/(0.008 if si else 0.002),1)\n"
      "  if ins==1: return min(t/0.003,1)\n"
      "  if si: return math.sin(math.pi/2*min(t/0.015,1))\n"
      "  return math.sin(math.pi/2*min(t/0.12,1))**2\n"
      "def envelope(ins,si,so,ns,tail,R,N):\n"
      "  t=np.arange(N)/R\n"
      "  a=np.array([attack(ins,si,x) for x in t[:int(0.2*R)]]+[1.0]*(N-int(0.2*R)))\n"
      "  x=np.maximum(np.arange(N)-ns,0)/max(tail,1)\n"
      "  rel=np.where(np.arange(N)<ns,1.0,np.maximum(np.cos(np.pi/2*x) if so else 1-x,0))\n"
      "  return t,a*rel\n"
      "def burst(midi,R,N):\n"
      "  out=np.zeros(N); st=(0x9E3779B9^midi)&0xFFFFFFFF\n"
      "  for i in range(N):\n"
      "    t=i/R\n"
      "    if t>=0.006: break\n"
      "    st^=(st<<13)&0xFFFFFFFF; st^=st>>17; st^=(st<<5)&0xFFFFFFFF\n"
      "    out[i]=(2*st/4294967295-1)*0.075*math.exp(-t/0.001)\n"
      "  return out\n"
      "def literal(midi,ns,si,so,ins,R):\n"
      "  f0,P,scale,tail=model(midi,si,so,ins,R); N=ns+tail; out=[]\n"
      "  ph=[0.0]*len(P); am=[p[1] for p in P]; fa=[math.exp(-p[2]/R) for p in P]\n"
      "  for n in range(N):\n"
      "    t=n/R; v=1.0\n"
      "    if ins==2: v=1+0.006*min(max((t-0.25)*4,0),1)*math.sin(2*math.pi*5.5*t)\n"
      "    s=0.0\n"
      "    for i,p in enumerate(P):\n"
      "      ph[i]=math.fmod(ph[i]+v*2*math.pi*f0*p[0]/R,2*math.pi); s+=math.sin(ph[i])*am[i]; am[i]*=fa[i]\n"
      "    out.append(s)\n"
      "  t,env=envelope(ins,si,so,ns,tail,R,N)\n"
      "  out=scale*np.array(out)*env\n"
      "  return out+burst(midi,R,N) if ins==1 else out\n"
      "def closed(midi,ns,si,so,ins,R):\n"
      "  f0,P,scale,tail=model(midi,si,so,ins,R); N=ns+tail; n=np.arange(N); s=np.zeros(N)\n"
      "  t=n/R\n"
      "  if ins==2:\n"
      "    v=1+0.006*np.clip((t-0.25)*4,0,1)*np.sin(2*np.pi*5.5*t)\n"
      "    th=np.cumsum(v*2*np.pi*f0/R)\n"
      "    for k,a,_ in P: s+=a*np.sin(k*th)\n"
      "  else:\n"
      "    for r,a,dc in P: s+=a*np.exp(-dc/R)**n*np.sin((n+1)*(2*np.pi*f0*r/R))\n"
      "  _,env=envelope(ins,si,so,ns,tail,R,N)\n"
      "  out=scale*s*env\n"
      "  return out+burst(midi,R,N) if ins==1 else out\n"
      "for line in open(d+'/cases.txt'):\n"
      "  name,midi,ns,si,so,ins,R=line.split(); midi,ns,si,so,ins,R=map(int,(midi,ns,si,so,ins,R))\n"
      "  ours=np.fromfile(d+'/'+name+'.f64',dtype='<f8')\n"
      "  want=(closed if name.startswith('long') else literal)(midi,ns,si,so,ins,R)\n"
      "  print(name,len(ours)==len(want),'%.3g'%(np.abs(ours-want).max() if len(ours)==len(want) else 1))\n";
  const auto out = test_support::run_tool({kPython, "-c", script, temp_path("").string()});
  std::istringstream lines(out.out);
  std::size_t seen = 0;
  // One line per case: the name, whether the lengths match, and the largest difference between
  // samples. When the lengths differ the script prints 1 as the difference, so both checks fail.
  for (std::string name, same, diff; lines >> name >> same >> diff; ++seen) {
    SCOPED_TRACE(name);
    EXPECT_EQ(same, "True") << "the length";
    EXPECT_LT(std::stod(diff), 1e-9);
  }
  // Without this count a script that stopped early would pass, since the loop checks just the
  // lines it finds.
  EXPECT_EQ(seen, std::size(cases)) << out.out << out.err;
}

TEST(ScoreSynth, SpectraHaveTheModelsPartialsStretchCutAndVibrato) {
  // numpy's FFT of the rendered notes: the piano's stiff-string partial ratios, the cut at 0.45 of
  // the rate, the violin's 5.5 Hz vibrato, the guitar's plucked amplitudes.
  ASSERT_TRUE(test_support::require_tool(kPython));
  const std::uint32_t r = 48000;
  const auto piano = sa::render_note(45, 2 * r, false, false, PlaybackInstrument::Piano, r);   // 110 Hz
  const auto high = sa::render_note(93, 2 * r, false, false, PlaybackInstrument::Violin, r);   // 1760 Hz
  // This note is longer because the script measures its vibrato between 0.6 s and 3.9 s. The
  // vibrato starts at 0.25 s and reaches full depth at 0.5 s, so the stretch measured is steady.
  const auto violin = sa::render_note(69, 4 * r, false, false, PlaybackInstrument::Violin, r);  // 440 Hz
  const auto guitar = sa::render_note(45, 2 * r, false, false, PlaybackInstrument::ClassicalGuitar, r);
  write_doubles(temp_path("piano.f64"), piano);
  write_doubles(temp_path("high.f64"), high);
  write_doubles(temp_path("violin.f64"), violin);
  write_doubles(temp_path("guitar.f64"), guitar);
  // The spectra skip the first 0.1 s, and with it the attacks, and take 65536 samples, about 1.4
  // s. Zero padding to 2^20 points puts the bins 0.046 Hz apart. A partial is sought within 4 % of
  // k times the fundamental, wide enough for the piano's tenth, which is stretched by about 1.5 %.
  // The vibrato is read from the times between rising zero crossings.
  const std::string script =
      "import sys,numpy as np\n"
      "d=sys.argv[1]; R=48000\n"
      "def load(n): return np.fromfile(d+'/'+n,dtype='<f8')\n"
      "def peaks(x,f0,ks,w=0.04):\n"
      "  x=x[4800:4800+65536]; S=np.abs(np.fft.rfft(x*np.hanning(len(x)),n=1<<20)); fr=np.fft.rfftfreq(1<<20,1/R)\n"
      "  out=[]\n"
      "  for k in ks:\n"
      "    m=(fr>f0*k*(1-w))&(fr<f0*k*(1+w)); i=np.argmax(np.where(m,S,0)); out.append((fr[i],S[i]))\n"
      "  return out,S,fr\n"
      "p,_,_=peaks(load('piano.f64'),110.0,[1,5,10])\n"
      "print(' '.join('%.4f'%(f/(110.0*k)) for (f,_),k in zip(p,[1,5,10])))\n"
      "_,S,fr=peaks(load('high.f64'),1760.0,[1])\n"
      "print('%.1f'%fr[np.argmax(np.where(fr>1760*1.5,S,0))], '%.6f'%(S[fr>21600].max()/S.max()))\n"
      "v=load('violin.f64')[int(0.6*R):int(3.9*R)]\n"
      "# instantaneous frequency of the fundamental from zero crossings, then its own spectrum\n"
      "z=np.where((v[:-1]<0)&(v[1:]>=0))[0]; zc=z+(-v[z])/(v[z+1]-v[z])\n"
      "inst=R/np.diff(zc); tt=zc[1:]/R; inst=inst-inst.mean()\n"
      "g=np.interp(np.arange(0,tt[-1],1/400.0),tt,inst); F=np.abs(np.fft.rfft(g*np.hanning(len(g)),n=1<<16))\n"
      "ff=np.fft.rfftfreq(1<<16,1/400.0); print('%.2f'%ff[1+np.argmax(F[1:])], '%.4f'%(inst.max()/440.0))\n"
      "g,_,_=peaks(load('guitar.f64'),110.0,[1,2,3])\n"
      "# the same Hann window over each partial's own decay: amplitude |sin(0.18 pi k)|/k^1.6, decay 0.9+0.45k\n"
      "t=np.arange(4800,4800+65536)/R; h=np.hanning(65536)\n"
      "want=[abs(np.sin(0.18*np.pi*k))/k**1.6*np.sum(h*np.exp(-(0.9+0.45*k)*t)) for k in (1,2,3)]\n"
      "print('%.4f %.4f'%((g[1][1]/g[0][1])/(want[1]/want[0]), (g[2][1]/g[0][1])/(want[2]/want[0])))\n";
  const auto out = test_support::run_tool({kPython, "-c", script, temp_path("").string()});
  // The order is fixed by the script's prints: three piano ratios, the high violin note's
  // strongest partial above the fundamental and its share above the cut, the vibrato's rate and
  // depth, and two guitar ratios.
  const auto v = numbers(out.out);
  ASSERT_EQ(v.size(), 9u) << out.out << out.err;
  // Partial k of the piano lies at k·sqrt(1 + 0.0003·k²) times the fundamental.
  EXPECT_NEAR(v[0], 1.0, 0.001);
  EXPECT_NEAR(v[1], std::sqrt(1 + 0.0003 * 25), 0.001);
  // The expected stretches are about 1.0037 for partial 5 and 1.0149 for partial 10, so a
  // tolerance of 0.001 tells both from an unstretched string.
  EXPECT_NEAR(v[2], std::sqrt(1 + 0.0003 * 100), 0.001);
  // 1760 Hz on the violin keeps partials 2…12 (up to 21120 Hz < 21600 Hz) and nothing above the cut.
  EXPECT_NEAR(v[3], 3520.0, 25.0);  // the vibrato widens it
  EXPECT_LT(v[4], 1e-4);
  // The vibrato: 5.5 Hz, 0.006 of the frequency.
  EXPECT_NEAR(v[5], 5.5, 0.1);
  // The script gives the largest deviation from the mean frequency as a share of 440 Hz; 0.006 of
  // it is 2.64 Hz.
  EXPECT_NEAR(v[6], 0.006, 0.001);
  // The guitar's plucked partials and their decays, as the model gives them.
  EXPECT_NEAR(v[7], 1.0, 0.02);
  // Both guitar figures are already measured over expected, with each partial's decay under the
  // analysis window counted in, so 1 means agreement.
  EXPECT_NEAR(v[8], 1.0, 0.02);
}

TEST(ScoreSynth, OnsetsAgreeWithFluidSynthRenderingTheSameNotes) {
  ASSERT_TRUE(test_support::require_tool(kPython));
  ASSERT_TRUE(test_support::require_tool("fluidsynth"));
  ASSERT_TRUE(test_support::require_tool("aubioonset"));
  ASSERT_TRUE(test_support::require_tool("sox"));
  const std::string font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  ASSERT_TRUE(std::filesystem::exists(font));
  // Eight piano notes at 120 bpm, a quarter apart (0.5 s) from 0.5 s on, a chord among them.
  std::vector<ScoreNote> notes;
  const std::uint8_t pitches[] = {60, 64, 67, 72, 65, 69, 62, 59};
  // The first note starts at 1/4, which is 0.5 s because a whole note lasts 2 s at 120 bpm. Each
  // note is written for 0.25 s and rings for 0.15 s more, leaving 0.1 s of silence before the next
  // onset.
  for (std::uint32_t i = 0; i < 8; ++i) notes.push_back(note(pitches[i], i + 1, 4, 1, 8));
  // Shares its onset, one whole note in, with the fourth pitch. Nine notes therefore make eight
  // onsets, the number expected from both recordings.
  notes.push_back(note(76, 4, 4, 1, 8));
  const std::uint32_t r = 44100;
  const auto ours = sa::render_from(notes, 120, PlaybackInstrument::Piano, r, 0);
  const auto ours_wav = temp_path("ours.wav"), mid = temp_path("same.mid"), theirs = temp_path("theirs.wav");
  write_wav(ours_wav, ours, r);
  std::string script =
      "import sys,mido\n"
      "f=mido.MidiFile(ticks_per_beat=480); t=mido.MidiTrack(); f.tracks.append(t)\n"
      "t.append(mido.MetaMessage('set_tempo',tempo=500000))\n"
      "ev=[]\n";
  for (const ScoreNote& n : notes) {
    // 480 ticks a quarter make 1920 a whole note. Multiplying before dividing keeps the integers
    // exact: an onset of 1/4 is tick 480 and a length of 1/8 is 240 ticks.
    const int on = static_cast<int>(1920 * n.onset_num / n.onset_den), len = static_cast<int>(1920 * n.dur_num / n.dur_den);
    script += "ev+=[(" + std::to_string(on) + ",1," + std::to_string(n.midi) + "),(" + std::to_string(on + len) +
              ",0," + std::to_string(n.midi) + ")]\n";
  }
  // Events are sorted by tick and then by kind, so a note-off comes before a note-on at the same
  // tick and cannot silence a note that has just begun. MIDI stores the time since the previous
  // event, hence the subtraction.
  script +=
      "ev.sort(key=lambda e:(e[0],e[1])); now=0\n"
      "for at,on,m in ev:\n"
      "  t.append(mido.Message('note_on' if on else 'note_off',note=m,velocity=100,time=at-now)); now=at\n"
      "f.save(sys.argv[1])\n";
  auto made = test_support::run_tool({kPython, "-c", script, mid.string()});
  ASSERT_TRUE(made.ok()) << made.err;
  auto fs = test_support::run_tool({"fluidsynth", "-ni", "-q", "-g", "0.5", "-r", "44100", "-F", theirs.string(),
                                    font, mid.string()});
  ASSERT_TRUE(fs.ok()) << fs.err;
  const auto onsets = [](const std::filesystem::path& p) {
    // Both recordings go through the same detector settings, so a bias of the detector largely
    // cancels in the comparison. A hop of 64 samples is about 1.5 ms, finer than the 5 ms allowed,
    // and the minimum gap of 0.2 s is below the 0.5 s between onsets.
    return numbers(test_support::run_tool(
                       {"aubioonset", "-i", p.string(), "-O", "hfc", "-H", "64", "-B", "512", "-t", "0.5", "-M", "0.2"})
                       .out);
  };
  const auto a = onsets(ours_wav), b = onsets(theirs);
  ASSERT_EQ(a.size(), 8u) << ::testing::PrintToString(a);
  ASSERT_EQ(b.size(), 8u) << ::testing::PrintToString(b);
  // The sound font's piano samples open with a few milliseconds of lead-in: a constant lag, taken
  // out as the median difference; every onset then agrees within 5 ms.
  std::vector<double> lag;
  // Onsets are paired by position, which holds because both lists were just asserted to have eight
  // entries.
  for (std::size_t i = 0; i < 8; ++i) lag.push_back(b[i] - a[i]);
  std::sort(lag.begin(), lag.end());
  const double lead_in = (lag[3] + lag[4]) / 2;
  // Limits how much may be put down to the lead-in. Otherwise a constant delay of any size would
  // be taken out by the median and go unnoticed.
  EXPECT_LT(std::abs(lead_in), 0.015);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(a[i] + lead_in, b[i], 0.005) << i;
    // Checks our own onsets against the written times, independent of the sound font.
    EXPECT_NEAR(a[i], 0.5 * static_cast<double>(i + 1), 0.005) << i;
  }
  // sox: the peak stays below 1, the length is the last end (4.25 s) plus the piano's tail.
  const auto stat = test_support::run_tool({"sox", ours_wav.string(), "-n", "stat"});
  // sox prints its statistics on the error stream, so that is what gets searched. A missing key
  // gives −1, which passes the upper bound on the amplitude but fails the lower bound and the
  // length check.
  const auto field = [&](const std::string& key) {
    const auto at = stat.err.find(key);
    return at == std::string::npos ? -1.0 : std::stod(stat.err.substr(stat.err.find(':', at) + 1));
  };
  EXPECT_LE(field("Maximum amplitude"), 1.0);
  EXPECT_GT(field("Maximum amplitude"), 0.1);
  EXPECT_NEAR(field("Length (seconds)"), 4.25 + 0.15, 1.0 / r);
}

// The limit counts distinct onsets, not notes, and ornament notes are not counted. The latest end
// within the last group kept becomes the cut: longer notes are shortened to it, and notes starting
// at or after it are dropped.
TEST(ScoreSynth, TheNotesLimitKeepsTheFirstNotesOrChords) {
  // A two-note chord (a half and a quarter), then a quarter, then a half.
  const std::vector<ScoreNote> passage = {note(60, 0, 1, 1, 2), note(64, 0, 1, 1, 4), note(62, 1, 2, 1, 4),
                                          note(65, 3, 4, 1, 2)};
  // In the third case the last note kept ends at 1/2 + 1/4 = 3/4, so the whole note shrinks to
  // 3/4. In the ornament case the counted note ends at 1/8 + 3/8 = 1/2, and the ornament that
  // starts exactly there is dropped. An onset of 0/7 groups with 0/1 because onsets are compared
  // by value.
  struct Case {
    const char* name;
    PlayNotesLimit limit;
    std::vector<ScoreNote> notes;
    std::vector<ScoreNote> expected;
  } cases[] = {
      {"one: the first chord, both its notes", PlayNotesLimit::One, passage,
       {note(60, 0, 1, 1, 2), note(64, 0, 1, 1, 4)}},
      {"two: the chord and the next note", PlayNotesLimit::Two, passage,
       {note(60, 0, 1, 1, 2), note(64, 0, 1, 1, 4), note(62, 1, 2, 1, 4)}},
      {"three: the chord's whole rings past the quarters and is cut at the last one's end", PlayNotesLimit::Three,
       {note(60, 0, 1, 1, 1), note(62, 1, 4, 1, 4), note(65, 1, 2, 1, 4)},
       {note(60, 0, 1, 3, 4), note(62, 1, 4, 1, 4), note(65, 1, 2, 1, 4)}},
      {"full keeps everything", PlayNotesLimit::Full, passage, passage},
      {"ornament notes before the note are kept, those after its cut dropped", PlayNotesLimit::One,
       {note(72, 0, 1, 1, 16, true), note(71, 1, 16, 1, 16, true), note(72, 1, 8, 3, 8), note(74, 1, 2, 1, 16, true)},
       {note(72, 0, 1, 1, 16, true), note(71, 1, 16, 1, 16, true), note(72, 1, 8, 3, 8)}},
      {"equal onsets in other terms join the group", PlayNotesLimit::One,
       {note(60, 0, 1, 1, 4), note(64, 0, 7, 2, 4), note(67, 1, 2, 1, 4)}, {note(60, 0, 1, 1, 4), note(64, 0, 7, 2, 4)}},
      {"nothing stays nothing", PlayNotesLimit::One, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sa::apply(c.limit, c.notes), c.expected);
  }
}

TEST(ScoreSynth, NoteJsonKeysOrderDefaultsAndErrorsMatchPython) {
  ScoreNote n = note(64, 1, 4, 3, 8);
  // The slur keys are left out while they are false, whereas ornament is written even then. Below,
  // with both slurs set, they follow at the end.
  EXPECT_EQ(base::json::write(n), R"({"midi":64,"onset_num":1,"onset_den":4,"dur_num":3,"dur_den":8,"ornament":false})");
  n.slur_in = n.slur_out = true;
  const std::string text = base::json::write(n);
  // Python's json keeps the key order and reads the same values.
  ASSERT_TRUE(test_support::require_tool(kPython));
  const auto py = test_support::run_tool(
      {kPython, "-c", "import json,sys; d=json.loads(sys.argv[1]); print(list(d), d['slur_out'])", text});
  EXPECT_EQ(py.out,
            "['midi', 'onset_num', 'onset_den', 'dur_num', 'dur_den', 'ornament', 'slur_in', 'slur_out'] True\n");
  EXPECT_EQ(base::json::read<ScoreNote>(text).value(), n);
  struct Case {
    const char* text;
    // No value means that reading must fail. An empty error_part is found in any message, so those
    // rows check the failure without its wording.
    std::optional<ScoreNote> value;
    const char* error_part;
  } cases[] = {
      {R"({"midi":64,"onset_num":1,"onset_den":4,"dur_num":3,"dur_den":8,"extra":1})", note(64, 1, 4, 3, 8), ""},
      {R"([64,1,4,3,8])", note(64, 1, 4, 3, 8), ""},
      {R"([64,1,4,3,8,true])", note(64, 1, 4, 3, 8, true), ""},
      {R"({"midi":64,"onset_num":1,"onset_den":4,"dur_num":3})", std::nullopt, "dur_den"},
      {R"({"onset_num":1,"onset_den":4,"dur_num":3,"dur_den":8})", std::nullopt, "midi"},
      {R"([64,1,4,3])", std::nullopt, ""},
      {R"("C4")", std::nullopt, "struct ScoreNote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = base::json::read<ScoreNote>(c.text);
    // This has to be an ASSERT: the branches below read the value or the error, and just one of
    // them exists.
    ASSERT_EQ(r.has_value(), c.value.has_value()) << (r ? "" : r.error());
    if (c.value)
      EXPECT_EQ(*r, *c.value);
    else
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
  }
  EXPECT_EQ(base::json::write(PlaybackInstrument::Violin), R"("Violin")");
  EXPECT_FALSE(base::json::read<PlaybackInstrument>(R"("Lute")"));
  // An alternative that carries a value is written as an object keyed by its name, and one without
  // a value as a bare string.
  EXPECT_EQ(base::json::write(sa::InstrumentChoice{sa::choice::Fixed{PlaybackInstrument::Violin}}),
            R"({"Fixed":"Violin"})");
  EXPECT_EQ(base::json::write(sa::InstrumentChoice{sa::choice::Auto{}}), R"("Auto")");
}

}  // namespace
