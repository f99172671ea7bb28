/*
 * Stands in for the application behind the metronome driver, so a test can play the user, the room
 * and the window without any of them. A test sets the plain members first, the driver reads them
 * through the MetronomeHost overrides, and whatever the driver asks for is counted or appended for
 * the test to check afterwards. Calls that no member records do nothing.
 */
#pragma once
// A scripted application for the metronome: settings, room and sent messages kept in plain
// members the tests set and read.
#include <string>
#include <utility>
#include <vector>

#include "client/src/audio/metronome_driver.hpp"

namespace audio_test {

namespace rm = shared::room_messages;

struct ScriptedApp final : client::audio::MetronomeHost {
  shared::metronome::MetronomeConfig config;
  int saves = 0;
  std::string me = "ana";
  std::optional<std::string> room;
  bool host = false;
  std::optional<std::string> host_user;
  bool connected = true;
  std::vector<std::string> sent;  // message kinds in order
  std::vector<rm::MetronomeState> states;
  std::vector<rm::MetronomeMute> mutes;
  int ruler_stops = 0;
  std::vector<std::string> toasts;

  // Returned by reference, so a change made through it shows in `config` at once, whether or not
  // save_settings follows.
  shared::metronome::MetronomeConfig& settings() override { return config; }
  void save_settings() override { ++saves; }
  std::string username() override { return me; }
  std::optional<std::string> room_code() override { return room; }
  bool is_room_host() override { return host; }
  std::optional<std::string> room_host_user() override { return host_user; }
  bool room_connected() override { return connected; }
  // A pulse leaves only its kind in `sent`; state and mute messages are also kept whole.
  void send(const rm::MetronomePulse&) override { sent.push_back("pulse"); }
  void send(const rm::MetronomeState& m) override {
    sent.push_back("state");
    states.push_back(m);
  }
  void send(const rm::MetronomeMute& m) override {
    sent.push_back("mute");
    mutes.push_back(m);
  }
  void stop_ruler_click_track() override { ++ruler_stops; }
  void toast(const std::string& t) override { toasts.push_back(t); }
  // Hands each queued nod over once: the exchange leaves `nods` empty, so a second call returns
  // nothing until the test adds more.
  std::vector<shared::metronome::HeadGesture> take_head_steps() override { return std::exchange(nods, {}); }
  void set_head_params(const shared::metronome::HeadParams&) override {}
  void set_head_tempo(bool on) override { head_on = on; }
  bool prefs_metronome_page_open() override { return false; }
  void request_frame_within_ms(std::uint32_t) override {}
  std::vector<shared::metronome::HeadGesture> nods;
  bool head_on = false;
};

}  // namespace audio_test
