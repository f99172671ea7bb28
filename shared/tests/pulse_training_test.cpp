// Pulse training's status per bar and its JSON text, read back with Python's json module.
#include <gtest/gtest.h>

#include "base/src/json_codec.hpp"
#include "shared/src/metronome/metronome_config.hpp"
#include "shared/src/metronome_pulse/pulse_rules.hpp"
#include "tests/support/run_tool.hpp"

// Checks which bars stay silent, how the pulse settings are written and read as JSON, and how they
// behave inside the whole metronome config. The codec line gives this test the reading and writing
// of that config, which the last test uses. Pulse text goes through its own pair of functions, and
// their reader returns usable settings for any of the broken texts tried here. Python serves as a
// second, independent reader, so an error made alike in writing and reading would still show.
TESSALINE_JSON_CODEC(shared::metronome::MetronomeConfig)

namespace mp = shared::metronome_pulse;

TEST(PulseStatus, OffClickingAndSilentBars) {
  mp::PulseStrengtheningConfig p;
  p.mute_glow_in_silence = true;
  // Off means that neither a gap nor an anchor is set. The glow switch alone does not turn the
  // training on.
  for (std::uint32_t bar : {0u, 1u, 17u}) EXPECT_EQ(mp::pulse_status(bar, p), mp::PulseStatus::Off);
  p.gap_pattern = mp::gap::Periodic{2, 2};
  // The period is 2 + 2 = 4 bars and starts with the sounding ones: bars 0 and 1 click, 2 and 3
  // are silent, and bar 4 starts over.
  const mp::PulseStatus expected[] = {mp::PulseStatus::Clicking, mp::PulseStatus::Clicking, mp::PulseStatus::Silent,
                                      mp::PulseStatus::Silent, mp::PulseStatus::Clicking};
  for (std::uint32_t bar = 0; bar < 5; ++bar) EXPECT_EQ(mp::pulse_status(bar, p), expected[bar]) << bar;
  p.gap_pattern = mp::gap::None{};
  p.sparse_anchor = mp::anchor::DownbeatOnly{};
  EXPECT_EQ(mp::pulse_status(3, p), mp::PulseStatus::Clicking);  // anchors alone never silence a bar
  p.gap_pattern = mp::gap::RandomDrop{25};
  std::vector<std::uint32_t> silent;
  for (std::uint32_t bar = 0; bar < 32; ++bar)
    if (mp::pulse_status(bar, p) == mp::PulseStatus::Silent) silent.push_back(bar);
  // The drop is random in look but fixed by the bar number, so a bar has the same status whenever
  // it is asked for. Eight of the 32 bars are silent, exactly the 25 percent. A change to the way
  // bars are drawn changes this list, and with it what users hear with the same settings.
  EXPECT_EQ(silent, (std::vector<std::uint32_t>{1, 5, 10, 12, 17, 21, 26, 28}));
}

TEST(PulseJson, WritesTheTaggedFormAndReadsLeniently) {
  mp::PulseStrengtheningConfig p;
  p.gap_pattern = mp::gap::Periodic{2, 2};
  // A choice without values is written as a plain string, and one with values as an object with
  // the choice's name as its single key. The texts are compared as a whole, so key order and the
  // missing spaces count too.
  EXPECT_EQ(
      mp::pulse_to_json(p),
      R"({"gap_pattern":{"Periodic":{"on_bars":2,"silent_bars":2}},"sparse_anchor":"AllBeats","mute_glow_in_silence":false})");
  p.gap_pattern = mp::gap::RandomDrop{25};
  p.sparse_anchor = mp::anchor::DownbeatEveryNBars{2};
  EXPECT_EQ(
      mp::pulse_to_json(p),
      R"({"gap_pattern":{"RandomDrop":{"probability_percent":25}},"sparse_anchor":{"DownbeatEveryNBars":2},"mute_glow_in_silence":false})");

  struct Case {
    const char* text;
    mp::PulseStrengtheningConfig want;
  };
  const mp::PulseStrengtheningConfig def;
  auto with = [](mp::GapPattern g, mp::SparseAnchorMode a, bool m) { return mp::PulseStrengtheningConfig{g, a, m}; };
  // Text that cannot be read gives the full default, not the parts that could be read; this covers
  // unknown names, wrong case, a missing inner field and a repeated key. Numbers have two limits:
  // 256 is refused, while 12 silent bars is read and lowered to 8. Missing outer fields keep their
  // defaults and unknown keys are skipped. An array is read by position and may be short, but a
  // fourth entry makes it unreadable: otherwise the last case would keep its true.
  const Case cases[] = {
      {"", def},
      {"null", def},
      {"not json", def},
      {R"({"gap_pattern":"Random"})", def},
      {R"({"gap_pattern":"none"})", def},
      {R"({"gap_pattern":{"Periodic":{"on_bars":2}}})", def},
      {R"({"gap_pattern":{"Periodic":{"on_bars":256,"silent_bars":1}}})", def},
      {R"({"mute_glow_in_silence":true,"mute_glow_in_silence":false})", def},
      {R"({"mute_glow_in_silence":true})", with(mp::gap::None{}, mp::anchor::AllBeats{}, true)},
      {R"({"gap_pattern":{"Periodic":{"on_bars":0,"silent_bars":12}}})",
       with(mp::gap::Periodic{1, 8}, mp::anchor::AllBeats{}, false)},
      {R"({"gap_pattern":{"RandomDrop":{"probability_percent":100}}})",
       with(mp::gap::RandomDrop{90}, mp::anchor::AllBeats{}, false)},
      {R"({"sparse_anchor":{"DownbeatEveryNBars":0}})",
       with(mp::gap::None{}, mp::anchor::DownbeatEveryNBars{1}, false)},
      {R"({"extra":[1,2],"sparse_anchor":"OffbeatsOnly"})", with(mp::gap::None{}, mp::anchor::OffbeatsOnly{}, false)},
      {R"([{"Periodic":[3,1]},"BackbeatsOnly"])", with(mp::gap::Periodic{3, 1}, mp::anchor::BackbeatsOnly{}, false)},
      {R"(["None","AllBeats",true,1])", def},
  };
  for (const Case& c : cases) EXPECT_EQ(mp::pulse_from_json(c.text), c.want) << c.text;
}

