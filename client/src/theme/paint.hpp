#pragma once
// Vector ornaments: gradients with rounded ends, fading hairlines, card and well shapes, fret
// inlays, the sound-hole rosette, avatars, the six-string divider and a miniature score page.
// Each builds its shapes into the painter it is given (a list of shapes painted in order); the
// gradient and the card and well shapes are returned as lists. Beside them, what the widgets paint around
// and beside content: raised cards and sunken wells with their hover lift, and the small painters
// of the current window (shapes, icons, the string divider, the wood panel, the private-note tag).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/widget_types.hpp"
#include "client/src/theme/wood.hpp"

namespace client::theme {

Shapes gradient_shapes(Rect rect, Color32 top, Color32 bottom, float radius);
void gradient_hairline(Shapes& painter, Rect rect, Color32 color);
Shapes card_shapes_rounded(Rect rect, AppTheme theme, float hover, float radius);
Shapes well_shapes_grained(Rect rect, AppTheme theme, bool grained, float hover);
// The dot or pair of dots of the running index's fret, in the active theme's ink.
void fret_inlay(Shapes& painter, std::size_t index, Vec2 center);
void rosette_for(Shapes& painter, AppTheme theme, Vec2 center, float radius, float opacity);
void paint_monogram(Shapes& painter, Vec2 center, float radius, std::string_view initials, Color32 ink, bool presence,
                    const Tokens& palette);
std::string monogram_initials(std::string_view display_name);
// The six string bands of the divider in a row of the given rectangle (13 high).
Shapes string_divider_shapes(Rect row, AppTheme theme);
void paint_score_sheet(Shapes& painter, Rect rect, const Tokens& palette);
std::vector<Vec2> arc(Vec2 center, float radius, float start, float end);

// What a container gives back: its content's result and the interaction result of its rectangle.
template <class R>
struct InnerResponse {
  R inner;
  Response response;
};
template <>
struct InnerResponse<void> {
  Response response;
};

// A container's id within the current region: a name alone, or a name followed by the row's keys
// (texts or numbers).
uint32_t container_id(std::string_view name, const std::vector<std::string>& keys = {});
inline uint32_t container_id_of(std::string_view name) { return container_id(name); }
namespace container_detail {
inline std::string key_text(std::string_view k) { return std::string(k); }
inline std::string key_text(const std::string& k) { return k; }
inline std::string key_text(const char* k) { return k; }
template <class N>
std::string key_text(N n) requires std::is_arithmetic_v<N> { return std::to_string(n); }
Response card(uint32_t id, const std::function<void()>& content);
Response well_row_grained(uint32_t id, bool grained, const std::function<void()>& content);
template <class F>
auto contained(F&& content, const std::function<Response(const std::function<void()>&)>& container) {
  using R = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<R>) {
    return InnerResponse<void>{container([&] { content(); })};
  } else {
    std::optional<R> inner;
    Response r = container([&] { inner.emplace(content()); });
    return InnerResponse<R>{std::move(*inner), r};
  }
}
}  // namespace container_detail
template <class Name, class... Keys>
uint32_t container_id_of(const std::tuple<Name, Keys...>& source) {
  return std::apply(
      [](const Name& name, const Keys&... keys) {
        return container_id(std::string_view(name), {container_detail::key_text(keys)...});
      },
      source);
}

// A raised card around `content`, spanning the available width: 18 / 16 inside, its shapes (shadow,
// gradient fill, outline at radius 24) beneath the content, lifting while the pointer is over it.
template <class S, class F>
auto card(const S& id_source, F&& content) {
  const uint32_t id = container_id_of(id_source);
  return container_detail::contained(std::forward<F>(content),
                                     [id](const std::function<void()>& c) { return container_detail::card(id, c); });
}
// One row of a list as a sunken well, 16 / 12 inside, grained in Spruce when asked.
template <class S, class F>
auto well_row_grained(const S& id_source, bool grained, F&& content) {
  const uint32_t id = container_id_of(id_source);
  return container_detail::contained(std::forward<F>(content), [id, grained](const std::function<void()>& c) {
    return container_detail::well_row_grained(id, grained, c);
  });
}

// Painting in the current window.
void paint_here(const theme::Shapes& shapes);
// The small amber tag of a private comment at the layout cursor: "Private" beside its author on a
// comments card, "Private note" in the page's comment window.
void private_note_tag(std::string_view text);
void paint_icon(theme::IconPainter icon, theme::Rect box, theme::Color32 ink);
void string_divider();
void wood_panel_here(theme::Rect rect, theme::GrainOptions o);

}  // namespace client::theme
