#pragma once
// What the rooms' windows share as they draw: the active theme's tokens and a muted line of text.
#include <string>
#include <string_view>

#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"

namespace client::rooms::ui_parts {

inline const theme::Tokens& tok() { return theme::tokens_for(theme::active_theme()); }

inline void muted(std::string_view text) { theme::label(theme::StyledText{std::string(text), 13, tok().text_muted}); }

}  // namespace client::rooms::ui_parts
