#pragma once
// Failures are values: a Result<T> holds either the value or an error whose text is already a
// sentence for the user. Exceptions never cross a module boundary.
#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace base {

// The error side of a Result: the sentence shown to the user.
struct Error {
  std::string message;
};

// Returned by `err(...)`; converts to any Result<T>.
struct Unexpected {
  std::string message;
};

inline Unexpected err(std::string message) { return Unexpected{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(const T& v) : data_(std::in_place_index<0>, v) {}
  Result(T&& v) : data_(std::in_place_index<0>, std::move(v)) {}
  template <class U>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
           !std::is_same_v<std::remove_cvref_t<U>, Unexpected> && !std::is_same_v<std::remove_cvref_t<U>, T>)
      Result(U&& v)
      : data_(std::in_place_index<0>, std::forward<U>(v)) {}
  Result(Unexpected e) : data_(std::in_place_index<1>, Error{std::move(e.message)}) {}

  bool has_value() const { return data_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    assert(has_value());
    return std::get<0>(data_);
  }
  const T& value() const& {
    assert(has_value());
    return std::get<0>(data_);
  }
  T&& value() && {
    assert(has_value());
    return std::get<0>(std::move(data_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? std::get<0>(data_) : static_cast<T>(std::forward<U>(fallback));
  }

  // The sentence; only meaningful when there is no value.
  const std::string& error() const {
    assert(!has_value());
    return std::get<1>(data_).message;
  }

 private:
  std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;
  Result() = default;
  Result(Unexpected e) : error_(std::move(e.message)), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  void value() const { assert(has_value()); }
  const std::string& error() const {
    assert(failed_);
    return error_;
  }

 private:
  std::string error_;
  bool failed_ = false;
};

inline Result<void> ok() { return {}; }

}  // namespace base

// Early return on failure: `TRY_VOID(step());` or `auto v = TRY(step());` (a GNU statement
// expression, which g++ and clang both accept).
#define TESSALINE_TRY(expr)                                                  \
  ({                                                                         \
    auto&& _tessaline_r = (expr);                                            \
    if (!_tessaline_r.has_value()) return ::base::err(_tessaline_r.error()); \
    std::move(*_tessaline_r);                                                \
  })
#define TESSALINE_TRY_VOID(expr)                                             \
  do {                                                                       \
    auto&& _tessaline_r = (expr);                                            \
    if (!_tessaline_r.has_value()) return ::base::err(_tessaline_r.error()); \
  } while (0)
