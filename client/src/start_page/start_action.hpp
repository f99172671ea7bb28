#pragma once
// What the start page asks for, for the files that hold or carry out its answer without the
// page's views and layouts (start_page.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "client/src/theme/app_theme.hpp"

namespace client::start_page {

namespace act {
struct SetTheme {
  theme::AppTheme theme;
};
struct OpenFile {};
struct SignIn {};
struct SignOut {};
struct OpenRoom {
  std::string code;
};
struct ArchiveRoom {
  std::string code;
};
struct DeleteRoom {
  std::string code;
};
struct ForgetRoom {
  std::string code;
};  // someone else's room: removed from this device only
struct UnarchiveRoom {
  std::string code;
};
struct OpenRecent {
  std::string path;
};
struct NewBlank {};
struct CreateRoom {};
struct AnswerInvitation {
  std::int64_t id = 0;
  bool accept = false;
};
struct OpenAccountSettings {};
struct ShowActivity {
  std::optional<std::string> person;
};
}  // namespace act

using StartAction =
    std::variant<act::SetTheme, act::OpenFile, act::SignIn, act::SignOut, act::OpenRoom, act::ArchiveRoom,
                 act::DeleteRoom, act::ForgetRoom, act::UnarchiveRoom, act::OpenRecent, act::NewBlank, act::CreateRoom,
                 act::AnswerInvitation, act::OpenAccountSettings, act::ShowActivity>;

}  // namespace client::start_page
