#pragma once
// A throw-away self-signed certificate for loopback TLS servers, made at run time
// (P-256 key, valid from an hour ago for a day, subject and alternative names
// "localhost", 127.0.0.1 and ::1). No trusted authority has signed it, so a client
// that validates certificates must refuse it.

#include <string>

namespace engine::nettest {

struct SelfSignedCertificate {
    std::string certificatePem;
    std::string privateKeyPem;

    // Empty fields, with the reason in `error`, when OpenSSL fails.
    static SelfSignedCertificate Generate(std::string* error = nullptr);
    bool IsValid() const { return !certificatePem.empty() && !privateKeyPem.empty(); }
};

}  // namespace engine::nettest
