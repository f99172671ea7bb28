/*
 * Paints a room's picture and the small parts around it. paint_preview works out the foot strip,
 * gets the plain shapes as one list, and paints that list in two slices with the page and title
 * between them, so the title lies above the background and below the outline. The same offsets
 * from the card's edges are used for the shapes, the texts and the avatar squares, and must change
 * together. Painted previews and card rectangles are kept per toolkit context and room code, where
 * room_art and room_card_rect look them up.
 */
#include "client/src/start_page/room_art.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "base/src/hash.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/library/pictures.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/sync/room_search.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"

namespace client::start_page {
namespace {

// Blanks alone give an empty string; past that check a last non-blank character must exist, so the
// length cannot wrap.
std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

// The previews painted, per toolkit context and room code; rewritten by every frame that paints
// the room, never saved.
std::map<std::pair<ImGuiContext*, std::string>, RoomArt>& painted() {
  // An entry is replaced when its room is painted again and is not erased here, so a lookup can
  // return a room that is no longer on screen.
  static std::map<std::pair<ImGuiContext*, std::string>, RoomArt> arts;
  return arts;
}

// The rooms' card rectangles, kept the same way.
std::map<std::pair<ImGuiContext*, std::string>, theme::Rect>& card_rects() {
  static std::map<std::pair<ImGuiContext*, std::string>, theme::Rect> rects;
  return rects;
}

std::string collaborators_of(const api::RoomCard& card) {
  namespace rs = sync::room_search;
  return rs::collaborators_label(rs::collaborators(card.hosted, card.owner_name, card.members));
}

}  // namespace

std::size_t face_colour_index(std::string_view name) { return base::fnv1a32(name) % 5; }

theme::Color32 face_colour(std::string_view name, const theme::Tokens& p) {
  // The order gives the indices their meaning, and the count of five must match the modulo in
  // face_colour_index.
  const theme::Color32 colours[] = {p.accent, p.success, p.danger, p.text, p.accent_bright};
  return colours[face_colour_index(name)];
}

bool room_card_matches(const api::RoomCard& c, std::string_view query) {
  namespace rs = sync::room_search;
  rs::SearchFields f{.room_code = c.room_code, .title = c.info.title, .notes = c.info.notes};
  if (c.room_name) f.room_name = *c.room_name;
  if (c.owner_name) f.owner_name = *c.owner_name;
  if (c.info.key_signature) f.key_signature = *c.info.key_signature;
  // The lists are lent by pointer and must outlive f, which holds because f ends with this call.
  f.composers = &c.info.composers;
  f.arrangers = &c.info.arrangers;
  f.genres = &c.info.genres;
  f.tags = &c.info.tags;
  return rs::matches(f, query);
}

// Blank titles and names count as absent, so a title of two spaces falls through to the name.
// paint_preview compares the result with the room code to decide whether the code needs a place of
// its own.
std::string room_heading(const api::RoomCard& card) {
  if (std::string t = trimmed(card.info.title); !t.empty()) return t;
  if (card.room_name)
    if (std::string n = trimmed(*card.room_name); !n.empty()) return n;
  return card.room_code;
}

// The dark background is tested first, so the theme only chooses between the two light papers.
theme::Color32 parchment(theme::AppTheme theme, const theme::Tokens& t) {
  if (library::is_dark_background(t.background)) return theme::rgb(0xa0, 0x8e, 0x6e);
  if (theme == theme::AppTheme::IvoryWhite) return theme::rgb(0xe8, 0xe8, 0xec);
  return theme::rgb(0xf3, 0xea, 0xd6);
}

// The length test looks at the cut text without its "…". If "Nocturne" stays too wide it becomes
// "Noctur…", then "Noct…", and stops there because four characters are left; the result can
// therefore still be wider than `room`.
std::string parchment_title(std::string_view title, float room, const std::function<float(std::string_view)>& measure) {
  std::string shown(title);
  std::string cut = shown;
  // Counted in characters, so that a letter of many bytes is dropped whole.
  auto characters = [](std::string_view s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting all other bytes counts
    // characters.
    for (unsigned char c : s) n += (c & 0xc0) != 0x80;
    return n;
  };
  // Takes off the trailing continuation bytes and then the byte that leads them, so a two-byte "é"
  // goes whole and no broken sequence remains.
  auto drop_last = [](std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xc0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
  };
  while (measure(shown) > room && characters(cut) >= 5) {
    drop_last(cut);
    drop_last(cut);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    shown = cut + "\u2026";
  }
  return shown;
}

// Five people in a live card 200 wide give 3 avatars, a band of 2 * 12 + 16 = 40, a gap of 6, a
// dot of 14, and 200 - 16 - 12 - 40 - 6 - 14 = 112 for the line.
FootStrip foot_strip(std::size_t count, bool live, float width) {
  FootStrip f;
  f.avatars = std::min<std::size_t>(count, 3);
  // With no avatars the unsigned subtraction would wrap, so the zero case is split off.
  f.band = f.avatars ? static_cast<float>(f.avatars - 1) * 12 + 16 : 0;
  f.gap = f.avatars ? 6 : 0;
  f.dot = live ? 14 : 0;
  f.line_room = std::max(width - 16 - 12 - f.band - f.gap - f.dot, 0.0f);
  return f;
}

namespace {

const theme::Color32 kFootInk = theme::rgb(0xed, 0xe4, 0xd6);

// The pill runs from 30 to 8 points above the card's bottom, which puts its middle at 19, the
// height paint_preview uses for the line. Its 14 extra points are padding around the dot, faces
// and text.
theme::Rect foot_pill_rect(theme::Rect r, const FootStrip& f, float line_width) {
  const float width = f.dot + f.band + f.gap + line_width + 14;
  return {{r.min.x + 8, r.max.y - 30}, {r.min.x + 8 + width, r.max.y - 8}};
}

std::vector<std::string> collaborator_names(const api::RoomCard& card) {
  return sync::room_search::collaborators(card.hosted, card.owner_name, card.members);
}

// Cuts and then reshapes the line in the same order and size as paint_preview, so the pill is as
// wide as the text drawn in it.
float line_width_of(const api::RoomCard& card, const FootStrip& f) {
  const std::string line = elide_to_width(collaborators_of(card), f.line_room,
                                          [](std::string_view x) { return theme::measure_text(x, 11).x; });
  return theme::measure_text(bidi::bidi_reshape(line), 11).x;
}

}  // namespace

// The order of the list is a contract with paint_preview: first the shadow, then, without a score
// picture, the parchment and its inner frame, then everything that goes over the title. A shape
// added before the outline must also be counted in `under` there.
theme::Shapes room_preview_shapes(theme::Rect r, const api::RoomCard& card, bool live, const PreviewLook& look) {
  const theme::Tokens& t = look.palette;
  const bool score_picture = look.score_picture;
  const double time = look.time;
  theme::Shapes out;
  out.push_back(theme::RectShape{{{r.min.x - 0.5f, r.min.y + 1.5f}, {r.max.x + 0.5f, r.max.y + 2.5f}},
                                 4,
                                 theme::from_unmultiplied(0, 0, 0, 36),
                                 {}});
  if (!score_picture) {
    const theme::Color32 ink = look.theme == theme::AppTheme::IvoryWhite ? t.text : theme::rgb(0x1e, 0x1b, 0x18);
    out.push_back(theme::RectShape{r, 4, parchment(look.theme, t), {}});
    out.push_back(theme::RectShape{{{r.min.x + 5, r.min.y + 5}, {r.max.x - 5, r.max.y - 5}},
                                   2,
                                   theme::kTransparent,
                                   {0.75f, theme::from_unmultiplied(ink.r, ink.g, ink.b, 46)}});
  }
  // The foot strip: the live dot, up to three faces and the line naming who plays here.
  const std::vector<std::string> people = collaborator_names(card);
  const FootStrip f = foot_strip(people.size(), live, r.width());
  const theme::Rect pill = foot_pill_rect(r, f, look.line_width);
  const float mid = pill.center().y;
  std::vector<theme::Shape> over;
  over.push_back(theme::RectShape{r, 4, theme::kTransparent, {1, t.border}});
  over.push_back(theme::RectShape{pill, 11, theme::from_unmultiplied(0, 0, 0, 168), {}});
  if (live) {
    // The phase runs from 0 up to 1 every two seconds. At time 3 it is 0.5, so the halo has radius
    // 3.5 + 1.75 = 5.25 and alpha 55, while the solid dot over it keeps its size.
    const double phase = time / 2 - std::floor(time / 2);
    const float grow = static_cast<float>(phase);
    const auto fade = static_cast<std::uint8_t>(std::min(255.0, (1 - phase) * 110));
    const theme::Vec2 at{r.min.x + 8 + 10, mid};
    over.push_back(
        theme::CircleShape{at, 3.5f + 3.5f * grow, theme::from_unmultiplied(t.success.r, t.success.g, t.success.b, fade), {}});
    over.push_back(theme::CircleShape{at, 3.5f, t.success, {}});
  }
  // Faces are 16 wide but only 12 apart, so each later one overlaps the one before by 4 points;
  // the dark disc of radius 9 under each leaves a rim that separates them. foot_strip caps the
  // count at the number of people, which keeps people[i] in range.
  for (std::size_t i = 0; i < f.avatars; ++i) {
    const theme::Vec2 at{r.min.x + 8 + 6 + f.dot + 8 + static_cast<float>(i) * 12, mid};
    over.push_back(theme::CircleShape{at, 9, theme::from_unmultiplied(0, 0, 0, 200), {}});
    theme::paint_monogram(over, at, 8, theme::monogram_initials(people[i]), face_colour(people[i], t), false, t);
  }
  for (auto& s : over) out.push_back(std::move(s));
  return out;
}

RoomArt paint_preview(theme::Rect r, const api::RoomCard& card, bool live, const library::Thumbnail* page) {
  const theme::Tokens t = theme::tokens();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  RoomArt art;
  art.rect = r;
  // A thumbnail whose texture is 0 counts as no page, and the parchment is drawn instead.
  art.score_picture = page && page->texture != 0;
  art.collaborators = collaborators_of(card);
  const std::string heading = room_heading(card);
  // When the heading has fallen back to the code, drawing the code again would show it twice.
  const bool with_code = heading != card.room_code;
  const double time = ImGui::GetTime();
  const FootStrip strip = foot_strip(collaborator_names(card).size(), live, r.width());
  const theme::Shapes shapes = room_preview_shapes(
      r, card, live, {t, theme::active_theme(), art.score_picture, time, line_width_of(card, strip)});
  // The shadow and the parchment go under the texts; the outline and the foot strip over them.
  const std::size_t under = art.score_picture ? 1 : 3;
  // Paints only the background slice now; the rest must wait until the page and title are down, or
  // they would cover the outline and foot strip.
  theme::paint_here(theme::Shapes(shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(under)));
  auto measure = [](float size, theme::Family family = theme::Family::Proportional) {
    return [size, family](std::string_view s) { return theme::measure_text(s, size, family).x; };
  };
  if (art.score_picture) {
    const theme::Color32 tint = library::recent_page_tint(t);
    theme::paint_here({theme::RectShape{r, 4, tint, {}}});
    library::paint_page_top(r, *page, 4, tint);
    // The title (and code) in a dark pill over the page's lower part.
    const theme::Color32 code_ink = theme::from_unmultiplied(0xed, 0xe4, 0xd6, 190);
    // Includes the 8-point gap before the code. In a card 200 wide with a code 40 wide, this is
    // 48, and the title may take 200 - 16 - 14 - 48 = 122.
    const float code_w = with_code ? theme::measure_text(card.room_code, 10).x + 8 : 0;
    const std::string title =
        bidi::bidi_reshape(elide_to_width(heading, std::max(r.width() - 16 - 14 - code_w, 0.0f), measure(12)));
    const float title_w = theme::measure_text(title, 12).x;
    // Ends 34 points above the card's bottom, 4 points clear of the foot pill, which starts at 30.
    const theme::Rect pill{{r.min.x + 8, r.max.y - 54}, {r.min.x + 8 + 7 + title_w + 7 + code_w, r.max.y - 34}};
    theme::paint(dl, theme::RectShape{pill, 10, theme::from_unmultiplied(0, 0, 0, 168), {}});
    const float mid = pill.center().y;
    const theme::Vec2 title_size = theme::measure_text(title, 12);
    art.title = {{pill.min.x + 7, mid - title_size.y / 2}, {pill.min.x + 7 + title_w, mid + title_size.y / 2}};
    theme::draw_text(dl, art.title.min, title, 12, kFootInk);
    if (with_code) {
      const theme::Vec2 size = theme::measure_text(card.room_code, 10);
      const theme::Rect code{{art.title.max.x + 8, mid - size.y / 2}, {art.title.max.x + 8 + size.x, mid + size.y / 2}};
      theme::draw_text(dl, code.min, card.room_code, 10, code_ink);
      art.code = code;
    }
  } else {
    const theme::AppTheme active = theme::active_theme();
    const theme::Color32 ink = active == theme::AppTheme::IvoryWhite ? t.text : theme::rgb(0x1e, 0x1b, 0x18);
    const theme::Family serif = theme::serif_font(17).family;
    const std::string title = parchment_title(bidi::bidi_reshape(heading), r.width() - 28, measure(17, serif));
    const theme::Vec2 size = theme::measure_text(title, 17, serif);
    // The title is centred at 36% of the height, above the middle; the rule and the code are then
    // placed downwards from its measured bottom edge.
    const float cx = r.center().x, cy = r.min.y + 0.36f * r.height();
    art.title = {{cx - size.x / 2, cy - size.y / 2}, {cx + size.x / 2, cy + size.y / 2}};
    theme::draw_text(dl, art.title.min, title, 17, ink, serif);
    const float rule_y = art.title.max.y + 6;
    theme::paint(dl, theme::LineShape{{cx - 16, rule_y}, {cx + 16, rule_y},
                                      {0.75f, theme::from_unmultiplied(ink.r, ink.g, ink.b, 110)}});
    if (with_code) {
      const theme::Vec2 code_size = theme::measure_text(card.room_code, 11);
      const theme::Rect code{{cx - code_size.x / 2, rule_y + 6}, {cx + code_size.x / 2, rule_y + 6 + code_size.y}};
      theme::draw_text(dl, code.min, card.room_code, 11, theme::from_unmultiplied(ink.r, ink.g, ink.b, 190));
      art.code = code;
    }
  }
  theme::paint_here(theme::Shapes(shapes.begin() + static_cast<std::ptrdiff_t>(under), shapes.end()));
  // The line naming the collaborators, after the live dot, the avatars and their gap.
  const FootStrip f = foot_strip(collaborator_names(card).size(), live, r.width());
  const std::string line = bidi::bidi_reshape(elide_to_width(art.collaborators, f.line_room, measure(11)));
  // Equals the middle of foot_pill_rect, so the text and the avatar squares line up with the pill
  // and discs already painted.
  const float mid = r.max.y - 19;
  theme::draw_text_anchored(dl, {r.min.x + 8 + 7 + f.dot + f.band + f.gap, mid}, {0, 0.5f}, line, 11, kFootInk);
  for (std::size_t i = 0; i < f.avatars; ++i) {
    // Repeats the disc centres of room_preview_shapes: 22 points from the card's left edge for the
    // first face, 36 in a live room, and 12 more for each further one.
    const float x = r.min.x + 8 + 6 + f.dot + 8 + static_cast<float>(i) * 12;
    art.avatars.push_back({{x - 8, mid - 8}, {x + 8, mid + 8}});
  }
  // The live dot grows and fades for as long as it shows.
  if (live) theme::request_repaint_after(0.08);
  // If one room is painted twice in a frame, the later picture is the one remembered.
  painted()[{ImGui::GetCurrentContext(), card.room_code}] = art;
  return art;
}

// Returns a copy, so the caller's value is unaffected when the room is painted again.
std::optional<RoomArt> room_art(std::string_view room_code) {
  auto& arts = painted();
  if (auto it = arts.find({ImGui::GetCurrentContext(), std::string(room_code)}); it != arts.end()) return it->second;
  return std::nullopt;
}

theme::Response room_card(std::string_view room_code, const std::function<void()>& body) {
  // The room code is part of the id, which keeps the cards of different rooms apart. The rectangle
  // is known only once the body has been laid out, so it is stored afterwards.
  theme::Response r = theme::well_row_grained(std::tuple{"library_room", std::string(room_code)}, false, body).response;
  card_rects()[{ImGui::GetCurrentContext(), std::string(room_code)}] = r.rect;
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

std::optional<theme::Rect> room_card_rect(std::string_view room_code) {
  auto& rects = card_rects();
  if (auto it = rects.find({ImGui::GetCurrentContext(), std::string(room_code)}); it != rects.end()) return it->second;
  return std::nullopt;
}

std::string foot_label(std::string_view text, theme::Color32 colour, float reserved) {
  // The floor of 30 wins over the reserve: with 100 available and 90 reserved the row is still 30
  // wide, not 10.
  const float room = std::max(ImGui::GetContentRegionAvail().x - reserved, 30.0f);
  const std::string shown = elide_to_width(bidi::bidi_reshape(text), room,
                                           [](std::string_view x) { return theme::measure_text(x, 11).x; });
  // Takes up the full room rather than the text's width, so whatever follows on the row starts at
  // the same place for short and long texts.
  ImGui::Dummy({room, 22});
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  theme::draw_text_anchored(ImGui::GetWindowDrawList(), {a.x, (a.y + b.y) / 2}, {0, 0.5f}, shown, 11, colour);
  return shown;
}

// Narrows the window's own right-hand limits while the content runs and puts them back afterwards;
// otherwise later items would keep the column's limit. The content must close every group or
// window it opens, since the limits and the group belong to the window current at the start.
void in_column(float width, const std::function<void()>& content) {
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  const float saved_content = win->ContentRegionRect.Max.x, saved_work = win->WorkRect.Max.x;
  const float end = ImGui::GetCursorScreenPos().x + width;
  // The smaller edge is taken, so a column wider than the space left cannot extend the available
  // region.
  win->ContentRegionRect.Max.x = std::min(saved_content, end);
  win->WorkRect.Max.x = std::min(saved_work, end);
  ImGui::BeginGroup();
  // An empty item of the full width keeps the group at least that wide even when the content is
  // narrower.
  ImGui::Dummy({width, 0});
  content();
  ImGui::EndGroup();
  win->ContentRegionRect.Max.x = saved_content;
  win->WorkRect.Max.x = saved_work;
}

// Padding is 6 at the sides and 2 above and below. A text of 40 by 10 on a picture with its right
// edge at 200 and top at 0 gives a pill from 142, 6 to 194, 20, with the text at 148, 8.
ResumeBadge resume_badge_layout(theme::Rect art, theme::Vec2 text) {
  const float w = text.x + 12, h = text.y + 4;
  const theme::Vec2 at{art.max.x - 6 - w, art.min.y + 6};
  return {{at, {at.x + w, at.y + h}}, {at.x + 6, at.y + 2}};
}

void paint_resume_badge(theme::Rect art) {
  const theme::Vec2 size = theme::measure_text("Resume", 10);
  const ResumeBadge b = resume_badge_layout(art, size);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // A corner radius of half the height makes the pill's ends round at whatever size the text
  // measures.
  theme::paint(dl, theme::RectShape{b.pill, b.pill.height() / 2, theme::from_unmultiplied(0, 0, 0, 168), {}});
  theme::draw_text(dl, b.text_at, "Resume", 10, theme::rgb(237, 228, 214));
}

}  // namespace client::start_page
