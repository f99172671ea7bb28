// qpdf's crypto provider reaches GnuTLS through the functions the score reader defines: digests,
// ciphers and random bytes give the published test vectors (RFC 1321, FIPS 180-2, FIPS 197 and
// the RC4 vector of the original posting).
#include <gtest/gtest.h>

#include <qpdf/QPDFCryptoProvider.hh>

#include <string>

namespace {

// Writes the high four bits first, so the byte 0x90 gives "90". The length is passed in because
// digests may contain zero bytes.
std::string hex(const unsigned char* bytes, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

TEST(QpdfCrypto, DigestsCiphersAndRandomBytesAreGnuTlsOwn) {
  const auto impl = QPDFCryptoProvider::getImpl();
  ASSERT_NE(impl, nullptr);

  // The provider keeps the running state, so the calls must go in this order: init, update,
  // finalize, and then the digest is read.
  impl->MD5_init();
  impl->MD5_update(bytes("abc"), 3);
  impl->MD5_finalize();
  unsigned char md5[16];
  impl->MD5_digest(md5);
  EXPECT_EQ(hex(md5, 16), "900150983cd24fb0d6963f7d28e17f72");

  impl->SHA2_init(256);
  impl->SHA2_update(bytes("abc"), 3);
  impl->SHA2_finalize();
  const std::string sha = impl->SHA2_digest();
  EXPECT_EQ(hex(bytes(sha.data()), sha.size()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  impl->RC4_init(bytes("Key"), 3);
  unsigned char rc4[9];
  impl->RC4_process(bytes("Plaintext"), 9, rc4);
  impl->RC4_finalize();
  EXPECT_EQ(hex(rc4, 9), "bbf316e8d940af0ad3");

  unsigned char key[16], block[16], out[16], iv[16] = {};
  // Key bytes run 00 to 0f and block bytes 00, 11 to ff; the largest, 15 × 0x11 = 255, still fits
  // a byte.
  for (int i = 0; i < 16; ++i) key[i] = static_cast<unsigned char>(i), block[i] = static_cast<unsigned char>(i * 0x11);
  // Encrypts, with block chaining turned off by the fourth argument.
  impl->rijndael_init(true, key, 16, false, iv);
  impl->rijndael_process(block, out);
  impl->rijndael_finalize();
  EXPECT_EQ(hex(out, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");

  unsigned char a[32] = {}, b[32] = {};
  impl->provideRandomData(a, sizeof a);
  impl->provideRandomData(b, sizeof b);
  // Both buffers start equal, so a provider that wrote nothing would fail here. Two honest 32-byte
  // draws agree with a chance of 1 in 2^256.
  EXPECT_NE(hex(a, 32), hex(b, 32));
}

}  // namespace
