/*
 * Signs and verifies RS256 messages with LibTomCrypt, and adds a CRC-32C checksum and a strict
 * base64url decoder. Both key classes store the key as DER bytes once a trial import has
 * succeeded, and import it anew for each operation, so no library key outlives a call. They share
 * the SHA-256 registration, which also sets the math library that RSA needs and so has to run
 * before any import. Without an accepted key, verifying gives false and signing an empty array.
 */
#include "simcrypto.h"

#include <array>
#include <mutex>
#include <tomcrypt.h>

namespace cloudsim {

static int sha256Index()
{
    static std::once_flag once;
    static int index = -1;
    std::call_once(once, [] {
        ltc_mp = ltm_desc;
        index = register_hash(&sha256_desc);
    });
    return index;
}

// A key that does not import leaves the earlier one in force.
bool Rs256Verifier::setKey(const QByteArray &der)
{
    sha256Index();
    rsa_key key;
    if (rsa_import(reinterpret_cast<const unsigned char *>(der.constData()), der.size(), &key) != CRYPT_OK)
        return false;
    rsa_free(&key);
    keyDer = der;
    return true;
}

bool Rs256Verifier::verify(const QByteArray &message, const QByteArray &signature) const
{
    const int index = sha256Index();
    if (index < 0 || keyDer.isEmpty() || signature.isEmpty())
        return false;
    unsigned char hash[32];
    unsigned long hashLength = sizeof hash;
    if (hash_memory(index, reinterpret_cast<const unsigned char *>(message.constData()), message.size(), hash,
                    &hashLength) != CRYPT_OK)
        return false;
    rsa_key key;
    if (rsa_import(reinterpret_cast<const unsigned char *>(keyDer.constData()), keyDer.size(), &key) !=
        CRYPT_OK)
        return false;
    // Two results are needed: the return code says the check could be carried out, valid says the
    // signature matched.
    int valid = 0;
    const int rc =
        rsa_verify_hash_ex(reinterpret_cast<const unsigned char *>(signature.constData()), signature.size(),
                           hash, hashLength, LTC_PKCS_1_V1_5, index, 0, &valid, &key);
    rsa_free(&key);
    return rc == CRYPT_OK && valid == 1;
}

bool Rs256Signer::setKey(const QByteArray &der)
{
    sha256Index();
    rsa_key key;
    if (rsa_import(reinterpret_cast<const unsigned char *>(der.constData()), der.size(), &key) != CRYPT_OK)
        return false;
    // Read before the key is freed. A public key imports without error but cannot sign, so it is
    // refused here rather than at the first signature.
    const bool isPrivate = key.type == PK_PRIVATE;
    rsa_free(&key);
    if (!isPrivate)
        return false;
    keyDer = der;
    return true;
}

QByteArray Rs256Signer::sign(const QByteArray &message) const
{
    const int index = sha256Index();
    if (index < 0 || keyDer.isEmpty())
        return QByteArray();
    unsigned char hash[32];
    unsigned long hashLength = sizeof hash;
    if (hash_memory(index, reinterpret_cast<const unsigned char *>(message.constData()), message.size(), hash,
                    &hashLength) != CRYPT_OK)
        return QByteArray();
    rsa_key key;
    if (rsa_import(reinterpret_cast<const unsigned char *>(keyDer.constData()), keyDer.size(), &key) !=
        CRYPT_OK)
        return QByteArray();
    // Enough for keys up to 8192 bits; a larger one makes the signing call fail and the result
    // empty.
    unsigned char sig[1024];
    unsigned long sigLength = sizeof sig;
    // This padding uses no random numbers, so no generator is passed and the same message and key
    // give the same signature.
    const int rc =
        rsa_sign_hash_ex(hash, hashLength, sig, &sigLength, LTC_PKCS_1_V1_5, nullptr, 0, index, 0, &key);
    rsa_free(&key);
    return rc == CRYPT_OK ? QByteArray(reinterpret_cast<const char *>(sig), int(sigLength)) : QByteArray();
}

// Works a byte at a time through a table built on the first call. Empty input gives 0, as the
// start value and the final XOR cancel out.
quint32 crc32c(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Checks the alphabet itself, because fromBase64 by default skips foreign characters. Padding with
// "=" is refused too. Empty text is valid and gives an empty result, so only ok tells it from a
// failure.
QByteArray decodeBase64UrlStrict(const QByteArray &text, bool *ok)
{
    *ok = false;
    for (char c : text) {
        const bool fine = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        if (!fine)
            return QByteArray();
    }
    // Four characters carry three bytes. A single one left over holds 6 bits, less than a byte, so
    // 5 characters are refused while 6 give 4 bytes.
    if (text.size() % 4 == 1)
        return QByteArray();
    *ok = true;
    return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace cloudsim
