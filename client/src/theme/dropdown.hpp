#pragma once
// The one dropdown widget: a pill trigger (muted prefix, label, chevron) and a popup list of
// section captions and selectable rows. At most one popup is open in the window at a time.
#include <cstdint>
#include <initializer_list>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/theme/color_picker.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/menu.hpp"

namespace client::theme {

template <class T>
struct DropdownItem {
  std::string label;
  std::optional<T> value;  // none: a section caption
  static DropdownItem Choice(std::string l, T v) { return {std::move(l), std::move(v)}; }
  static DropdownItem Header(std::string l) { return {std::move(l), std::nullopt}; }
  bool is_header() const { return !value.has_value(); }
};

template <class T>
struct MultiItem {
  T value;
  std::string label;
  bool checked;
};

// The identity of a dropdown: a name and the numbers that tell repeated ones apart, within the
// enclosing layout's identity.
uint32_t dropdown_id(std::string_view name, std::initializer_list<uint64_t> numbers = {});
// A dropdown's identity source: a text alone, or a tuple of a text followed by numbers.
inline uint32_t dropdown_id_of(std::string_view name) { return dropdown_id(name); }
template <class Name, class... Numbers>
uint32_t dropdown_id_of(const std::tuple<Name, Numbers...>& source) {
  return std::apply(
      [](const Name& name, const Numbers&... numbers) {
        return dropdown_id(std::string_view(name), {static_cast<uint64_t>(numbers)...});
      },
      source);
}

Response trigger(std::optional<std::string_view> prefix, std::string_view label, bool open, float min_width);
// The width the trigger takes for this prefix and label.
float trigger_width(std::optional<std::string_view> prefix, std::string_view label, float min_width);
Response choice_row(std::string_view label, bool selected);
void header_row(std::string_view label);

// The open-popup slot of the window.
// Who may take the frame's Escape for an open dropdown, asked with the title of the window the
// dropdown was opened from: the program hands over its keyboard owner, so that a dropdown inside a
// dialog under another modal window closes on it but leaves that window its Escape.
void set_dropdown_escape_gate(std::function<bool(std::string_view window)> gate);
// Whether a dropdown opened from the window titled takes this frame's Escape when it closes on it.
bool dropdown_may_take_escape(std::string_view window);
std::optional<uint32_t> open_popup();
void set_open_popup(std::optional<uint32_t> id);
// Said by the owner of the open popup in each frame it draws it; a popup no owner drew in the last
// frame is closed.
void popup_shown();
// Whether a popup is open in the current context (none without a context). While one is, the
// frame's Escape is the popup's: it closes it and puts nothing away.
bool any_popup_open();
// Escape pressed in this frame and not yet taken by an open dropdown that it closed: what the
// window around the dropdown closes on, so that one Escape closes the dropdown alone.
bool escape_pressed();

namespace dropdown_detail {

struct RowSpec {
  std::string_view label;
  bool header;
  bool selected;
};
// Where the open popup of a trigger at `trigger` puts its rows (rows past its scrolling height
// included), for telling which row lies where.
std::vector<theme::Rect> popup_rows(theme::Rect trigger, const std::vector<RowSpec>& rows);
// Runs the shared flow: trigger, slot, popup with rows; returns the index of the clicked row.
std::optional<std::size_t> run(uint32_t id, std::optional<std::string_view> prefix, std::string_view label,
                               float min_width, const std::vector<RowSpec>& rows, bool keep_open);

}  // namespace dropdown_detail

// The value of the row chosen in this frame, the current one included (the trigger shows the
// current value's label, its rows are marked against it); none when nothing was chosen.
template <class S, class T>
std::optional<T> dropdown_choice(const S& source, std::optional<std::string_view> prefix, const T& current,
                                 const std::vector<DropdownItem<T>>& items, float min_width) {
  const uint32_t id = dropdown_id_of(source);
  std::string_view label;
  for (const auto& it : items)
    if (!it.is_header() && *it.value == current) {
      label = it.label;
      break;
    }
  std::vector<dropdown_detail::RowSpec> rows;
  rows.reserve(items.size());
  for (const auto& it : items) rows.push_back({it.label, it.is_header(), !it.is_header() && *it.value == current});
  auto hit = dropdown_detail::run(id, prefix, label, min_width, rows, false);
  if (!hit) return std::nullopt;
  return *items[*hit].value;
}

// True when the current value was replaced this frame.
template <class S, class T>
bool dropdown(const S& source, std::optional<std::string_view> prefix, T& current,
              const std::vector<DropdownItem<T>>& items, float min_width) {
  std::optional<T> chosen = dropdown_choice(source, prefix, current, items, min_width);
  if (!chosen || *chosen == current) return false;  // choosing the current value only closes the popup
  current = std::move(*chosen);
  return true;
}

template <class T, class S>
std::optional<T> dropdown_menu(const S& source, std::optional<std::string_view> prefix, std::string_view caption,
                               const T& current, const std::vector<DropdownItem<T>>& items, float min_width) {
  const uint32_t id = dropdown_id_of(source);
  std::vector<dropdown_detail::RowSpec> rows;
  for (const auto& it : items) rows.push_back({it.label, it.is_header(), !it.is_header() && *it.value == current});
  auto hit = dropdown_detail::run(id, prefix, caption, min_width, rows, false);
  if (!hit) return std::nullopt;
  return *items[*hit].value;
}

// The rows of a dropdown at `trigger` by their labels.
template <class T>
std::vector<std::pair<std::string, theme::Rect>> dropdown_rows(theme::Rect trigger, const std::vector<DropdownItem<T>>& items) {
  std::vector<dropdown_detail::RowSpec> rows;
  for (const auto& it : items) rows.push_back({it.label, it.is_header(), false});
  const std::vector<theme::Rect> at = dropdown_detail::popup_rows(trigger, rows);
  std::vector<std::pair<std::string, theme::Rect>> out;
  for (std::size_t i = 0; i < items.size(); ++i) out.emplace_back(items[i].label, at[i]);
  return out;
}

template <class T, class S>
std::optional<T> dropdown_multi(const S& source, std::optional<std::string_view> prefix, std::string_view caption,
                                const std::vector<MultiItem<T>>& items, float min_width) {
  const uint32_t id = dropdown_id_of(source);
  std::vector<dropdown_detail::RowSpec> rows;
  for (const auto& it : items) rows.push_back({it.label, false, it.checked});
  auto hit = dropdown_detail::run(id, prefix, caption, min_width, rows, true);
  if (!hit) return std::nullopt;
  return items[*hit].value;
}


// The theme's popup frame around `r`: the shadow, the popup fill and a 1-point border.
void draw_popup_frame(theme::Rect r, float rounding);
// The same frame filled with `fill` (a popup drawn inside a scope that restyles its contents
// takes the base style's window fill).
void draw_popup_frame(theme::Rect r, float rounding, theme::Color32 fill);

}  // namespace client::theme
