// The windows the rooms_screens program draws, with the states they draw (see
// rooms_screens_windows.hpp).
#include "client/tests/rooms_screens_windows.hpp"

#include <imgui.h>

#include "client/src/history/history_item.hpp"
#include "client/src/rooms/claim_window.hpp"
#include "client/src/rooms/comments_panel_view.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/roster_card.hpp"
#include "client/src/rooms/roster_window.hpp"
#include "client/src/ui/activity/activity_screen.hpp"
#include "client/src/ui/moderation/moderation_dialogs.hpp"

namespace rooms_screens {

namespace rooms = client::rooms;
namespace ru = client::rooms::roster_ui;

namespace {

// Builds fixed sample data for the rooms, lesson and moderation windows and wraps the drawing of
// each window in a named closure. One States object holds all the data, and the closures draw from
// it through its address, so it stays in one place on the heap for as long as they are used. Its
// constructor fills the states first and lists the screens last. Windows then takes over the list,
// and a caller runs one closure per frame inside an active ImGui frame. Names, times and links are
// constants, so repeated runs draw the same content.
rooms::RosterStudent student(std::int64_t id, std::string name, std::string note, std::string slug, std::string room,
                             std::int64_t lessons, std::int64_t pins, std::optional<std::string> title) {
  rooms::RosterStudent s;
  s.id = id;
  s.student_name = std::move(name);
  s.note = std::move(note);
  // Copied rather than moved, because the join link below still needs it.
  s.slug = slug;
  s.join_url = "https://tessaline.app/join/" + slug;
  s.room_code = std::move(room);
  s.lessons_count = lessons;
  s.audio_pins_count = pins;
  s.last_score_title = std::move(title);
  return s;
}

// Each call returns a new list, so the states don't share students. The third has no note, lessons
// or score title and so shows the empty forms of those texts.
std::vector<rooms::RosterStudent> roster() {
  return {
      student(1, "Leo Marsh", "Piano, Thursday 4 PM", "leo-marsh-4k2", "LEOROOM01", 3, 2, "Moonlight Sonata Op. 27"),
      student(2, "Aiko Tanaka", "Violin", "aiko-tanaka-9x1", "AIKOROOM2", 1, 1, "Méditation"),
      student(3, "Sam", "", "sam-77q", "SAMROOM03", 0, 0, std::nullopt)};
}

rooms::comments::CommentData comment(std::string id, std::string author, std::string text, std::int64_t ts,
                                     std::uint16_t page) {
  rooms::comments::CommentData c;
  c.id = std::move(id);
  c.author = std::move(author);
  c.text = std::move(text);
  c.timestamp = ts;
  c.page_index = page;
  c.pos = {0.4f, 0.3f};
  return c;
}

}  // namespace

// Member order matters: owned_items points into history and moderation points at blocked, so both
// targets have to be declared first. These pointers and the captured this also mean that a copied
// or moved States would still refer to the old object.
struct Windows::States {
  rooms::RosterState list_state, folder_state, card_state, form_state;
  std::vector<client::history::HistoryItem> history = [] {
    std::vector<client::history::HistoryItem> v(3);
    const char* codes[] = {"LEOROOM01", "DUOLAB002", "QUARTET03"};
    const char* names[] = {"Leo's lessons", "Duo Lab", ""};
    for (int i = 0; i < 3; ++i) {
      v[i].id = codes[i];
      v[i].item_type = client::history::ItemType::RemoteRoom;
      v[i].hosted = true;
      // Steps of 90'000 give 1'765'965'000, 1'765'875'000 and 1'765'785'000, newest first.
      v[i].last_accessed = 1'765'965'000 - static_cast<std::uint64_t>(i) * 90'000;
      // The third entry keeps its name unset instead of holding an empty string.
      if (*names[i]) v[i].name = names[i];
    }
    v[1].tags = {"piano", "Thursday"};
    return v;
  }();
  // Stores addresses of the history elements, so history must not grow or be reassigned
  // afterwards.
  std::vector<const client::history::HistoryItem*> owned_items = [this] {
    std::vector<const client::history::HistoryItem*> v;
    for (const auto& i : history) v.push_back(&i);
    return v;
  }();
  std::vector<ru::OwnedRoom> owned{{"LEOROOM01", std::string("Leo's lessons")}};
  rooms::LessonRecapModal recap;
  rooms::ClaimModal claim;
  rooms::comments::CommentsPanel panel;
  rooms::comments::PanelView panel_view;
  std::vector<std::string> blocked{"noisy.neighbour", "spam-bot"};
  rooms::moderation::Moderation moderation{{}, {&blocked, "anna", nullptr}};
  std::optional<ru::RosterAction> slot;
  client::sync::moderation::ReportDialog report{
      client::sync::moderation::ReportTarget::comment("noisy.neighbour", "c9", "Buy followers now", "LEOROOM01")};
  std::string activity_search;
  client::ui::activity::ActivityView activity;

