/*
 * Routes the pen's host calls to callables and pointers that a test fills in, with a neutral
 * answer where one is unset. The dial operations go the other way: they pass the test's session
 * and this same object to the module's functions, so host calls made from there come back to the
 * callables here. Nothing is recorded by the fake itself; a test observes calls through its own
 * callables or through the tool and selection it points at.
 */
#pragma once
// A magic pen host for tests: each call a test sets is made, every other does nothing (the pen's
// tool and selection are the test's own when it points them at its fields). The dial's operations
// run the module's functions over the test's session when it points `session` at one.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/tools/magic_pen.hpp"

namespace client::tools::magic_pen {

// The three raw pointers are borrowed, so the session, tool and selection must outlive the host.
// They are read at each call, which lets a test change the tool between calls and have it noticed.
struct FakePenHost final : PenCalls {
  MagicPenSession* session = nullptr;
  std::optional<std::array<float, 2>> barre_point;
  ToolType* tool = nullptr;
  std::optional<tools::SelectedItem>* selection = nullptr;
  using At = std::function<void(std::uint16_t, std::array<float, 2>)>;
  std::function<bool()> drop_live;
  At text, comment, fretboard_editor, notation_palette, audio_pin;
  // Unset: recording is unavailable.
  std::function<std::optional<std::string>()> start;
  std::function<bool()> is_recording;
  std::function<void(const std::string&)> notice;
  std::function<void()> clear_points, repaint, marked;
  std::function<std::string(ToolType, std::uint8_t, std::uint16_t, std::array<float, 2>)> stamp;
  std::function<void(std::uint16_t, std::array<float, 2>, std::array<float, 2>)> barre_dial;

  ToolType current_tool() const override { return tool ? *tool : ToolType::MagicPen; }
  // A const method can write here because constness covers the pointer, not the tool it points to;
  // clearing the selection works the same way.
  void set_tool(ToolType t) const override {
    if (tool) *tool = t;
  }
  bool has_selection() const override { return selection && selection->has_value(); }
  void clear_selection() const override {
    if (selection) selection->reset();
  }
  bool drop_live_stroke() const override { return drop_live ? drop_live() : false; }
  void open_text(std::uint16_t p, std::array<float, 2> at) const override { call(text, p, at); }
  void open_comment(std::uint16_t p, std::array<float, 2> at) const override { call(comment, p, at); }
  void open_fretboard_editor(std::uint16_t p, std::array<float, 2> at) const override { call(fretboard_editor, p, at); }
  void open_notation_palette(std::uint16_t p, std::array<float, 2> at) const override { call(notation_palette, p, at); }
  std::optional<std::string> start_recording() const override {
    return start ? start() : std::optional<std::string>("Recording is not available.");
  }
  bool recording() const override { return is_recording ? is_recording() : false; }
  void pend_audio_pin(std::uint16_t p, std::array<float, 2> at) const override { call(audio_pin, p, at); }
  void toast(const std::string& t) const override {
    if (notice) notice(t);
  }
  void clear_drag_points() const override {
    if (clear_points) clear_points();
  }
  std::string place_stamp(ToolType kind, std::uint8_t finger, std::uint16_t p,
                          std::array<float, 2> at) const override {
    return stamp ? stamp(kind, finger, p, at) : std::string();
  }
  void pend_barre_dial(std::uint16_t p, std::array<float, 2> at, std::array<float, 2> release) const override {
    if (barre_dial) barre_dial(p, at, release);
  }
  void request_repaint() const override {
    if (repaint) repaint();
  }
  void mark_changed() const override {
    if (marked) marked();
  }
  std::optional<std::array<float, 2>> barre_press_point() const override { return barre_point; }

  bool open_magic_pen_dial(std::uint16_t p, float x, float y) const override {
    // Without a session the result is false and the module is not entered. The namespace qualifier
    // is required: the bare name would find this member, not the module's function.
    return session && magic_pen::open_magic_pen_dial(*session, self(), p, x, y);
  }
  void pick_magic_pen_tool(ToolType t) const override {
    if (session) magic_pen::pick_magic_pen_tool(*session, self(), t);
  }
  bool place_magic_pen_stamp(std::size_t slot) const override {
    return session && magic_pen::place_magic_pen_stamp(*session, self(), slot);
  }
  bool finish_magic_pen(ToolType t, std::optional<tools::SelectedItem> target) const override {
    return session && magic_pen::finish_magic_pen(*session, self(), t, std::move(target));
  }
  void magic_pen_frame() const override {}

 private:
  // The module takes a mutable host while these overrides are const. Casting is valid as long as
  // the host object was not itself declared const, since modifying such an object would be
  // undefined behaviour.
  PenHost& self() const { return const_cast<FakePenHost&>(*this); }
  static void call(const At& f, std::uint16_t p, std::array<float, 2> at) {
    // Calling an empty std::function throws std::bad_function_call, so an unset handler has to be
    // skipped.
    if (f) f(p, at);
  }
};

}  // namespace client::tools::magic_pen
