// The network thread over wss:// against a small TLS WebSocket server on loopback, whose
// certificate is made for the test and trusted through SSL_CERT_FILE (OpenSSL reads it when the
// thread loads the system's authorities).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/src/sync/net_thread.hpp"
#include "tests/support/eventually.hpp"

namespace rm = shared::room_messages;
using client::sync::spawn_network_thread;

namespace {

// A self-signed certificate for the name "localhost" only, written as PEM to `cert_path`.
struct Certificate {
  // Both objects are owned here and freed by the destructor; X509_set_pubkey takes its own
  // reference to the key, so freeing each once is right.
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string cert_path;

  explicit Certificate(const std::string& path) : cert_path(path) {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that may carry the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The validity starts an hour in the past, so a small clock difference cannot make the
    // certificate not yet valid, and it ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                               -1, 0);
    // Issuer and subject are the same name, and the key signs its own certificate, so a client
    // trusts it only if this very certificate is among its authorities.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      // X509_add_ext stores a copy, so the extension made here still has to be freed; -1 appends
      // it at the end.
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // The signature covers all the fields above, so it comes last: a change made after it would
    // invalidate the certificate.
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen(cert_path.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
  ~Certificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
    std::filesystem::remove(cert_path);
  }
};

std::string base64(const unsigned char* data, int size) {
  // Every 3 bytes, or part of them, become 4 characters, and EVP_EncodeBlock also writes a closing
  // NUL. For a 20-byte digest that is 4 * 7 + 1 = 29 bytes, and the resize to the returned 28
  // drops the NUL.
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  out.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, size));
  return out;
}

// Takes one connection: the TLS handshake, the WebSocket upgrade, then frames until the client
// closes (answering pings and the close). Records what the client showed.
class TlsRoom {
 public:
  explicit TlsRoom(const Certificate& certificate) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, certificate.cert);
    SSL_CTX_use_PrivateKey(ctx_, certificate.key);
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 4);
    // Port 0 was bound, so the kernel picked a free one; getsockname tells which, and port() hands
    // it to the test for its URL.
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last because serve() uses the context and the listener. The socket already
    // listens, so a client may connect before the thread reaches accept().
    thread_ = std::thread([this] { serve(); });
  }
  ~TlsRoom() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // The join waits for serve() to return, so a client still connected must go before the room
    // does. The context is freed only afterwards, as serve() builds its session from it.
    thread_.join();
    SSL_CTX_free(ctx_);
  }
  uint16_t port() const { return port_; }

  std::atomic<bool> handshake_done{false};  // the TLS handshake ended, one way or the other
  std::atomic<bool> handshake_ok{false};
  std::atomic<bool> closed{false};  // the client sent its closing frame

  // Runs `fn` under the lock that guards what the server thread records.
  template <class Fn>
  auto locked(Fn fn) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fn();
  }

  // The getters return copies made under the lock, so a test can keep a result while the server
  // thread goes on recording.
  std::string server_name() const { return locked([&] { return server_name_; }); }
  std::string request_line() const { return locked([&] { return request_line_; }); }
  std::vector<std::vector<uint8_t>> binary_frames() const { return locked([&] { return frames_; }); }

 private:
  bool read_exact(SSL* ssl, uint8_t* out, size_t n) {
    while (n > 0) {
      // SSL_read may give fewer bytes than asked for, hence the loop; zero or less means the
      // stream ended or failed. With n at 0 nothing is read and the result is true, which is how
      // empty payloads pass.
      const int got = SSL_read(ssl, out, static_cast<int>(n));
      if (got <= 0) return false;
      out += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }

  void serve() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    // A client that rejects the certificate breaks off the handshake, so SSL_accept does not
    // return 1 and exchange() never runs.
    const bool ok = SSL_accept(ssl) == 1;
    if (const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name))
      locked([&] { return server_name_ = name; });
    // The result is stored before handshake_done is raised, so a test that has seen handshake_done
    // may read handshake_ok and the server name at once.
    handshake_ok = ok;
    handshake_done = true;
    if (ok) exchange(ssl);
    SSL_free(ssl);
    ::close(fd);
  }

  void exchange(SSL* ssl) {
    // The request is read one byte at a time up to the blank line, so that no byte of a frame sent
    // right behind it is swallowed.
    std::string request;
    char c;
    while (request.find("\r\n\r\n") == std::string::npos && SSL_read(ssl, &c, 1) == 1) request += c;
    locked([&] { return request_line_ = request.substr(0, request.find("\r\n")); });
    const std::string header = "Sec-WebSocket-Key: ";
    const auto at = request.find(header);
    if (at == std::string::npos) return;
    // The WebSocket accept value is the client's key followed by the protocol's fixed GUID, hashed
    // with SHA-1 and written in base64; a client checks it before it treats the connection as
    // upgraded.
    const std::string key =
        request.substr(at + header.size(), request.find("\r\n", at) - at - header.size()) +
        "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
    const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Accept: " +
                               base64(digest, SHA_DIGEST_LENGTH) + "\r\n\r\n";
    SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
    while (true) {
      uint8_t head[2];
      if (!read_exact(ssl, head, 2)) return;
      const int opcode = head[0] & 0x0f;
      // The low seven bits hold the length up to 125; 126 announces a two-byte length and 127 an
      // eight-byte one, most significant byte first. Extension bytes 1 and 0 thus give 1 << 8 | 0
      // = 256.
      uint64_t size = head[1] & 0x7f;
      if (size >= 126) {
        uint8_t ext[8];
        const size_t n = size == 126 ? 2 : 8;
        if (!read_exact(ssl, ext, n)) return;
        size = 0;
        for (size_t i = 0; i < n; ++i) size = size << 8 | ext[i];
      }
      // The mask stays zero for an unmasked frame, and the XOR below then leaves the payload as it
      // came.
      uint8_t mask[4] = {};
      if ((head[1] & 0x80) && !read_exact(ssl, mask, 4)) return;
      std::vector<uint8_t> payload(size);
      if (!read_exact(ssl, payload.data(), payload.size())) return;
      for (size_t i = 0; i < payload.size(); ++i) payload[i] ^= mask[i % 4];
      if (opcode == 2) {
        locked([&] { frames_.push_back(payload); return 0; });
      } else if (opcode == 9 || opcode == 8) {  // a ping is answered by a pong, a close by a close
        // The reply sets the final-frame bit, goes unmasked as a server's frames must, and echoes
        // the payload. One length byte is enough because control frames carry at most 125 bytes: a
        // ping of 4 bytes is answered by 0x8a, 4 and those bytes.
        std::vector<uint8_t> reply{static_cast<uint8_t>(opcode == 9 ? 0x8a : 0x88),
                                   static_cast<uint8_t>(payload.size())};
        reply.insert(reply.end(), payload.begin(), payload.end());
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        if (opcode == 8) {
          closed = true;
          SSL_shutdown(ssl);
          return;
        }
      }
    }
  }

  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  // Mutable, so that the const getters can lock it.
  mutable std::mutex mutex_;
  std::string server_name_;
  std::string request_line_;
  std::vector<std::vector<uint8_t>> frames_;
};

