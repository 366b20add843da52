#pragma once

#include "simcrypto.h"
#include "simenv.h"
#include "simhttp.h"

#include <QHash>
#include <QJsonObject>

namespace cloudsim {

// The OAuth token endpoint (JWT bearer grant) and the bearer tokens it issues.
class SimTokens
{
public:
    SimTokens(SimEnv &env, const Rs256Verifier &verifier) : env(env), verifier(verifier) {}

    HttpResponse handle(const HttpRequest &r);
    QByteArray issue(int lifetimeSeconds, const QString &scope = QString());
    void expireAll();
    void reset() { tokens.clear(); }
    // Checks the bearer token; fills an error response when it fails.
    bool authorize(const HttpRequest &r, const QString &permission, bool write, HttpResponse *error) const;

private:
    struct Token
    {
        qint64 expiry = 0;
        QString scope;
    };
    bool readAssertion(const HttpRequest &r, QJsonObject *claims, HttpResponse *error) const;
    bool checkClaims(const HttpRequest &r, const QJsonObject &claims, HttpResponse *error) const;

    SimEnv &env;
    const Rs256Verifier &verifier;
    QHash<QByteArray, Token> tokens;
};

// The identity service's sign-in and sign-up calls and its accounts.
class SimIdentity
{
public:
    SimIdentity(SimEnv &env, const Rs256Signer &signer) : env(env), signer(signer) {}

    HttpResponse handle(const HttpRequest &r);
    void addUser(const QString &email, const QString &password);
    void setUserDisabled(const QString &email, bool disabled);
    bool hasUser(const QString &email) const { return users.contains(email.toLower()); }
    void reset();
    void load();

private:
    struct User
    {
        QString password;
        QString localId;
        bool disabled = false;
        int failures = 0;
    };
    HttpResponse signIn(const QString &email, const QString &password, QJsonObject *out);
    HttpResponse signUp(const QString &email, const QString &password, QJsonObject *out);
    QByteArray identityToken(const QString &email, const User &u) const;
    void save();

    SimEnv &env;
    const Rs256Signer &signer;
    QHash<QString, User> users; // keyed by lower-case e-mail
};

} // namespace cloudsim
