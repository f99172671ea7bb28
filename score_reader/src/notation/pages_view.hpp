#pragma once
// A score's pages read where they lie, and the pages a whole-score step changes beside them.
//
// `PagesView` shows a list of pages without owning them: a reading's own vector, or a list of
// pages each of which is the reading's or a changed copy. It is as cheap to pass as a span and
// must not outlive the pages it shows.
//
// `EditedPages` is such a list that the assembly's steps change: a page stays the reading's own
// until a step changes it, and only then is copied, so a step that changes a few pages of a long
// score holds those few twice, not the whole score; the reading itself is never written.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "score_reader/src/notation/page.hpp"

namespace score_reader::notation {

class PagesView {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = PageNotation;
    using difference_type = std::ptrdiff_t;
    using pointer = const PageNotation*;
    using reference = const PageNotation&;

    iterator() = default;
    iterator(const PageNotation* whole, const PageNotation* const* each, difference_type i) noexcept
        : whole_(whole), each_(each), i_(i) {}
    reference operator*() const noexcept { return each_ ? *each_[i_] : whole_[i_]; }
    pointer operator->() const noexcept { return &**this; }
    reference operator[](difference_type n) const noexcept { return *(*this + n); }
    iterator& operator++() noexcept { return ++i_, *this; }
    iterator operator++(int) noexcept { iterator t = *this; ++i_; return t; }
    iterator& operator--() noexcept { return --i_, *this; }
    iterator operator--(int) noexcept { iterator t = *this; --i_; return t; }
    iterator& operator+=(difference_type n) noexcept { return i_ += n, *this; }
    iterator& operator-=(difference_type n) noexcept { return i_ -= n, *this; }
    friend iterator operator+(iterator a, difference_type n) noexcept { return a += n; }
    friend iterator operator+(difference_type n, iterator a) noexcept { return a += n; }
    friend iterator operator-(iterator a, difference_type n) noexcept { return a -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) noexcept { return a.i_ - b.i_; }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.i_ == b.i_; }
    friend auto operator<=>(const iterator& a, const iterator& b) noexcept { return a.i_ <=> b.i_; }

   private:
    const PageNotation* whole_ = nullptr;
    const PageNotation* const* each_ = nullptr;
    difference_type i_ = 0;
  };
  using const_iterator = iterator;
  using value_type = PageNotation;
  using size_type = std::size_t;

  PagesView() = default;
  // A reading's own pages (implicit: every function that reads pages takes a vector of them too).
  PagesView(const std::vector<PageNotation>& pages) noexcept : whole_(pages.data()), size_(pages.size()) {}
  // Pages written out in a call, as `f({page})`: the list lives until the call's end, as the
  // vector it stands for would (never keep such a view beyond the call).
  PagesView(std::initializer_list<PageNotation> pages) noexcept : size_(pages.size()) { whole_ = std::data(pages); }
  // Pages that lie apart, one pointer each.
  explicit PagesView(const std::vector<const PageNotation*>& pages) noexcept
      : each_(pages.data()), size_(pages.size()) {}

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const PageNotation& operator[](std::size_t i) const noexcept { return each_ ? *each_[i] : whole_[i]; }
  const PageNotation& front() const noexcept { return (*this)[0]; }
  const PageNotation& back() const noexcept { return (*this)[size_ - 1]; }
  iterator begin() const noexcept { return {whole_, each_, 0}; }
  iterator end() const noexcept { return {whole_, each_, static_cast<std::ptrdiff_t>(size_)}; }

  // The pages copied into a list of their own.
  std::vector<PageNotation> copied() const { return std::vector<PageNotation>(begin(), end()); }

 private:
  const PageNotation* whole_ = nullptr;
  const PageNotation* const* each_ = nullptr;
  std::size_t size_ = 0;
};

class EditedPages {
 public:
  explicit EditedPages(PagesView reading) : own_(reading.size()) {
    at_.reserve(reading.size());
    for (const PageNotation& p : reading) at_.push_back(&p);
  }
  EditedPages(EditedPages&&) noexcept = default;
  EditedPages& operator=(EditedPages&&) noexcept = default;
  // A copy would show the other's changed pages, which it does not own.
  EditedPages(const EditedPages&) = delete;
  EditedPages& operator=(const EditedPages&) = delete;

  std::size_t size() const noexcept { return at_.size(); }
  const PageNotation& operator[](std::size_t p) const noexcept { return *at_[p]; }
  PagesView view() const noexcept { return PagesView(at_); }
  operator PagesView() const noexcept { return view(); }

  // Page p, to change in place: copied from the reading the first time it is asked for.
  PageNotation& edit(std::size_t p) {
    if (!own_[p]) {
      own_[p] = std::make_unique<PageNotation>(*at_[p]);
      at_[p] = own_[p].get();
    }
    return *own_[p];
  }
  // Page p replaced whole.
  void set(std::size_t p, PageNotation page) {
    if (own_[p]) {
      *own_[p] = std::move(page);
      return;
    }
    own_[p] = std::make_unique<PageNotation>(std::move(page));
    at_[p] = own_[p].get();
  }
  // How many pages a step changed.
  std::size_t changed() const noexcept {
    std::size_t n = 0;
    for (const auto& o : own_) n += o != nullptr;
    return n;
  }

 private:
  std::vector<const PageNotation*> at_;
  std::vector<std::unique_ptr<PageNotation>> own_;  // per page: its changed copy, or none
};

}  // namespace score_reader::notation
