#pragma once
// A loaded score PDF, asked for pages one at a time. Used by one thread at a time.
#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"
#include "score_reader/src/pdf/geometry.hpp"
#include "score_reader/src/pdf/overrides.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf {

class Observer;

enum class ExtractErrorKind : uint8_t { PasswordProtected, Unreadable };

struct ExtractError {
  ExtractErrorKind kind = ExtractErrorKind::Unreadable;
  std::string message;  // the parser's message, for Unreadable
  // "the PDF is protected by a password" / "the PDF could not be read: {message}"
  std::string text() const;
};

class ScorePdf {
 public:
  // Parses the bytes (copied); the error's text is the Result's sentence, `why` gets the kind.
  static base::Result<ScorePdf> load(std::span<const uint8_t> bytes, ExtractError* why = nullptr);
  // The same, keeping the bytes given rather than a copy of them (a file just read is not
  // copied a second time).
  static base::Result<ScorePdf> load(std::vector<uint8_t>&& bytes, ExtractError* why = nullptr);
  // The same, reading the shared bytes in place and holding them while the document lives; they
  // must not change meanwhile.
  static base::Result<ScorePdf> load(std::shared_ptr<const std::vector<uint8_t>> bytes, ExtractError* why = nullptr);
  // The same for a file's bytes, shared: one not read into memory yet is read from the file where
  // its objects lie (a long score is never held whole), one read is read in place. Taken only as
  // itself, so that a plain buffer still goes to the forms above.
  static base::Result<ScorePdf> load(const std::same_as<base::SharedBytes> auto& bytes, ExtractError* why = nullptr) {
    return load_shared(bytes, why);
  }

  ScorePdf(ScorePdf&&) noexcept;
  ScorePdf& operator=(ScorePdf&&) noexcept;
  ~ScorePdf();

  std::size_t page_count() const;
  // The primitives of page `index` (from 0) in the process-wide reading mode; never fails.
  primitives::PagePrimitives page(std::size_t index) const;
  primitives::PagePrimitives page_shaped(std::size_t index, bool blind) const;
  // The page driver; an observer, when given, watches the interpreter, and `plain_blobs`, when
  // given, receives the filled shapes the page would hold under no producer's rules.
  primitives::PagePrimitives page_made_by(std::size_t index, const std::string& producer, bool blind,
                                          Observer* observer = nullptr,
                                          std::vector<primitives::Blob>* plain_blobs = nullptr) const;
  ShownPage shown_page(std::size_t index) const;
  // How many pages' objects a walk over every page holds at most before letting them go.
  static constexpr std::size_t kPagesHeld = 16;
  // Lets go of the objects read for the pages so far (a reading of many pages calls this between
  // pages, so that it holds a few pages' objects, not the whole file's); nothing while changes
  // are being made to the document.
  void forget_read_objects() const;

  // The cleaned Creator and Producer entries joined by " · ".
  std::string producer() const;
  // Base font names of every font dictionary, without subset tags, sorted and distinct.
  std::vector<std::string> font_names() const;
  // Optional-content groups off in the default configuration.
  const std::vector<ObjRef>& off_groups() const;

  void set_overrides(GlyphOverrides overrides);
  void set_system_overrides(std::vector<SystemOverride> overrides);

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  static base::Result<ScorePdf> load_shared(const base::SharedBytes& bytes, ExtractError* why);
  explicit ScorePdf(std::unique_ptr<Impl> impl);
  // Parses the bytes `impl` holds.
  static base::Result<ScorePdf> opened(std::unique_ptr<Impl> impl, ExtractError* why);
  std::unique_ptr<Impl> impl_;
};

// Cleaning applied to every part of the producer words and to the joined text.
std::string clip_producer(std::string_view text);

}  // namespace score_reader::pdf
