/*
 * Turns what a user types into a page box into zero-based page indices or a reason for refusing
 * it, and words both outcomes. parse() first evens out dashes, settles the all-pages case and
 * picks out minus signs, then leaves the grammar to the page_selection parser. That parser's
 * errors pass through from() into the PagesError kinds that message() puts into sentences. An
 * absent set means all pages throughout, and the shift back to numbers from 1 happens in label().
 */
#include "shared/src/score_transpose/pages.hpp"

#include <fmt/format.h>

#include <vector>

#include "base/src/ascii.hpp"
#include "shared/src/page_selection/page_selection.hpp"

namespace shared::score_transpose {

namespace {

namespace pv = shared::page_selection;

constexpr std::string_view kGrammar = "Use page numbers and ranges, like 1, 3-5.";

// A part that begins with a minus sign before a digit names a page below 1.
bool negative(std::string_view text) {
  // Looks at the text one comma-separated part at a time, so "1, -3" is caught at its second part.
  // "3-5" passes because its minus is not in front, and "-x" passes because no digit follows; both
  // are left to the parser.
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    std::string_view part = base::trim_ascii_blanks(text.substr(at, comma == std::string_view::npos ? text.npos : comma - at));
    if (!part.empty() && part.front() == '-') {
      part = base::trim_ascii_blanks(part.substr(1));
      if (!part.empty() && part.front() >= '0' && part.front() <= '9') return true;
    }
    if (comma == std::string_view::npos) return false;
    at = comma + 1;
  }
}

// Two kinds fold into BadText: an empty entry carries no text, which makes message() show the
// grammar sentence alone. The visitor has no catch-all, so a new alternative in SelectionError
// will not compile until it is mapped here.
PagesError from(const pv::SelectionError& e) {
  struct V {
    PagesError operator()(const pv::SelectionError::Empty&) const { return {PagesError::BadText{}}; }
    PagesError operator()(const pv::SelectionError::NotANumber& n) const { return {PagesError::BadText{n.entry}}; }
    PagesError operator()(const pv::SelectionError::Zero&) const { return {PagesError::PageZero{}}; }
    PagesError operator()(const pv::SelectionError::PastEnd& p) const { return {PagesError::PastTheEnd{p.page, p.page_count}}; }
    PagesError operator()(const pv::SelectionError::Backwards& b) const { return {PagesError::Backwards{b.first, b.last}}; }
  };
  return std::visit(V{}, e.kind);
}

}  // namespace

std::string PagesError::message() const {
  struct V {
    std::string operator()(const BadText& b) const {
      if (b.text.empty()) return std::string(kGrammar);
      return fmt::format("\u201C{}\u201D is not a page or range. {}", b.text, kGrammar);
    }
    std::string operator()(const PageZero&) const { return "Pages are numbered from 1."; }
    std::string operator()(const NegativePage&) const { return "Pages are numbered from 1."; }
    std::string operator()(const Backwards& r) const {
      // The numbered placeholders swap the ends for the advice: 5-3 yields "write it 3-5".
      return fmt::format("The range {0}-{1} runs backwards: write it {1}-{0}.", r.first, r.last);
    }
    std::string operator()(const PastTheEnd& p) const {
      return fmt::format("Page {} is past the last page ({}).", p.page, p.page_count);
    }
  };
  return std::visit(V{}, kind);
}

std::variant<PageSelection, PagesError> PageSelection::parse(std::string_view typed, std::size_t page_count) {
  std::string text;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // An en dash takes three bytes in UTF-8; the loop's own step covers one and the extra 2 skips
    // the rest. Without it the tail bytes would land in the text as stray characters.
    if (typed.substr(i).starts_with("\u2013")) {
      text.push_back('-');
      i += 2;
    } else {
      text.push_back(typed[i]);
    }
  }
  const std::string_view t = base::trim_ascii_blanks(text);
  if (t.empty() || base::ascii_lower(t) == "all") return PageSelection{};
  // Runs before the parser so that "-3" gets the page-numbering sentence. Dashes are already
  // replaced, so a leading en dash counts as a minus too.
  if (negative(t)) return PagesError{PagesError::NegativePage{}};
  auto read = pv::parse_page_selection(t, page_count);
  if (const auto* e = std::get_if<pv::SelectionError>(&read)) return from(*e);
  const auto& list = std::get<std::vector<std::size_t>>(read);
  // The set sorts the indices and drops repeats; label() relies on that order to find runs.
  return PageSelection{std::set<std::size_t>(list.begin(), list.end())};
}

std::string PageSelection::label() const {
  if (!pages) return "All pages";
  std::string joined;
  for (auto it = pages->begin(); it != pages->end();) {
    // Each pass takes one run of consecutive indices and moves the iterator beyond it. Indices {0,
    // 2, 3, 4} give first = last = 0, then first = 2 and last = 4, hence "Pages 1, 3–5".
    const std::size_t first = *it;
    std::size_t last = first;
    ++it;
    while (it != pages->end() && *it == last + 1) last = *it++;
    if (!joined.empty()) joined += ", ";
    joined += first == last ? fmt::format("{}", first + 1) : fmt::format("{}\u2013{}", first + 1, last + 1);
  }
  return fmt::format("{} {}", pages->size() == 1 ? "Page" : "Pages", joined);
}

}  // namespace shared::score_transpose
