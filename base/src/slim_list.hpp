/*
 * Keeps a list behind a single pointer to a heap block that starts with a length and a room count
 * and goes on with the elements. Additions build the element in the spare room past the end, and
 * when there is none `regrow` moves everything to a new block, so pointers and iterators into the
 * list die then. Insertions in the middle append first and then rotate the new elements into
 * place. A null pointer is the empty list with no storage, which readers must allow for; a cleared
 * list is empty too but keeps its block.
 */
#pragma once
// A list a pointer wide: its length, room and elements live in one heap block, and an empty list
// holds none. For records held by the ten thousand with many lists that are mostly empty (a
// standard vector is three pointers wide, empty or not). It reads, writes, copies and compares as
// a vector of its elements does, and the record codecs store it exactly as they store a vector.
// Its iterators are plain pointers, so it is a contiguous range (spans, sorts, searches).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

template <class T>
class SlimList {
  static_assert(!std::is_same_v<T, bool>, "a list of flags is a vector of bytes");
  // Blocks come from plain `operator new`, which promises no stricter alignment than this.
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  SlimList() noexcept = default;
  SlimList(std::initializer_list<T> items) { append_copies(items.begin(), items.end()); }
  // The constraint keeps a call with two integers, such as `SlimList<int>(3, 5)`, on the
  // count-and-value constructor: an integer is not an input iterator.
  template <std::input_iterator I>
  SlimList(I first, I last) {
    assign(first, last);
  }
  explicit SlimList(size_type n) { resize(n); }
  SlimList(size_type n, const T& v) { resize(n, v); }
  SlimList(const std::vector<T>& v) { append_copies(v.begin(), v.end()); }
  SlimList(const SlimList& o) { append_copies(o.begin(), o.end()); }
  SlimList(SlimList&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
  ~SlimList() { release(); }

  // The copy is complete before the swap, so a copy that throws leaves this list as it was; the
  // old elements go with `copy`.
  SlimList& operator=(const SlimList& o) {
    if (this != &o) {
      SlimList copy(o);
      swap(copy);
    }
    return *this;
  }
  SlimList& operator=(SlimList&& o) noexcept {
    // Without this test a self-move would free the block it is about to take.
    if (this != &o) {
      release();
      block_ = std::exchange(o.block_, nullptr);
    }
    return *this;
  }
  SlimList& operator=(std::initializer_list<T> items) {
    SlimList made(items);
    swap(made);
    return *this;
  }
  SlimList& operator=(const std::vector<T>& v) {
    SlimList made(v);
    swap(made);
    return *this;
  }

  size_type size() const noexcept { return block_ ? block_->size : 0; }
  bool empty() const noexcept { return size() == 0; }
  size_type capacity() const noexcept { return block_ ? block_->room : 0; }
  size_type max_size() const noexcept { return UINT32_MAX; }

  T* data() noexcept { return block_ ? items(block_) : nullptr; }
  const T* data() const noexcept { return block_ ? items(block_) : nullptr; }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  T& operator[](size_type i) { return data()[i]; }
  const T& operator[](size_type i) const { return data()[i]; }
  T& at(size_type i) {
    if (i >= size()) throw std::out_of_range("list index");
    return data()[i];
  }
  const T& at(size_type i) const {
    if (i >= size()) throw std::out_of_range("list index");
    return data()[i];
  }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  // Grows to exactly `n`, not by doubling, so calling it before each single addition would move
  // all elements every time.
  void reserve(size_type n) {
    if (n > capacity()) regrow(n);
  }
  void shrink_to_fit() {
    if (empty())
      release();
    else if (capacity() > size())
      regrow(size());
  }
  void clear() noexcept {
    if (!block_) return;
    std::destroy(begin(), end());
    block_->size = 0;
  }

  void push_back(const T& v) { emplace_back(v); }
  void push_back(T&& v) { emplace_back(std::move(v)); }
  template <class... A>
  T& emplace_back(A&&... a) {
    if (size() == capacity()) {
      // Made first: the new element may be built from one of the old ones.
      T made(std::forward<A>(a)...);
      regrow(grown());
      return construct_last(std::move(made));
    }
    return construct_last(std::forward<A>(a)...);
  }
  void pop_back() {
    std::destroy_at(&back());
    --block_->size;
  }

  // Added elements are value-initialized, so numbers start at zero. Shrinking destroys the tail
  // but keeps the room.
  void resize(size_type n) {
    if (n < size()) {
      std::destroy(begin() + n, end());
      block_->size = static_cast<std::uint32_t>(n);
      return;
    }
    reserve(n);
    while (size() < n) construct_last();
  }
  void resize(size_type n, const T& v) {
    if (n < size()) {
      resize(n);
      return;
    }
    const T fill = v;  // `v` may be one of the elements a regrowth moves
    reserve(n);
    while (size() < n) construct_last(fill);
  }

  // The range must not come from this list, since `clear` destroys the elements before they are
  // read.
  template <std::input_iterator I>
  void assign(I first, I last) {
    clear();
    if constexpr (std::forward_iterator<I>) reserve(static_cast<size_type>(std::distance(first, last)));
    for (; first != last; ++first) emplace_back(*first);
  }
  void assign(size_type n, const T& v) {
    // `v` may be an element that `clear` destroys.
    const T fill = v;
    clear();
    resize(n, fill);
  }

  iterator insert(const_iterator at, const T& v) { return emplace(at, v); }
  iterator insert(const_iterator at, T&& v) { return emplace(at, std::move(v)); }
  // Appends, then rotates the last element down to its place: x put at index 1 of a b c gives a b
  // c x, then a x b c. The place is kept as an index because a regrowth would leave `at` pointing
  // into the freed block.
  template <class... A>
  iterator emplace(const_iterator at, A&&... a) {
    const size_type i = static_cast<size_type>(at - begin());
    emplace_back(std::forward<A>(a)...);
    std::rotate(begin() + i, end() - 1, end());
    return begin() + i;
  }
  template <std::input_iterator I>
  iterator insert(const_iterator at, I first, I last) {
    const size_type i = static_cast<size_type>(at - begin());
    const size_type before = size();
    if constexpr (std::forward_iterator<I>) {
      // The range may be this list's own: it is copied out before anything moves.
      std::vector<T> added(first, last);
      reserve(before + added.size());
      for (T& e : added) construct_last(std::move(e));
    } else {
      for (; first != last; ++first) emplace_back(*first);
    }
    // The new elements lie from `before` to the end; this brings them ahead of those that were at
    // `i` and after, both groups in order.
    std::rotate(begin() + i, begin() + before, end());
    return begin() + i;
  }
  iterator insert(const_iterator at, std::initializer_list<T> items) { return insert(at, items.begin(), items.end()); }
  iterator insert(const_iterator at, size_type n, const T& v) {
    const size_type i = static_cast<size_type>(at - begin());
    const size_type before = size();
    // Copied because `v` may lie in the block that `reserve` replaces.
    const T fill = v;
    reserve(before + n);
    for (size_type k = 0; k < n; ++k) construct_last(fill);
    std::rotate(begin() + i, begin() + before, end());
    return begin() + i;
  }

  iterator erase(const_iterator at) { return erase(at, at + 1); }
  // Moves the tail down over the gap and destroys what is left at the end: taking indexes 1 and 2
  // out of 1 2 3 4 moves 4 to index 1 and leaves a size of 2. The room stays as it was.
  iterator erase(const_iterator first, const_iterator last) {
    T* from = begin() + (first - begin());
    T* to = begin() + (last - begin());
    // A list without a block can only come here with an empty range, and the size written below
    // needs a block.
    if (from == to) return from;
    T* kept_end = std::move(to, end(), from);
    std::destroy(kept_end, end());
    block_->size = static_cast<std::uint32_t>(kept_end - begin());
    return from;
  }

  void swap(SlimList& o) noexcept { std::swap(block_, o.block_); }
  friend void swap(SlimList& a, SlimList& b) noexcept { a.swap(b); }

  std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const SlimList& a, const SlimList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator<(const SlimList& a, const SlimList& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  }
  template <class P>
  friend size_type erase_if(SlimList& list, P pred) {
    T* kept_end = std::remove_if(list.begin(), list.end(), pred);
    const size_type gone = static_cast<size_type>(list.end() - kept_end);
    list.erase(kept_end, list.end());
    return gone;
  }
  template <class U>
  friend size_type erase(SlimList& list, const U& value) {
    return erase_if(list, [&](const T& e) { return e == value; });
  }

 private:
  struct Block {
    std::uint32_t size;
    std::uint32_t room;
  };
  // Where the elements start: the header's size rounded up to their alignment. With 8 bytes of
  // header, an alignment of 4 or 8 gives 8 and one of 16 gives (8 + 15) / 16 * 16 = 16.
  static constexpr std::size_t kItemsAt = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);

