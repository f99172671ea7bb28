// qpdf's crypto provider calls ten functions of GnuTLS (digests for document identifiers and
// encryption keys, RC4 and AES for encrypted files, random bytes). Linked directly, GnuTLS and
// the eight libraries it needs load at every start, and each library the loader later opens (the
// OpenGL driver among them) resolves its symbols past them: the window's first frame waits about
// as long as it takes to show it. The functions are defined here instead, with GnuTLS's own
// types, and pass each call to GnuTLS, which is opened on the first call; only files that are
// written, encrypted or decrypted ever need it.
#ifdef TESSALINE_QPDF_CRYPTO_ON_FIRST_USE

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include "base/src/shared_library.hpp"

namespace {

const base::SharedLibrary& gnutls_library() {
  static const base::SharedLibrary lib({"libgnutls.so.30"});
  return lib;
}

// The library's function `name`, looked up once; null when GnuTLS cannot be opened.
template <class F>
F* gnutls_function(const char* name) {
  F* fn = nullptr;
  gnutls_library().bind(fn, name);
  return fn;
}

}  // namespace

extern "C" {

int gnutls_hash_init(gnutls_hash_hd_t* dig, gnutls_digest_algorithm_t algorithm) {
  static const auto fn = gnutls_function<decltype(gnutls_hash_init)>("gnutls_hash_init");
  return fn ? fn(dig, algorithm) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

int gnutls_hash(gnutls_hash_hd_t handle, const void* ptext, size_t ptext_len) {
  static const auto fn = gnutls_function<decltype(gnutls_hash)>("gnutls_hash");
  return fn ? fn(handle, ptext, ptext_len) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

void gnutls_hash_deinit(gnutls_hash_hd_t handle, void* digest) {
  static const auto fn = gnutls_function<decltype(gnutls_hash_deinit)>("gnutls_hash_deinit");
  if (fn) fn(handle, digest);
}

int gnutls_cipher_init(gnutls_cipher_hd_t* handle, gnutls_cipher_algorithm_t cipher, const gnutls_datum_t* key,
                       const gnutls_datum_t* iv) {
  static const auto fn = gnutls_function<decltype(gnutls_cipher_init)>("gnutls_cipher_init");
  return fn ? fn(handle, cipher, key, iv) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

int gnutls_cipher_encrypt2(gnutls_cipher_hd_t handle, const void* ptext, size_t ptext_len, void* ctext,
                           size_t ctext_len) {
  static const auto fn = gnutls_function<decltype(gnutls_cipher_encrypt2)>("gnutls_cipher_encrypt2");
  return fn ? fn(handle, ptext, ptext_len, ctext, ctext_len) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

int gnutls_cipher_decrypt2(gnutls_cipher_hd_t handle, const void* ctext, size_t ctext_len, void* ptext,
                           size_t ptext_len) {
  static const auto fn = gnutls_function<decltype(gnutls_cipher_decrypt2)>("gnutls_cipher_decrypt2");
  return fn ? fn(handle, ctext, ctext_len, ptext, ptext_len) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

void gnutls_cipher_deinit(gnutls_cipher_hd_t handle) {
  static const auto fn = gnutls_function<decltype(gnutls_cipher_deinit)>("gnutls_cipher_deinit");
  if (fn) fn(handle);
}

size_t gnutls_cipher_get_key_size(gnutls_cipher_algorithm_t algorithm) {
  static const auto fn = gnutls_function<decltype(gnutls_cipher_get_key_size)>("gnutls_cipher_get_key_size");
  return fn ? fn(algorithm) : 0;
}

int gnutls_rnd(gnutls_rnd_level_t level, void* data, size_t len) {
  static const auto fn = gnutls_function<decltype(gnutls_rnd)>("gnutls_rnd");
  return fn ? fn(level, data, len) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

const char* gnutls_strerror(int error) {
  static const auto fn = gnutls_function<decltype(gnutls_strerror)>("gnutls_strerror");
  return fn ? fn(error) : "the crypto library (libgnutls.so.30) could not be opened";
}

}  // extern "C"

#endif
