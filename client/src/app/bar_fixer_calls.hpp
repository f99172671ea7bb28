#pragma once
// The bar fixer as the rest of the application calls it: its state among the dialogs', the views
// of the application it is handed, and the calls the other steps make of it, each with those
// views (client/src/bar_fixer/bar_fixer.hpp).
#include "client/src/bar_fixer/bar_fixer.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::bar_fixer {

using app::PdfViewerApp;

// The fixer's state in the application (the dialogs own it).
BarFixerState& state(PdfViewerApp& app);
// What the fixer reads of the application and asks of it, bound to it.
Deps deps(PdfViewerApp& app);

// Whose confirmations the fixer keeps: the signed-in account's e-mail, empty when signed out.
std::string confirming_account(const PdfViewerApp& app);

shared::bar_fixer::Word confirmed_word(PdfViewerApp& app);
std::shared_ptr<const std::vector<ScorePatch>> bar_fix_patches(PdfViewerApp& app);
std::vector<std::string> audition_reading_stamp(PdfViewerApp& app);
bool read_only(PdfViewerApp& app);

bool bar_fixer_click(PdfViewerApp& app, std::size_t page, float x, float y);
void drag_start(PdfViewerApp& app, std::size_t page, float x, float y);
void drag_to(PdfViewerApp& app, float y);
std::optional<std::uint64_t> bar_fixer_hit(PdfViewerApp& app, std::size_t page, float x, float y);
void walk_history(PdfViewerApp& app, bool back);
void bar_fixer_toggle_audition(PdfViewerApp& app);
bool open_fixer_on(PdfViewerApp& app, std::size_t page, std::size_t staff, std::size_t nth);
bool open_on_first_problem(PdfViewerApp& app, const std::optional<std::set<std::size_t>>& pages);
std::pair<std::vector<std::size_t>, std::size_t> bars_in_doubt_on(PdfViewerApp& app,
                                                                  const std::optional<std::set<std::size_t>>& pages);
void bring_bar_into_view(PdfViewerApp& app, const score_reader::patch_engine::BarRef& bar);

}  // namespace client::bar_fixer
