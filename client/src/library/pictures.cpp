#include "client/src/library/pictures.hpp"

#include "client/src/theme/color.hpp"
#include "client/src/theme/paint.hpp"

namespace client::library {

theme::Shapes page_picture_shapes(theme::Rect r, const theme::Tokens& t) {
  theme::Shapes out;
  out.push_back(theme::RectShape{{{r.min.x - 1, r.min.y + 1}, {r.max.x + 1, r.max.y + 3}}, 3, theme::rgba(0, 0, 0, 40), {}});
  out.push_back(theme::RectShape{r, 2, t.surface_alt, {}});
  for (auto& s : theme::paint_score_sheet(r, t)) out.push_back(std::move(s));
  return out;
}

bool opened_within_a_day(std::uint64_t last_opened, std::uint64_t now) {
  if (last_opened == 0) return false;
  const std::uint64_t since = now > last_opened ? now - last_opened : 0;
  return since < 86400;
}

}  // namespace client::library
