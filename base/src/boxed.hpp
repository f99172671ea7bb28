#pragma once
// An optional value kept on the heap: a pointer's width in its owner when empty, for a large
// value that is rarely there (a record held by the thousand pays for the empty ones). It reads,
// writes, copies and compares as the value or its absence, as an optional does, and the record
// codecs store it exactly as they store an optional.
#include <memory>
#include <optional>
#include <utility>

namespace base {

template <class T>
class Boxed {
 public:
  using value_type = T;

  Boxed() = default;
  Boxed(std::nullopt_t) {}
  Boxed(const T& v) : p_(std::make_unique<T>(v)) {}
  Boxed(T&& v) : p_(std::make_unique<T>(std::move(v))) {}
  Boxed(const std::optional<T>& v) : p_(v ? std::make_unique<T>(*v) : nullptr) {}
  Boxed(std::optional<T>&& v) : p_(v ? std::make_unique<T>(std::move(*v)) : nullptr) {}
  Boxed(const Boxed& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  ~Boxed() = default;

  Boxed& operator=(const Boxed& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  Boxed& operator=(std::nullopt_t) {
    p_.reset();
    return *this;
  }
  Boxed& operator=(const T& v) {
    emplace(v);
    return *this;
  }
  Boxed& operator=(T&& v) {
    emplace(std::move(v));
    return *this;
  }
  Boxed& operator=(const std::optional<T>& v) {
    if (v)
      emplace(*v);
    else
      p_.reset();
    return *this;
  }
  Boxed& operator=(std::optional<T>&& v) {
    if (v)
      emplace(std::move(*v));
    else
      p_.reset();
    return *this;
  }

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  void reset() { p_.reset(); }
  template <class... A>
  T& emplace(A&&... a) {
    // Made before the old value goes: the new one may be built from it.
    auto made = std::make_unique<T>(std::forward<A>(a)...);
    p_ = std::move(made);
    return *p_;
  }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || *a == *b;
  }
  friend bool operator==(const Boxed& a, std::nullopt_t) { return !a.has_value(); }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace base
