#include "client/src/sidecar/sidecar_state.hpp"

namespace client::sidecar {

SidecarState::SidecarState() = default;
SidecarState::SidecarState(SidecarState&&) noexcept = default;
SidecarState& SidecarState::operator=(SidecarState&&) noexcept = default;
SidecarState::~SidecarState() = default;

std::filesystem::path sidecar_path(const std::filesystem::path& pdf) {
  std::filesystem::path out = pdf;
  out.replace_extension("zorv");
  return out;
}

}  // namespace client::sidecar