  // The screens, each drawing one of these states.
  std::vector<Screen> screens_;

  States() {
    list_state.open = true;
    list_state.students = roster();
    // The unfolded QR code is chosen by join link, not by student id. The students must be set
    // before this line reads the first one.
    list_state.qr_for = (*list_state.students)[0].join_url;
    list_state.status = "Link ready for Sam.";
    folder_state.open = true;
    folder_state.students = roster();
    folder_state.folder = rooms::StudentFolder{
        roster()[0],
        {{11, "LEOROOM01", "Moonlight Sonata Op. 27", 2, 14, std::string("2026-12-10T16:00:00Z"), std::nullopt},
         {10, "LEOROOM01", "Für Elise", 0, 5, std::string("2026-12-03T16:02:00Z"), std::nullopt}}};
    card_state.students = roster();
    form_state.open = true;
    form_state.students = roster();
    form_state.form = {"Mia", "Cello, Monday", "DUOLAB002", true};
    card_state.status = "Link copied.";

    // The lesson runs from here to opened_ms, 3'600'000 ms or one hour. The link in preview()
    // repeats both numbers as text, so a change here needs the same change there.
    recap.lesson_started_ms = 1'765'962'300'000;
    recap.opened_ms = 1'765'965'900'000;
    recap.score_title = "Moonlight Sonata Op. 27";
    recap.this_lesson_summary = "\U0001F4CC 2 audio phrasing pins added on pages 1 & 3.";
    recap.whole_score_summary = recap.this_lesson_summary;
    recap.highlights = recap.this_lesson_summary;
    recap.weekly_focus = "Keep the triplets even under the melody.";
    recap.recipient_email = "leo@example.com";
    // Matches the id of Leo Marsh in the roster() list handed to the recap dialog.
    recap.student = 1;
    recap.room_code = "LEOROOM01";
    recap.notice = "Recap text and link copied.";

    claim.email = "sam@example.com";
    claim.error = "That address does not look right.";

    panel_view.cards = {comment("c1", "Ms Ruiz", "Lift the **pedal** at the bar line.", 1'765'962'400'000, 0),
                        comment("c2", "anna", "Breathe before the run.", 1'765'962'500'000, 1)};
    // Refers to the second card by its id; that comment is by the viewer, anna, for whom
    // offers_moderation below returns false.
    panel_view.private_ids = {"c2"};
    panel_view.viewer = rooms::comments::Viewer{std::string("anna"), "anna", {}};
    panel_view.offer_private = true;
    panel_view.offers_moderation = [](const std::string& a) { return a != "anna"; };
    panel.read = {"c1"};

    report.reason = client::sync::moderation::ReportReason::Spam;
    report.note = "Posted the same link on every page.";
    namespace af = client::activity_feed;
    activity.person = "Ms Ruiz";
    // The view keeps a pointer to the search text, which therefore lives beside it in States.
    activity.search = &activity_search;
    activity.width_class = 1;
    activity.include_mine = true;
    activity.rooms = {af::SharedRoomRow{"LEOROOM01", "Leo's lessons", 2, 1'765'962'500'000}};
    // The group repeats what the shared room row says: two comments, with the later one's time,
    // 1'765'962'500'000, as the time of the group.
    activity.groups = {
        af::RoomFeedGroup{"LEOROOM01",
                          "Leo's lessons",
                          {af::FeedCommentItem{af::source::Room{std::string("Leo's lessons"), "LEOROOM01"},
                                               "c1",
                                               "Ms Ruiz",
                                               "Lift the pedal at the bar line.",
                                               1'765'962'400'000,
                                               {0.4f, 0.3f},
                                               0},
                           af::FeedCommentItem{af::source::Room{std::string("Leo's lessons"), "LEOROOM01"},
                                               "c3",
                                               "Ms Ruiz",
                                               "Count the rests out loud.",
                                               1'765'962'500'000,
                                               {0.6f, 0.5f},
                                               1}},
                          1'765'962'500'000,
                          false}};

    // Order counts here. The program that takes the pictures reads the QR code from the first one,
    // so roster_list has to stay in front. It also picks the theme by position, so inserting a
    // screen shifts the theme, and with it the picture name, of those after it.
    screens_ = {
        {"roster_list", [this] { (void)ru::roster_window(list_state, owned); }},
        {"roster_folder", [this] { (void)ru::roster_window(folder_state, owned); }},
        {"roster_form", [this] { (void)ru::roster_window(form_state, owned, nullptr, &owned_items); }},
        {"roster_card",
         [this] { in_window("##roster_card", 520, [this] { ru::roster_card_stretched(card_state, slot, 4); }); }},
        {"recap_prompt", [] { (void)rooms::recap::render_close_prompt(); }},
        {"recap_dialog", [this] { (void)rooms::recap::render(recap, roster(), preview(), nullptr); }},
        {"claim_window", [this] { (void)rooms::render_claim_modal(claim); }},
        {"comments_panel",
         [this] { in_window("Comments Panel", 340, [this] { (void)render_comments_panel(panel, panel_view, 320); }); }},
        {"report_window", [this] { (void)client::ui::moderation::report_window(report); }},
        {"block_question", [] { (void)client::ui::moderation::block_question("noisy.neighbour"); }},
        {"activity_page",
         [this] {
           // The page draws into the current window, so one covering the whole picture is opened
           // for it.
           ImGui::SetNextWindowPos({0, 0});
           ImGui::SetNextWindowSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
           ImGui::Begin("##activity_page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
           (void)client::ui::activity::render(activity);
           ImGui::End();
         }},
        {"blocked_people",
         [this] {
           in_window("##preferences", 480, [this] { moderation.blocked_people_section(rooms::moderation::Account{}); });
         }},
    };
  }

  // Reads the recap when the dialog is drawn, so the highlights and weekly focus appear here as
  // the constructor left them.
  std::string preview() const {
    return "Great rehearsal today! Here is what we covered on Moonlight Sonata Op. 27:\n\n" + recap.highlights +
           "\n\U0001F3AF Focus for this week: " + recap.weekly_focus + "\n\n[Open Score in Tessaline to Practice: " +
           "https://tessaline.app/join/leo-marsh-4k2?from=1765962300000&until=1765965900000]";
  }

  // A plain themed window at the screen's top left for the bodies that the application places in
  // a window of its own.
  static void in_window(const char* id, float width, const std::function<void()>& body) {
    ImGui::SetNextWindowPos({24, 24});
    // A height of zero leaves that axis to the automatic resize, while the width stays fixed.
    ImGui::SetNextWindowSize({width, 0});
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    body();
    // ImGui requires End after every Begin, whatever Begin returned.
    ImGui::End();
  }
};

// states_ has to be initialised before screens_, which takes the list out of it. Moving the vector
// doesn't disturb the closures, since they point at the States object and not at the list.
Windows::Windows() : states_(std::make_unique<States>()), screens_(std::move(states_->screens_)) {}

// Defined here because deleting States through the unique_ptr needs its full definition, which
// only this file has.
Windows::~Windows() = default;

}  // namespace rooms_screens
