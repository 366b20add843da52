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

// RS256 signing with a private key given as DER (PKCS #1), for the identity
// tokens the stand-in issues.
class Rs256Signer
{
public:
    bool setKey(const QByteArray &der);
    bool hasKey() const { return !keyDer.isEmpty(); }
    QByteArray sign(const QByteArray &message) const; // empty on failure

private:
    QByteArray keyDer;
};

// CRC-32C (Castagnoli), as storage object resources and x-goog-hash carry it.
quint32 crc32c(const QByteArray &data);

// Strict base64url without padding, as JWS requires: null on any other
// character (also "=", "+" and "/").
QByteArray decodeBase64UrlStrict(const QByteArray &text, bool *ok);

} // namespace cloudsim
