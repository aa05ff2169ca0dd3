/*
 * Builds a P-256 key and a certificate for the loopback names in memory, signs the certificate
 * with that same key and returns both as PEM text. Every OpenSSL object is held by an owning
 * pointer, so an early return frees what was made so far. A failing step returns an empty result
 * and describes the first queued OpenSSL error.
 */
#include "engine/net/support/SelfSignedCertificate.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace engine::nettest {

namespace {

struct Freers {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freers>;

// Reports the oldest queued error and drops the rest, so that they do not surface in a later
// OpenSSL call on this thread.
std::string OpenSslError(const char* step) {
    std::string text = step;
    const unsigned long code = ERR_get_error();
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

// The BIO keeps ownership of the buffer, so the text is copied out before the BIO is freed.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Subject and issuer are the same certificate because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy, so `ext` is still freed here; -1 appends it.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

}  // namespace

SelfSignedCertificate SelfSignedCertificate::Generate(std::string* error) {
    SelfSignedCertificate out;
    auto fail = [&](const char* step) {
        if (error) *error = OpenSslError(step);
        return SelfSignedCertificate{};
    };
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    if (!key) return fail("key generation");
    Owned<X509> cert(X509_new());
    if (!cert) return fail("certificate allocation");
    // The field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    // This pointer belongs to the certificate and must not be freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    if (!AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") ||
        !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE")) {
        return fail("certificate extensions");
    }
    // Signing comes after every field is set, since the signature covers them. Success returns the
    // signature's length, hence the test for <= 0.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return fail("signing");

    Owned<BIO> certBio(BIO_new(BIO_s_mem()));
    Owned<BIO> keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return fail("PEM encoding");
    }
    out.certificatePem = BioText(certBio.get());
    out.privateKeyPem = BioText(keyBio.get());
    return out;
}

}  // namespace engine::nettest
