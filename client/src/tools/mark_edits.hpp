#pragma once
// The edits of whole marks that the page tools ask of the application object: opening a text for
// editing, placing a voice highlight and placing a slur. The application carries each out with
// the function of its module (`begin_text_edit`, `place_voice_mark`, `place_ligado_returning_id`);
// a target without it (the tools' own tests) calls that function itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/model/marks.hpp"

namespace client::tools {

class MarkEdits {
 public:
  virtual ~MarkEdits() = default;
  // The text mark `id` opened in the text editor; true when the edit started.
  virtual bool begin_text_edit(const std::string& id) const = 0;
  // A voice highlight through the drawn points (page fractions of the view); true when placed.
  virtual bool place_voice_mark(std::uint16_t page, const std::vector<model::Point>& points) const = 0;
  // A slur from `start` to `end` (page fractions of the view) on a page shown `w` × `h` points;
  // the new slur's id.
  virtual std::string place_ligado_returning_id(std::uint16_t page, std::optional<model::Point> end,
                                                model::Point start, float w, float h) const = 0;
};

}  // namespace client::tools
