/*
 * Turns a stamp's symbol into its drawn text by using the enum value as an index, so each table
 * must keep its enum's declaration order and length.
 */
#include "client/src/model/stamps.hpp"

namespace client::model {

std::string_view label(ZorvFinger f) {
  static constexpr std::array<std::string_view, 5> k = {"p", "i", "m", "a", "X"};
  return k[static_cast<std::size_t>(f)];
}
std::string_view label(LhFinger f) {
  // F0 is declared fifth, so "0" sits at index 4, after "4".
  static constexpr std::array<std::string_view, 6> k = {"1", "2", "3", "4", "0", "X"};
  return k[static_cast<std::size_t>(f)];
}
std::string_view label(StringNumber n) {
  static constexpr std::array<std::string_view, 7> k = {"1", "2", "3", "4", "5", "6", "X"};
  return k[static_cast<std::size_t>(n)];
}
std::string_view label(Accidental a) {
  static constexpr std::array<std::string_view, 3> k = {"\u266f", "\u266d", "\u266e"};
  return k[static_cast<std::size_t>(a)];
}

}  // namespace client::model
