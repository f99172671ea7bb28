/*
 * Carries one request as a value: a variant whose alternative says what is asked and whose fields
 * hold the argument, if there is one. Every alternative defines equality because the variant's own
 * comparison needs it; two actions are equal when they hold the same alternative with equal
 * fields. A new request needs both a struct and an entry in the variant.
 */
#pragma once
// What the start page asks for, as the command queue carries it: a value the files that hold or
// carry out the page's answer take without the page's views and layouts.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "client/src/theme/app_theme.hpp"

namespace client::model {

namespace act {
struct SetTheme {
  theme::AppTheme theme;
  friend bool operator==(const SetTheme&, const SetTheme&) = default;
};
// With no fields, two of these are always equal.
struct OpenFile {
  friend bool operator==(const OpenFile&, const OpenFile&) = default;
};
struct SignIn {
  friend bool operator==(const SignIn&, const SignIn&) = default;
};
struct SignOut {
  friend bool operator==(const SignOut&, const SignOut&) = default;
};
struct OpenRoom {
  std::string code;
  friend bool operator==(const OpenRoom&, const OpenRoom&) = default;
};
// Has the same single field as the other room requests, so only the type keeps archiving a room
// unequal to deleting the one with the same code.
struct ArchiveRoom {
  std::string code;
  friend bool operator==(const ArchiveRoom&, const ArchiveRoom&) = default;
};
struct DeleteRoom {
  std::string code;
  friend bool operator==(const DeleteRoom&, const DeleteRoom&) = default;
};
struct ForgetRoom {
  std::string code;
  friend bool operator==(const ForgetRoom&, const ForgetRoom&) = default;
};  // someone else's room: removed from this device only
struct UnarchiveRoom {
  std::string code;
  friend bool operator==(const UnarchiveRoom&, const UnarchiveRoom&) = default;
};
struct OpenRecent {
  std::string path;
  friend bool operator==(const OpenRecent&, const OpenRecent&) = default;
};
struct NewBlank {
  friend bool operator==(const NewBlank&, const NewBlank&) = default;
};
struct CreateRoom {
  friend bool operator==(const CreateRoom&, const CreateRoom&) = default;
};
// Both answers travel in one type, and accept stays false unless it is set.
struct AnswerInvitation {
  std::int64_t id = 0;
  bool accept = false;
  friend bool operator==(const AnswerInvitation&, const AnswerInvitation&) = default;
};
struct OpenAccountSettings {
  friend bool operator==(const OpenAccountSettings&, const OpenAccountSettings&) = default;
};
// An absent person and an empty string compare as different requests.
struct ShowActivity {
  std::optional<std::string> person;
  friend bool operator==(const ShowActivity&, const ShowActivity&) = default;
};
}  // namespace act

using DashboardAction =
    std::variant<act::SetTheme, act::OpenFile, act::SignIn, act::SignOut, act::OpenRoom, act::ArchiveRoom,
                 act::DeleteRoom, act::ForgetRoom, act::UnarchiveRoom, act::OpenRecent, act::NewBlank, act::CreateRoom,
                 act::AnswerInvitation, act::OpenAccountSettings, act::ShowActivity>;

}  // namespace client::model