// Points OpenSSL's default authorities file at `path` while it lives.
struct TrustedFile {
  // The environment belongs to the whole process, so this object has to exist before the network
  // thread is spawned, and to outlive it.
  explicit TrustedFile(const std::string& path) { ::setenv("SSL_CERT_FILE", path.c_str(), 1); }
  ~TrustedFile() { ::unsetenv("SSL_CERT_FILE"); }
};

std::string temp_path(const std::string& name) {
  // The process id keeps test processes running side by side from overwriting each other's
  // certificates.
  return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".pem")).string();
}

}  // namespace

TEST(NetThreadTls, ConnectsNamingTheHostAndSendsTheFirstMessageWithItsToken) {
  Certificate certificate(temp_path("tessaline-room-cert"));
  TrustedFile trusted(certificate.cert_path);
  TlsRoom room(certificate);
  const rm::MessagePayload join = rm::JoinRoom{"ROOM01", "tok", "0.1.87"};
  {
    auto net = spawn_network_thread("wss://localhost:" + std::to_string(room.port()) + "/ws", join, nullptr);
    // A recorded frame implies that the handshake results, the server name and the request line
    // were recorded before it, so the checks below need no waits of their own.
    ASSERT_TRUE(test_support::eventually([&] { return !room.binary_frames().empty(); }));
    EXPECT_TRUE(room.handshake_ok);
    EXPECT_EQ(room.server_name(), "localhost");
    EXPECT_EQ(room.request_line(), "GET /ws?dm=1 HTTP/1.1");
    auto first = rm::decode_message(room.binary_frames().front());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, join) << "a token may travel over TLS";
    // The frame's arrival at the server does not tell when the client's thread raises its flag, so
    // the flag is waited for.
    ASSERT_TRUE(test_support::eventually([&] { return net.handle.connected->load(); }));
    EXPECT_EQ(net.handle.connects->load(), 1u);
    // Queued after the first message, it follows it over the same connection.
    net.tx.send(rm::SyncUpdate{"ROOM01", {1, 2, 3}});
    ASSERT_TRUE(test_support::eventually([&] { return room.binary_frames().size() >= 2; }));
    EXPECT_EQ(*rm::decode_message(room.binary_frames()[1]), rm::MessagePayload(rm::SyncUpdate{"ROOM01", {1, 2, 3}}));
  }
  EXPECT_TRUE(room.closed) << "leaving the room sends the closing handshake over TLS";
}

TEST(NetThreadTls, RefusesACertificateThatIsNotTrustedOrNotTheHosts) {
  struct Case {
    const char* what;
    bool trust_servers_certificate;
    const char* host;
  };
  // Each case breaks one condition only. The first dials the right name but trusts another
  // certificate made for that same name; the second trusts the right certificate but dials an
  // address it does not name.
  for (const Case& c : {Case{"signed by no trusted authority", false, "localhost"},
                        Case{"made for another name", true, "127.0.0.1"}}) {
    SCOPED_TRACE(c.what);
    Certificate certificate(temp_path("tessaline-room-cert"));
    Certificate other(temp_path("tessaline-other-cert"));
    TrustedFile trusted(c.trust_servers_certificate ? certificate.cert_path : other.cert_path);
    TlsRoom room(certificate);
    auto net = spawn_network_thread("wss://" + std::string(c.host) + ":" + std::to_string(room.port()) + "/",
                                    rm::JoinRoom{"ROOM01", "tok", "0.1.87"}, nullptr);
    // Without this wait the checks below would hold trivially, since handshake_ok is false and the
    // request line empty before any client arrives.
    ASSERT_TRUE(test_support::eventually([&] { return room.handshake_done.load(); }));
    EXPECT_FALSE(room.handshake_ok);
    // No request was read, so the join message and its token never reached this server.
    EXPECT_TRUE(room.request_line().empty());
    EXPECT_EQ(net.handle.connects->load(), 0u);
  }
}
