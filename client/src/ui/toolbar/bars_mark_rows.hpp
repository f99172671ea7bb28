#pragma once
// The options bar's rows that restyle a stored mark: the chords', the notation stamps', and the
// violin's and the piano's stamps, guides and diagrams. Each row's values are the armed ones of
// the tool styles; what the user changes becomes the armed value, is handed to the settings
// writer, and reaches the mark in hand (the selected one when the row is shown for a selection,
// else the one the tool placed last) when the mark guard lets it through.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>


namespace client::ui::toolbar {
struct BarContext;
struct Row;
enum class ToolRow : uint8_t;
}  // namespace client::ui::toolbar
namespace client::ui::toolbar {
struct MarkGuard;
struct StampValues;
}  // namespace client::ui::toolbar
namespace client::tools {
enum class SelKind : uint8_t;
}
namespace shared::notation_stamp {
enum class NotationSymbol;
}
namespace shared::piano_guide {
enum class PianoGuideKind;
}
namespace shared::violin_guide {
enum class ViolinGuideKind;
}

namespace client::ui::toolbar {

struct Deps;

// The row `which` shown and carried out; false when it is not one of these rows.
bool mark_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::ToolRow which, std::uint8_t kind,
              const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx,
              const ui::toolbar::MarkGuard& guard);

// The chords' row and the instrument rows, each shown and carried out for the tool in hand or for
// the selected mark `selected` (customizing it); `kind` tells the stamps' and guides' families
// apart (the piano stamps: 0 fingering, 1 pedal; the violin stamps 0..3 and guides 0..1). The
// application's members of the same names call them, and the options bar calls those.
void draw_chords_row(const Deps& d, ui::toolbar::Row& row, const std::optional<std::string>& selected,
                     ui::toolbar::BarContext& ctx);
void draw_violin_stamp_row(const Deps& d, ui::toolbar::Row& row, std::uint8_t kind,
                           const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx);
shared::violin_guide::ViolinGuideKind violin_guide_kind(std::uint8_t row_kind);
void draw_violin_guide_row(const Deps& d, ui::toolbar::Row& row, shared::violin_guide::ViolinGuideKind kind,
                           const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx);
void draw_violin_fingerboard_row(const Deps& d, ui::toolbar::Row& row, const std::optional<std::string>& selected,
                                 ui::toolbar::BarContext& ctx);
void draw_violin_harmonic_row(const Deps& d, ui::toolbar::Row& row, const std::optional<std::string>& selected,
                              ui::toolbar::BarContext& ctx);
void draw_piano_stamp_row(const Deps& d, ui::toolbar::Row& row, std::uint8_t kind,
                          const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx);
// The piano guide kind of the options bar's row kind: 0 pedal line, 1 substitution, 2 hands.
shared::piano_guide::PianoGuideKind piano_guide_kind(std::uint8_t row_kind);
void draw_piano_guide_row(const Deps& d, ui::toolbar::Row& row, shared::piano_guide::PianoGuideKind kind,
                          const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx);
// `tool`: the touch stamp or the harmony.
void draw_piano_mark_row(const Deps& d, ui::toolbar::Row& row, tools::ToolType tool,
                         const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx);

// The tool's one stamp colour and size (which every stamp tool shares) written to the six stamp
// keys and saved, then given to the piano stamp, the piano mark or the violin stamp in hand: the
// current selection when it is one of that kind, else the mark placed last when it is; a record
// rewritten raises the options bar's changed flag in `ctx`.
void apply_piano_stamp_style(const Deps& d, ui::toolbar::BarContext& ctx);
void apply_piano_mark_style(const Deps& d, ui::toolbar::BarContext& ctx);
void apply_violin_stamp_style(const Deps& d, ui::toolbar::BarContext& ctx);

// A selected harmonic (`id`) shows its own style and colour, and the tool takes them; any other
// mark leaves the tool as it is.
void lend_harmonic_look(const Deps& d, const std::string& id);
// A selected piano guide (`id`) lends the tool its half-pedal and dashed flags, colour and width.
void lend_piano_guide_look(const Deps& d, const std::string& id);
// A selected string guide (`id`) lends the tool its style, colour and width; any other mark nothing.
void lend_violin_guide_look(const Deps& d, const std::string& id);
// A selected piano mark, piano stamp or violin stamp (`id`, of `kind`) lends the armed stamp its
// colour and size (a piano finger marked for a hand its size alone); any other mark nothing.
void lend_stamp_look(const Deps& d, tools::SelKind kind, const std::string& id);

// The notation row's mark held from its recents (none when none is).
std::optional<shared::notation_stamp::NotationSymbol> notation_held(const Deps& d);

}  // namespace client::ui::toolbar
