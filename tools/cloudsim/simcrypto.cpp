#include "simcrypto.h"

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
    int valid = 0;
    const int rc =
        rsa_verify_hash_ex(reinterpret_cast<const unsigned char *>(signature.constData()), signature.size(),
                           hash, hashLength, LTC_PKCS_1_V1_5, index, 0, &valid, &key);
    rsa_free(&key);
    return rc == CRYPT_OK && valid == 1;
}

QByteArray decodeBase64UrlStrict(const QByteArray &text, bool *ok)
{
    *ok = false;
    for (char c : text) {
        const bool fine = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        if (!fine)
            return QByteArray();
    }
    if (text.size() % 4 == 1)
        return QByteArray();
    *ok = true;
    return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace cloudsim
