// The favourite tools' operations of the application object, over the favourites module and the
// settings.
#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"

namespace client::app {

// The favourites state and the settings may each be absent, and the change is then dropped. Before
// the scope operator, the name favorites finds the namespace and not the member, so this calls the
// module's function and not itself.
void PdfViewerApp::favorites_changed() {
  if (favorites && history) favorites::favorites_changed(*favorites, *history);
}

shared::favorites::LocalFavorites PdfViewerApp::local_favorites() const {
  return history ? favorites::local_favorites(history->config) : shared::favorites::LocalFavorites{};
}

void PdfViewerApp::adopt_favorites(const std::string& account, const shared::favorites::RemoteFavorites& remote) {
  if (favorites && history) favorites::adopt_favorites(*favorites, *history, account, remote);
}

shared::favorites::SyncPlan PdfViewerApp::apply_remote_favorites(const std::string& account,
                                                                 const shared::favorites::RemoteFavorites& remote) {
  // Nothing here means that no state was touched, not that the two lists agree.
  if (!favorites || !history) return shared::favorites::SyncPlan::Nothing;
  return favorites::apply_remote_favorites(*favorites, *history, account, remote);
}

std::vector<std::pair<model::ToolType, bool>> PdfViewerApp::favorites_picker() const {
  if (!favorites) return {};
  // Without settings the experimental audition counts as off.
  return ui::chrome::favorites_offered(favorites->ids, history && history->config.enable_experimental_audition);
}

void PdfViewerApp::rail_favorites(ui::chrome::RailDraw& column, float key_size) {
  ::client::ui::chrome::rail_favorites(column, key_size);
  // Comes after the drawing, which fills the column's output that is applied here.
  if (favorites) chrome_frame::apply_favorites_keys(::client::ui::chrome::deps(*this), column.out.favorites);
}

void PdfViewerApp::render_favorites_overlays() {
  if (favorites) chrome_frame::render_favorites_overlays(::client::ui::chrome::deps(*this), theme::active_theme());
}

namespace favorites {

// The closures hold the application by reference, so it must outlive them. They must act on the
// same state and settings that poll is given, because poll reads the owed flag and the account
// again right after a reply has been applied.
SyncCalls sync_calls(PdfViewerApp& app) {
  SyncCalls calls;
  calls.local = [&app] { return app.local_favorites(); };
  calls.adopt = [&app](const std::string& account, const RemoteFavorites& remote) {
    app.adopt_favorites(account, remote);
  };
  calls.apply_remote = [&app](const std::string& account, const RemoteFavorites& remote) {
    return app.apply_remote_favorites(account, remote);
  };
  return calls;
}

}  // namespace favorites

}  // namespace client::app
