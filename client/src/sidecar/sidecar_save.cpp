// Saving the state beside its PDF: streamed into the file, or a state's bytes encoded beforehand.
// The tables' writers are those of sidecar_write.cpp.
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "base/src/codec_templates.hpp"

#include <ostream>
#include <streambuf>

#include "base/src/atomic_file.hpp"
#include "base/src/codec.hpp"
#include "base/src/utf8.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)

namespace client::sidecar {

namespace {

// A stream buffer that hands every byte to the atomic file's sink, so the encoder writes straight
// into the temporary file (the sink buffers, so no whole image is ever held).
class SinkBuf : public std::streambuf {
 public:
  explicit SinkBuf(base::AtomicSink& sink) : sink_(sink) {}
  const std::string& failure() const { return failure_; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (!failure_.empty()) return 0;
    auto r = sink_.write(std::string_view(s, static_cast<std::size_t>(n)));
    if (!r) {
      failure_ = r.error();
      return 0;
    }
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  base::AtomicSink& sink_;
  std::string failure_;
};

// The rename is the whole guarantee: the file is not flushed to stable storage first (an autosave
// comes again within half a minute, and a flush of a sidecar that carries its whole PDF would hold
// the window up for as long as the disk takes).
base::AtomicWriteOptions sidecar_write_options(std::string* system_error) {
  return base::AtomicWriteOptions{".part", /*sync_each=*/false, system_error};
}

}  // namespace

base::Result<void> save_to_disk(SidecarState& state, const std::filesystem::path& pdf, std::string* system_error) {
  state.pdf_path = base::utf8_lossy(pdf.native());
  return base::write_file_atomic_with(
      sidecar_path(pdf),
      [&](base::AtomicSink& sink) -> base::Result<void> {
        SinkBuf buf(sink);
        std::ostream os(&buf);
        auto r = base::encode_into(state, os);
        if (!buf.failure().empty()) return base::err(buf.failure());
        return r;
      },
      sidecar_write_options(system_error));
}

base::Result<void> write_sidecar_bytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& pdf,
                                       std::string* system_error) {
  return base::write_file_atomic(sidecar_path(pdf), bytes, sidecar_write_options(system_error));
}

}  // namespace client::sidecar
