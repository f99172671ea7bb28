#include "score_reader/src/musicxml/assembly.hpp"

#include <bit>
#include <cmath>
#include <tuple>

namespace score_reader::musicxml {

bool operator<(const BarKey& a, const BarKey& b) {
  return std::tuple(a.page, a.staff, std::bit_cast<uint32_t>(a.x)) <
         std::tuple(b.page, b.staff, std::bit_cast<uint32_t>(b.x));
}

bool BarKey::near(std::size_t p, std::size_t s, float other) const {
  return page == p && staff == s && std::fabs(x - other) < 1e-4f;
}

namespace {

class Unbuilt final : public Assembly {
 public:
  std::variant<Assembled, AssemblyFailure> assemble(const Pages&, bool, const KeepFilter&,
                                                    const AnchoredMarks&) const override {
    return AssemblyFailure{{}, std::string(kNotAssembled)};
  }
  std::optional<std::string> build_failure(const Pages&) const override { return std::string(kNotAssembled); }
  StaffLayout layout(const Pages&) const override { return {}; }
  AnchoredMarks anchored(const Pages&) const override { return {}; }
  std::optional<Pages> without_slivers(const Pages&) const override { return std::nullopt; }
  bool multirest(const notation::Measure&) const override { return false; }
  notation::PageNotation expand_multirests(const notation::PageNotation& page) const override { return page; }
  std::optional<Pages> with_hidden_staves(const Pages&) const override { return std::nullopt; }
  std::optional<Why> unwritable_alone(const notation::MeasureMusic&) const override { return std::nullopt; }
  std::optional<notation::MeasureMusic> rounded(const notation::MeasureMusic&) const override { return std::nullopt; }
  std::optional<notation::MeasureMusic> from_eye(const std::vector<notation::EyeNote>&, Frac) const override {
    return std::nullopt;
  }
  std::vector<MovementStart> movement_starts(const Pages&) const override { return {}; }
  std::optional<std::string> first_heading(const Pages&) const override { return std::nullopt; }
  std::optional<std::string> first_title(const Pages&) const override { return std::nullopt; }
  std::optional<std::size_t> bar_under(const notation::PageNotation&, std::size_t, float) const override {
    return std::nullopt;
  }
  std::optional<uint64_t> printed_number(const Pages&, std::size_t, std::size_t) const override { return std::nullopt; }
};

}  // namespace

const Assembly& unbuilt_assembly() {
  static const Unbuilt unbuilt;
  return unbuilt;
}

}  // namespace score_reader::musicxml
