#pragma once

#include <QByteArray>

namespace cloudsim {

// RS256 (RSASSA-PKCS1-v1_5 with SHA-256) verification against a public key
// given as DER (SubjectPublicKeyInfo or PKCS #1); a private key works too.
class Rs256Verifier
{
public:
    bool setKey(const QByteArray &der);
    bool hasKey() const { return !keyDer.isEmpty(); }
    bool verify(const QByteArray &message, const QByteArray &signature) const;

private:
    QByteArray keyDer;
};

// Strict base64url without padding, as JWS requires: null on any other
// character (also "=", "+" and "/").
QByteArray decodeBase64UrlStrict(const QByteArray &text, bool *ok);

} // namespace cloudsim