TEST(PulseJson, EveryClampedSettingRoundTripsAndPythonReadsTheSameValues) {
  // The values sit at the ends of their ranges, 0 silent bars and 90 percent among them. Reading
  // limits what it gets, so a value outside would not come back equal.
  std::vector<mp::GapPattern> gaps{mp::gap::None{}, mp::gap::Periodic{1, 0}, mp::gap::Periodic{8, 8},
                                   mp::gap::RandomDrop{0}, mp::gap::RandomDrop{90}};
  std::vector<mp::SparseAnchorMode> anchors{mp::anchor::AllBeats{}, mp::anchor::DownbeatOnly{},
                                            mp::anchor::DownbeatEveryNBars{8}, mp::anchor::BackbeatsOnly{},
                                            mp::anchor::OffbeatsOnly{}};
  std::string lines;
  // Five gaps, five anchors and both switch values make 50 texts, one per line. Python gets them
  // in one run instead of being started 50 times.
  for (const auto& g : gaps)
    for (const auto& a : anchors)
      for (bool m : {false, true}) {
        const mp::PulseStrengtheningConfig c{g, a, m};
        const std::string text = mp::pulse_to_json(c);
        EXPECT_EQ(mp::pulse_from_json(text), c) << text;
        lines += text + "\n";
      }
  // Python parses each line and writes it back compact with the same key order.
  ASSERT_TRUE(test_support::require_tool("python3"));
  test_support::ToolOptions o;
  o.input = lines;
  auto r = test_support::run_tool(
      {"python3", "-c",
       "import sys,json\nfor l in sys.stdin:\n  print(json.dumps(json.loads(l),separators=(',',':')))"},
      o);
  ASSERT_TRUE(r.ok()) << r.err;
  // Python keeps the key order while parsing and prints without spaces, so the output must match
  // byte for byte. Its print ends each line with the newline that was added above.
  EXPECT_EQ(r.out, lines);
}

TEST(MetronomeConfigJson, PythonReadsTheSettingsAndAnUnreadablePulseFallsBack) {
  shared::metronome::MetronomeConfig c;
  c.bpm = 132;
  c.ramp.enabled = true;
  c.ramp.every = shared::metronome::ramp_every::Seconds{30};
  c.glow_color = std::array<std::uint8_t, 3>{1, 2, 3};
  c.pulse.gap_pattern = mp::gap::Periodic{3, 1};
  // The values differ from one another so that a mixed-up field shows. The config must first come
  // back equal here before Python looks at the same text.
  const std::string text = base::json::write(c);
  auto back = base::json::read<shared::metronome::MetronomeConfig>(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, c);
  test_support::ToolOptions o;
  o.input = text;
  auto r = test_support::run_tool(
      {"python3", "-c",
       "import sys,json\nd=json.load(sys.stdin)\nprint(d['bpm'],d['ramp']['every'],d['glow_color'],"
       "d['pulse']['gap_pattern'],list(d.keys())[:3])"},
      o);
  ASSERT_TRUE(r.ok()) << r.err;
  // Python prints its own form of the values, hence the single quotes. The last part lists the
  // first three keys and so fixes the order in which the config is written.
  EXPECT_EQ(r.out,
            "132 {'Seconds': 30} [1, 2, 3] {'Periodic': {'on_bars': 3, 'silent_bars': 1}} ['bpm', 'beats', 'sound']\n");

  // An unreadable pulse resets just itself: the read succeeds, 90 is kept, and the pulse has its
  // defaults. One unknown name does not cost the user the other settings.
  auto lenient = base::json::read<shared::metronome::MetronomeConfig>(R"({"bpm":90,"pulse":{"gap_pattern":"Nope"}})");
  ASSERT_TRUE(lenient) << lenient.error();
  EXPECT_EQ(lenient->bpm, 90);
  EXPECT_EQ(lenient->pulse, mp::PulseStrengtheningConfig{});
}