  static T* items(Block* b) { return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(b) + kItemsAt)); }
  static const T* items(const Block* b) {
    return std::launder(reinterpret_cast<const T*>(reinterpret_cast<const char*>(b) + kItemsAt));
  }
  // Builds an element in the room after the last one (there is room); it counts once built.
  template <class... A>
  T& construct_last(A&&... a) {
    T* at = new (items(block_) + block_->size) T(std::forward<A>(a)...);
    ++block_->size;
    return *at;
  }
  size_type grown() const { return capacity() == 0 ? 1 : capacity() * 2; }

  // Moves the elements to a block with room for `room` of them.
  void regrow(size_type room) {
    // Checked before the casts to 32 bits, which would otherwise wrap: doubling a room of
    // 2147483648 gives 4294967296, one past the limit.
    if (room > max_size()) throw std::length_error("list too long");
    auto* fresh = static_cast<Block*>(::operator new(kItemsAt + room * sizeof(T)));
    fresh->size = 0;
    fresh->room = static_cast<std::uint32_t>(room);
    if (block_) {
      T* to = items(fresh);
      for (T& e : *this) {
        // Copied instead when the move may throw and a copy exists, so the old elements stay whole
        // if one fails.
        new (to++) T(std::move_if_noexcept(e));
        ++fresh->size;
      }
    }
    // Destroys the moved-from elements and frees their block; until here the old one was still in
    // place.
    release();
    block_ = fresh;
  }
  // Walks the range twice, so it needs forward iterators, and an empty range allocates nothing.
  template <class I>
  void append_copies(I first, I last) {
    const auto n = static_cast<size_type>(std::distance(first, last));
    if (n == 0) return;
    reserve(size() + n);
    for (; first != last; ++first) construct_last(*first);
  }
  void release() noexcept {
    if (!block_) return;
    std::destroy(begin(), end());
    ::operator delete(block_);
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

}  // namespace base
