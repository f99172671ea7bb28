#pragma once
// What the library hub's tests share: a library of two scores, the hub drawn over it with the
// actions it handed back, and the rectangles it drew; defined in library_hub_support.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imgui.h"

#include "client/src/library_window/library_window_view.hpp"

namespace client::app::hub_testing {

// The centre of a rectangle, as the toolkit takes a point.
ImVec2 centre(const theme::Rect& r);
// The rectangle of the row of this key; an empty one when there is none.
theme::Rect rect_of(const std::vector<std::pair<std::string, theme::Rect>>& rows, const std::string& key);
// Two scores, "a" (Autumn Leaves by Kosma) and the sample "b" (Gymnopedie by Satie), rated 3 and
// filed in the virtual folder Jazz.
shared::library::UserLibraryManifest library();

// The hub over `manifest`, drawn by body() inside a window, and every action it handed back.
struct Hub {
  shared::library::UserLibraryManifest manifest = library();
  library::LibraryUiState ui;
  library_window::LibraryWindowLayout layout;
  api::RoomLibrary rooms;
  bool signed_in = true;
  std::vector<document_actions::LibraryAction> got;
  library::ThumbnailCache* thumbnails = nullptr;
  std::function<void()> recent_rooms;
  // Made and destroyed in library_hub_actions_support.cpp, with the states they hold.
  Hub();
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;
  std::function<void()> body();
  // Whether the last frame drew this sentence.
  bool says(std::string_view s) const;
};

}  // namespace client::app::hub_testing

// The comparison of two actions that the tests' EXPECT_EQ makes, with its failure message printing
// both (library_hub_actions_support.cpp).
extern template ::testing::AssertionResult
testing::internal::CmpHelperEQ<client::document_actions::LibraryAction, client::document_actions::LibraryAction>(
    const char*, const char*, const client::document_actions::LibraryAction&,
    const client::document_actions::LibraryAction&);
