#pragma once
// The sign-in screen as one function of the account controller's state: it draws the panel the
// state calls for, edits the form and returns what the user chose (account_sign_in_screen.cpp).
#include <optional>

#include "client/src/account/account.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/theme/controls.hpp"

namespace client::account {

// One frame of the sign-in screen, editing the form; at most one choice, and Close whenever
// Escape was pressed.
// `upload` takes the Apple button's picture to the program's textures.
std::optional<SignInChoice> render_sign_in(const auth::AuthState& state, EmailFormState& form, const SignInFlags& flags,
                                           SignInLayout& layout, const theme::PictureUpload& upload);

}  // namespace client::account
