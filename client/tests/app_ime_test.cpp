#include <gtest/gtest.h>

#include "client/src/frame/ime.hpp"

namespace client::frame::ime {
namespace {

namespace sh = platform::shell;

sh::Event press(sh::Key k, sh::Modifiers m = {}) { return sh::KeyEvent{k, true, false, m}; }
sh::Event release(sh::Key k) { return sh::KeyEvent{k, false, false, {}}; }
sh::Event text(std::string t) { return sh::TextEvent{std::move(t)}; }

TEST(ImeFilter, ComposingBatchLosesPlainKeysAndDuplicateText) {
  sh::Modifiers cmd;
  cmd.command = true;
  cmd.ctrl = true;
  sh::Modifiers shift;
  shift.shift = true;
  sh::Modifiers alt;
  alt.alt = true;
  std::vector<sh::Event> batch = {
      sh::ImeStarted{},       press(sh::Key::N),   sh::ImePreedit{"n"},    press(sh::Key::I, shift),
      press(sh::Key::H, alt), release(sh::Key::N), press(sh::Key::C, cmd), sh::ImeCommitted{"日本"},
      text("日本"),           text("日本語")};
  FilterState s = filter_events(batch, false, false, true);
  EXPECT_EQ(s, (FilterState{false, true}));
  ASSERT_EQ(batch.size(), 6u);
  EXPECT_TRUE(std::holds_alternative<sh::ImeStarted>(batch[0]));
  EXPECT_TRUE(std::holds_alternative<sh::ImePreedit>(batch[1]));
  EXPECT_FALSE(std::get<sh::KeyEvent>(batch[2]).pressed);       // releases stay
  EXPECT_EQ(std::get<sh::KeyEvent>(batch[3]).key, sh::Key::C);  // shortcuts stay
  EXPECT_TRUE(std::holds_alternative<sh::ImeCommitted>(batch[4]));
  EXPECT_EQ(std::get<sh::TextEvent>(batch[5]).text, "日本語");  // differs from the commit
}

TEST(ImeFilter, ConfirmingEnterOfTheNextBatchIsDropped) {
  std::vector<sh::Event> next = {press(sh::Key::Enter), press(sh::Key::Escape), press(sh::Key::A)};
  FilterState s = filter_events(next, false, true, true);
  EXPECT_EQ(s, (FilterState{false, false}));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(std::get<sh::KeyEvent>(next[0]).key, sh::Key::A);
  std::vector<sh::Event> later = {press(sh::Key::Enter)};
  filter_events(later, s.composing, s.committed, true);
  EXPECT_EQ(later.size(), 1u);
}

TEST(ImeFilter, StateAcrossBatches) {
  std::vector<sh::Event> start = {sh::ImeStarted{}, sh::ImePreedit{"k"}};
  EXPECT_EQ(filter_events(start, false, false, true), (FilterState{true, false}));
  std::vector<sh::Event> empty_update = {sh::ImePreedit{""}};
  EXPECT_EQ(filter_events(empty_update, true, false, true), (FilterState{false, false}));
  std::vector<sh::Event> nothing;
  EXPECT_EQ(filter_events(nothing, true, false, false), (FilterState{false, false}));  // focus lost
  EXPECT_EQ(filter_events(nothing, true, false, true), (FilterState{true, false}));
}

TEST(ImeFilter, PlainBatchIsUnchanged) {
  std::vector<sh::Event> batch = {press(sh::Key::Enter), text("a"), press(sh::Key::B), sh::PointerGone{}};
  const std::size_t n = batch.size();
  EXPECT_EQ(filter_events(batch, false, false, false), (FilterState{false, false}));
  ASSERT_EQ(batch.size(), n);
  // Not only as many events: the same ones, in the same order.
  EXPECT_EQ(std::get<sh::KeyEvent>(batch[0]).key, sh::Key::Enter);
  EXPECT_EQ(std::get<sh::TextEvent>(batch[1]).text, "a");
  EXPECT_EQ(std::get<sh::KeyEvent>(batch[2]).key, sh::Key::B);
  EXPECT_TRUE(std::holds_alternative<sh::PointerGone>(batch[3]));
}

}  // namespace
}  // namespace client::frame::ime
