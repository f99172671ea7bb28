#include <gtest/gtest.h>

#include "client/src/theme/text_edit_model.hpp"

namespace client::theme {
namespace {

TEST(TextEditModel, TypingReplacesSelectionAndCaretMovesByCluster) {
  std::string text = "a🇩🇪e\u0301";
  EditorState st;
  Editor ed(text, st);
  EXPECT_EQ(ed.cursor(), (CursorRange{5, 5}));  // no stored state: caret at the end
  ed.move_left(false);
  EXPECT_EQ(ed.cursor().primary, 3u);  // over e + accent at once
  ed.move_left(false);
  EXPECT_EQ(ed.cursor().primary, 1u);  // over the whole flag
  ed.move_right(true);
  EXPECT_EQ(ed.cursor(), (CursorRange{3, 1}));
  EXPECT_EQ(ed.selected_text(), "🇩🇪");
  ed.insert("שׁ");
  EXPECT_EQ(text, "aשׁe\u0301");
  EXPECT_EQ(ed.cursor(), (CursorRange{3, 3}));
  ed.move_right(false);
  ed.move_right(false);
  EXPECT_EQ(ed.cursor().primary, 5u);  // stops at the end
}

TEST(TextEditModel, DeletionByClusterAndWord) {
  std::string text = "hello wide 👨\u200D👩\u200D👧";
  EditorState st;
  Editor ed(text, st);
  ed.backspace();
  EXPECT_EQ(text, "hello wide ");
  ed.delete_word_back();
  EXPECT_EQ(text, "hello ");
  ed.move_to(0, false);
  ed.delete_forward();
  EXPECT_EQ(text, "ello ");
  ed.delete_word_forward();
  EXPECT_EQ(text, " ");
  ed.select_all();
  ed.backspace();
  EXPECT_EQ(text, "");
  ed.backspace();  // nothing left: no change, no crash
  EXPECT_EQ(ed.cursor(), (CursorRange{0, 0}));
}

TEST(TextEditModel, UndoGroupsTypingAndRedoRestores) {
  std::string text;
  EditorState st;
  {
    Editor ed(text, st, 0.0);
    ed.insert("a");
  }
  {
    Editor ed(text, st, 0.2);
    ed.insert("b");  // joins the first step
  }
  {
    Editor ed(text, st, 5.0);
    ed.insert("c");  // a pause starts a new step
  }
  EXPECT_EQ(text, "abc");
  Editor ed(text, st, 6.0);
  EXPECT_TRUE(ed.undo());
  EXPECT_EQ(text, "ab");
  EXPECT_TRUE(ed.undo());
  EXPECT_EQ(text, "");
  EXPECT_FALSE(ed.undo());
  EXPECT_TRUE(ed.redo());
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(ed.cursor(), (CursorRange{2, 2}));
  ed.insert("x");  // a new edit drops the redo history
  EXPECT_FALSE(ed.redo());
}

TEST(TextEditModel, StaleCursorIsClampedToTheText) {
  std::string text = "abc";
  EditorState st;
  st.cursor = CursorRange{10, 7};
  Editor ed(text, st);
  EXPECT_EQ(ed.cursor(), (CursorRange{3, 3}));
  ed.insert("d");
  EXPECT_EQ(text, "abcd");
}

}  // namespace
}  // namespace client::theme
