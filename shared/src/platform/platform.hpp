#pragma once
// Marking a collaboration server address with this client's platform and version, and asking the
// server to send a joining client the room's marks after the room itself.
#include <string>
#include <string_view>

namespace shared::platform {

inline constexpr std::string_view kPlatform = "macos";
inline constexpr std::string_view kClientVersion = "0.1.87";

// Three dot-separated parts of 1 to 6 ASCII digits each, nothing else.
bool is_semver(std::string_view text);

// An address that ends with its host (or port) gets the path "/"; one without "://" is unchanged.
std::string with_root_path(std::string_view url);

// Adds "p=macos" and, for a semantic version, "v=<version>" to the query, before any fragment. An
// address whose query already has a piece starting with "p=" is returned as it is.
std::string tag_ws_url(std::string_view url, std::string_view version);

// Adds "dm=1" to the query unless a piece of it is exactly "dm=1".
std::string request_deferred_markups(std::string_view url);

}  // namespace shared::platform
