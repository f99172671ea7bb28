// The dashboard's roster card in the headless harness, and its chip texts and colours.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/src/rooms/roster_card.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::rooms::roster_ui {
namespace {

// Draws the roster card frame by frame in the headless harness and clicks at the rectangles the
// card reported through its layout. State, action slot and layout outlive the frames, so a frame
// has to be drawn before a rectangle is read or a result checked. The text checks call the helpers
// directly.
ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

RosterStudent student(std::int64_t id, std::string name, std::string note = "") {
  RosterStudent s;
  s.id = id;
  s.student_name = std::move(name);
  s.note = std::move(note);
  return s;
}

TEST(RosterCard, ChipTexts) {
  // Eleven characters fit whole; a twelfth cuts the name to ten plus an ellipsis, again eleven.
  EXPECT_EQ(chip_name("Abcdefghijk"), "Abcdefghijk");
  EXPECT_EQ(chip_name("Abcdefghijkl"), "Abcdefghij…");
  // Characters count, not bytes: the accented letters take two bytes each but count once.
  EXPECT_EQ(chip_name("Zoë-Łucja-Li"), "Zoë-Łucja-…");
  EXPECT_EQ(monogram_colour_index(""), 1u);
  EXPECT_EQ(monogram_colour_index("Leo"), monogram_colour_index("Leo"));
  EXPECT_EQ(chip_tooltip(student(1, "Leo", "  ")), "Leo");
  EXPECT_EQ(chip_tooltip(student(1, "Leo", "Piano")), "Leo (Piano)");
}

TEST(RosterCard, ButtonsChipsAndTheMoreLabel) {
  theme::testing::Harness h;
  RosterState st;
  std::optional<RosterAction> slot;
  CardLayout layout;
  auto body = [&] { roster_card_stretched(st, slot, 8, &layout); };
  h.frame(body);
  EXPECT_FALSE(layout.view_roster_shown);  // still loading
  h.frame(body);
  h.click(centre(layout.add_student), body);
  EXPECT_TRUE(st.open);
  EXPECT_TRUE(st.form.open);

  struct Case {
    int students;
    int chips;
    std::optional<std::string> more;
  } cases[] = {{11, 11, std::nullopt}, {12, 11, "+1"}, {30, 11, "+19"}, {3, 3, std::nullopt}};
  for (const auto& c : cases) {
    std::vector<RosterStudent> list;
    for (int i = 0; i < c.students; ++i) list.push_back(student(i + 1, fmt::format("S{}", i)));
    // A fresh state also drops the open flag set by the add click, so the last check depends on
    // the chip click.
    st = RosterState{};
    st.students = list;
    layout = CardLayout{};
    h.frame(body);
    EXPECT_EQ(layout.chips, c.chips) << c.students;
    EXPECT_EQ(layout.more, c.more) << c.students;
    EXPECT_TRUE(layout.view_roster_shown);
  }
  h.frame(body);
  h.click(centre(layout.first_chip), body);
  ASSERT_TRUE(slot);
  EXPECT_EQ(std::get<OpenFolder>(*slot).id, 1);
  EXPECT_TRUE(st.open);
}

}  // namespace
}  // namespace client::rooms::roster_ui
