#include "shared/src/audio_echo/audio_echo.hpp"

#include <cstring>

#include "base/src/utf8.hpp"

namespace shared::audio_echo {

namespace {

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::uint64_t> u64() {
    if (bytes_.size() - at_ < 8) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes_[at_ + std::size_t(i)];
    at_ += 8;
    return v;
  }
  std::optional<std::span<const std::uint8_t>> run() {
    const auto n = u64();
    if (!n || *n > bytes_.size() - at_) return std::nullopt;
    const auto out = bytes_.subspan(at_, std::size_t(*n));
    at_ += std::size_t(*n);
    return out;
  }
  std::optional<std::string> text() {
    const auto r = run();
    if (!r || !base::utf8_valid(*r)) return std::nullopt;
    return std::string(r->begin(), r->end());
  }
  std::optional<float> f32() {
    if (bytes_.size() - at_ < 4) return std::nullopt;
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | bytes_[at_ + std::size_t(i)];
    at_ += 4;
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  // A bool or an option tag: one byte, 0 or 1.
  std::optional<bool> flag() {
    if (at_ >= bytes_.size() || bytes_[at_] > 1) return std::nullopt;
    return bytes_[at_++] == 1;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void put_run(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  put_u64(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}
void put_text(std::vector<std::uint8_t>& out, std::string_view s) {
  put_run(out, {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::uint8_t> EchoTake::encode() const {
  std::vector<std::uint8_t> out;
  out.reserve(28 + parent_id.size() + author.size() + audio_bytes.size());
  put_text(out, parent_id);
  put_text(out, author);
  std::uint32_t bits;
  std::memcpy(&bits, &duration_secs, 4);
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(bits >> (8 * i)));
  put_run(out, audio_bytes);
  return out;
}

std::optional<EchoTake> EchoTake::decode(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  EchoTake t;
  auto parent = r.text();
  if (!parent) return std::nullopt;
  auto author = r.text();
  if (!author) return std::nullopt;
  const auto secs = r.f32();
  if (!secs) return std::nullopt;
  const auto audio = r.run();
  if (!audio) return std::nullopt;
  t.parent_id = std::move(*parent);
  t.author = std::move(*author);
  t.duration_secs = *secs;
  t.audio_bytes.assign(audio->begin(), audio->end());
  return t;
}

std::vector<std::uint8_t> TakeNote::encode() const {
  std::vector<std::uint8_t> out;
  out.push_back(reviewed ? 1 : 0);
  out.push_back(feedback ? 1 : 0);
  if (feedback) put_text(out, *feedback);
  return out;
}

std::optional<TakeNote> TakeNote::decode(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  TakeNote n;
  const auto reviewed = r.flag();
  if (!reviewed) return std::nullopt;
  const auto present = r.flag();
  if (!present) return std::nullopt;
  n.reviewed = *reviewed;
  if (*present) {
    auto text = r.text();
    if (!text) return std::nullopt;
    n.feedback = std::move(*text);
  }
  return n;
}

std::optional<std::string> decode_parent_id(std::span<const std::uint8_t> bytes) { return Reader(bytes).text(); }

std::optional<std::string> decode_whole_parent_id(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  auto parent = r.text();
  if (!parent || !r.text() || !r.f32() || !r.run()) return std::nullopt;
  return parent;
}

bool is_new_for(std::string_view pin_author, std::string_view user, TakeRole role, const std::optional<TakeNote>& note) {
  const bool waits = role == TakeRole::Host || (!trimmed(user).empty() && user == pin_author);
  if (!waits) return false;
  return !note || !note->reviewed;
}

}  // namespace shared::audio_echo
