/*
 * Answers two kinds of login request: a signed JWT assertion exchanged for a bearer token, and an
 * email and password exchanged for an ID token. In the first path the assertion's form and
 * signature are checked before its claims, then a random token goes into a table that later
 * storage requests are authorized against. In the second, one handler validates the request, hands
 * it to sign-in or sign-up, and builds the reply from what they return. Accounts live in a map
 * keyed by lower-case email, which is mirrored to a JSON file whenever a state directory is set.
 */
#include "simauth.h"
#include "simreply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace cloudsim {

// ---------------------------------------------------------------- token endpoint

static bool refuse(HttpResponse *error, const HttpResponse &response)
{
    *error = response;
    // The constant false lets a caller fill in the error and fail in one return statement.
    return false;
}

// The first occurrence of a name wins, and a name without '=' gets an empty value: "a=1&a=2&b"
// yields a → "1" and b → "". Splitting comes before decoding, so an encoded '&' or '=' stays
// inside its value.
static QHash<QByteArray, QByteArray> parseForm(const QByteArray &body)
{
    QHash<QByteArray, QByteArray> out;
    for (const QByteArray &part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const QByteArray k = percentDecode(eq < 0 ? part : part.left(eq), true);
        if (!out.contains(k))
            out.insert(k, eq < 0 ? QByteArray("") : percentDecode(part.mid(eq + 1), true));
    }
    return out;
}

HttpResponse SimTokens::handle(const HttpRequest &r)
{
    if (r.method != "POST")
        return oauthError("invalid_request", "Only POST is supported.");
    if (!r.header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded"))
        return oauthError("invalid_request", "Content-Type must be application/x-www-form-urlencoded.");
    QJsonObject claims;
    HttpResponse error;
    // The order matters: readAssertion fills claims, and the short-circuit keeps checkClaims from
    // running on an empty object. Whichever of them fails has already set error.
    if (!readAssertion(r, &claims, &error) || !checkClaims(r, claims, &error))
        return error;
    const QByteArray token = issue(env.opts.tokenLifetime, claims.value("scope").toString());
    return jsonResponse(200, QJsonObject{{"access_token", QString::fromLatin1(token)},
                                         {"expires_in", env.opts.tokenLifetime},
                                         {"token_type", "Bearer"}});
}

// The grant's form and the assertion's three segments, header and signature.
bool SimTokens::readAssertion(const HttpRequest &r, QJsonObject *claims, HttpResponse *error) const
{
    const auto form = parseForm(r.body);
    const QByteArray grant = form.value("grant_type");
    // A missing grant_type reads as empty and is refused here too, with nothing after the colon in
    // the message.
    if (grant != "urn:ietf:params:oauth:grant-type:jwt-bearer")
        return refuse(
            error, oauthError("unsupported_grant_type", "Invalid grant_type: " + QString::fromUtf8(grant)));
    if (!form.contains("assertion") || form.value("assertion").isEmpty())
        return refuse(error, oauthError("invalid_request", "Missing required parameter: assertion"));
    const QList<QByteArray> parts = form.value("assertion").split('.');
    // split keeps empty segments, so "a..c" counts as three and goes on to the decoder, while
    // "a.b" and "a.b.c.d" stop here.
    if (parts.size() != 3)
        return refuse(error,
                      oauthError("invalid_grant", "Invalid JWT: the assertion must have three segments."));
    bool ok1, ok2, ok3;
    const QByteArray headerBytes = decodeBase64UrlStrict(parts[0], &ok1);
    const QByteArray claimBytes = decodeBase64UrlStrict(parts[1], &ok2);
    const QByteArray signature = decodeBase64UrlStrict(parts[2], &ok3);
    if (!ok1 || !ok2 || !ok3)
        return refuse(error,
                      oauthError("invalid_grant", "Invalid JWT: segments must be unpadded base64url."));
    QJsonParseError e;
    const QJsonDocument header = QJsonDocument::fromJson(headerBytes, &e);
    if (e.error != QJsonParseError::NoError || !header.isObject())
        return refuse(error, oauthError("invalid_grant", "Invalid JWT: the header is not a JSON object."));
    const QJsonObject h = header.object();
    // alg is mandatory but typ may be absent. A value that is not a string reads as empty and so
    // fails the comparison.
    if (h.value("alg").toString() != "RS256" || (h.contains("typ") && h.value("typ").toString() != "JWT"))
        return refuse(
            error, oauthError("invalid_grant", "Invalid JWT: the header must name alg RS256 and typ JWT."));
    // The signature covers the two encoded segments exactly as they were sent. Rebuilding them
    // from the parsed JSON could change key order or spacing and break the match. The claim set is
    // parsed only after this succeeds, so the caller never receives claims from an unverified
    // assertion.
    if (!verifier.verify(parts[0] + '.' + parts[1], signature))
        return refuse(error, oauthError("invalid_grant", "Invalid JWT Signature."));
    const QJsonDocument claimsDoc = QJsonDocument::fromJson(claimBytes, &e);
    if (e.error != QJsonParseError::NoError || !claimsDoc.isObject())
        return refuse(error, oauthError("invalid_grant", "Invalid JWT: the claim set is not a JSON object."));
    *claims = claimsDoc.object();
    return true;
}

// Issuer, audience, scope and the time window.
bool SimTokens::checkClaims(const HttpRequest &r, const QJsonObject &claims, HttpResponse *error) const
{
    if (claims.value("iss").toString() != env.opts.accountEmail)
        return refuse(error, oauthError("invalid_grant", "Invalid grant: account not found"));
    // The audience is the endpoint the assertion was posted to, under either path.
    const QString aud = claims.value("aud").toString();
    const QString ownUrl = env.baseUrl() + QString::fromLatin1(r.path);
    const QString hostUrl = "http://" + QString::fromLatin1(r.header("Host")) + QString::fromLatin1(r.path);
    if (aud != ownUrl && aud != hostUrl)
        return refuse(error, oauthError("invalid_grant", "Invalid JWT: Failed audience check."));
    const QString scope = claims.value("scope").toString();
    if (scope.isEmpty())
        return refuse(error, oauthError("invalid_scope", "Empty or missing scope not allowed."));
    static const QStringList known{"/auth/devstorage.read_write", "/auth/devstorage.full_control",
                                   "/auth/devstorage.read_only", "/auth/cloud-platform"};
    // One unknown scope refuses the whole request; the rest are not granted on their own. Since
    // port() is -1 only when the URL names no port, even an explicit ":443" is refused.
    for (const QString &s : scope.split(' ', Qt::SkipEmptyParts)) {
        const QUrl u(s);
        if (u.scheme() != "https" || u.host() != "www.googleapis.com" || u.port() != -1 ||
            !known.contains(u.path()) || u.hasQuery() || u.hasFragment())
            return refuse(error,
                          oauthError("invalid_scope", "Invalid OAuth scope or ID token audience provided."));
    }
    const QJsonValue iat = claims.value("iat"), exp = claims.value("exp");
    const QString shortLived =
        "Invalid JWT: Token must be a short-lived token (60 minutes) and in a reasonable "
        "timeframe. Check your iat and exp values in the JWT claim.";
    if (!iat.isDouble() || !exp.isDouble())
        return refuse(error, oauthError("invalid_grant", shortLived));
    const qint64 iatS = qint64(iat.toDouble()), expS = qint64(exp.toDouble());
    const qint64 now = env.now();
    // Both limits are inclusive. With now = 10000 and iatSkew = 300, iat 9700 and exp 13300 pass,
    // being exactly 300 off and 3600 long; iat 9699 or exp 13301 would fail. A token whose exp
    // equals now already counts as expired.
    if (expS <= iatS || expS - iatS > 3600 || qAbs(iatS - now) > env.opts.iatSkew || expS <= now)
        return refuse(error, oauthError("invalid_grant", shortLived));
    return true;
}

// Expiry is stored as an absolute time, so changing the lifetime option later leaves issued tokens
// alone. The default scope serves direct callers, because checkClaims refuses an empty one before
// handle gets here.
QByteArray SimTokens::issue(int lifetimeSeconds, const QString &scope)
{
    const QByteArray t = randomToken(48);
    tokens.insert(
        t, Token{env.now() + lifetimeSeconds,
                 scope.isEmpty() ? QString("https://www.googleapis.com/auth/devstorage.read_write") : scope});
    return t;
}

// Entries stay in the table with an expiry one second in the past, so authorize answers them just
// as it answers unknown tokens.
void SimTokens::expireAll()
{
    for (Token &t : tokens)
        t.expiry = env.now() - 1;
}

// Sets error only when returning false. The permission appears only in the message for a missing
// token; what decides access is the token's state and, for writes, its scope.
bool SimTokens::authorize(const HttpRequest &r, const QString &permission, bool write,
                          HttpResponse *error) const
{
    const QByteArray auth = r.header("Authorization");
    const QJsonObject where{{"locationType", "header"}, {"location", "Authorization"}};
    if (!auth.startsWith("Bearer ") || auth.mid(7).trimmed().isEmpty()) {
        *error = apiError(401,
                          "Anonymous caller does not have " + permission +
                              " access to the Google Cloud Storage object.",
                          "required", where);
        // Without credentials the challenge names just the realm; the error attribute is kept for
        // a token that was presented and rejected.
        error->setHeader("WWW-Authenticate", "Bearer realm=\"cloudsim\"");
        return false;
    }
    auto it = tokens.constFind(auth.mid(7).trimmed());
    // The end test must come first, since the iterator may not be dereferenced when the token is
    // unknown.
    if (it == tokens.constEnd() || it->expiry <= env.now()) {
        *error = apiError(401, "Invalid Credentials", "authError", where);
        error->setHeader("WWW-Authenticate", "Bearer realm=\"cloudsim\", error=\"invalid_token\"");
        return false;
    }
    // Reads need no scope test because each scope that checkClaims admits allows reading. For
    // writes a substring of the scope list is enough: a token holding only
    // ".../devstorage.read_only" matches none of the three and gets 403 instead of 401, as the
    // token itself is valid.
    if (write && !it->scope.contains("read_write") && !it->scope.contains("full_control") &&
        !it->scope.contains("cloud-platform")) {
        *error = apiError(403, "Insufficient Permission", "insufficientPermissions");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- identity

HttpResponse SimIdentity::handle(const HttpRequest &r)
{
    const QByteArray &p = r.path;
    // Each operation answers under an older and a newer path, and both are treated alike from here
    // on.
    const bool signingIn =
        p == "/identitytoolkit/v3/relyingparty/verifyPassword" || p == "/v1/accounts:signInWithPassword";
    const bool signingUp =
        p == "/identitytoolkit/v3/relyingparty/signupNewUser" || p == "/v1/accounts:signUp";
    if (!signingIn && !signingUp)
        return apiError(404, "Not Found", "notFound");
    if (r.method != "POST")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    // The key is checked before the body is looked at, so a wrong key gets the same reply whatever
    // was posted.
    if (QString::fromUtf8(r.queryItem("key")) != env.opts.apiKey)
        return apiError(400, "API key not valid. Please pass a valid API key.", "badRequest", QJsonObject(),
                        "INVALID_ARGUMENT");
    if (!r.header("Content-Type").toLower().startsWith("application/json"))
        return apiError(400, "Invalid JSON payload received. Unknown name: the body is not JSON.", "invalid",
                        QJsonObject(), "INVALID_ARGUMENT");
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return apiError(400, "Invalid JSON payload received.", "invalid", QJsonObject(), "INVALID_ARGUMENT");
    const QJsonObject in = doc.object();
    const QString email = in.value("email").toString().trimmed().toLower();
    const QString password = in.value("password").toString();
    if (email.isEmpty() || !email.contains('@') || email.startsWith('@') || email.endsWith('@'))
        return apiError(400, "INVALID_EMAIL", "invalid");
    if (password.isEmpty())
        return apiError(400, "MISSING_PASSWORD", "invalid");
    QJsonObject out;
    // Success is a default-constructed response, used only for its status of 200; the body sent to
    // the client is built from out below.
    const HttpResponse refusal = signingIn ? signIn(email, password, &out) : signUp(email, password, &out);
    if (refusal.status != 200)
        return refusal;
    // After a sign-up this lookup finds the account just added, because addUser has already put it
    // into the map.
    out.insert("idToken", QString::fromLatin1(identityToken(email, users.value(email))));
    if (in.value("returnSecureToken").toBool()) {
        out.insert("refreshToken", QString::fromLatin1(randomToken(64)));
        // Must stay in step with the 3600 seconds that identityToken adds for exp. It is a string
        // here, whereas the token endpoint sends a number.
        out.insert("expiresIn", "3600");
    }
    return jsonResponse(200, out);
}

// A 200 with the account's fields in out, or the refusal.
HttpResponse SimIdentity::signIn(const QString &email, const QString &password, QJsonObject *out)
{
    auto fail = [](const QString &message) { return apiError(400, message, "invalid"); };
    auto it = users.find(email);
    // With enumerationProtection on, an unknown email and a wrong password give the same message,
    // so a caller cannot tell which accounts exist.
    if (it == users.end())
        return fail(env.opts.enumerationProtection ? "INVALID_LOGIN_CREDENTIALS" : "EMAIL_NOT_FOUND");
    // Tested before the password, so even the right one is refused once the limit is reached. With
    // signInAttempts = 5, five wrong passwords get the ordinary refusal and the sixth attempt gets
    // this one. Zero or less turns the limit off.
    if (env.opts.signInAttempts > 0 && it->failures >= env.opts.signInAttempts)
        return fail("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled "
                    "due to many failed login attempts. You can immediately restore it by resetting your "
                    "password or you can try again later.");
    if (it->password != password) {
        ++it->failures;
        return fail(env.opts.enumerationProtection ? "INVALID_LOGIN_CREDENTIALS" : "INVALID_PASSWORD");
    }
    // Reported only to a caller who knows the password, and the failure count is left as it was.
    if (it->disabled)
        return fail("USER_DISABLED");
    // Only failures since the last successful sign-in count towards the limit.
    it->failures = 0;
    *out = QJsonObject{{"kind", "identitytoolkit#VerifyPasswordResponse"},
                       {"localId", it->localId},
                       {"email", email},
                       {"displayName", ""},
                       {"registered", true}};
    return HttpResponse();
}

// Follows the same contract as signIn. An existing email is reported before a short password, and
// the length rule applies only here: addUser accepts a password of any length.
HttpResponse SimIdentity::signUp(const QString &email, const QString &password, QJsonObject *out)
{
    if (users.contains(email))
        return apiError(400, "EMAIL_EXISTS", "invalid");
    if (password.size() < 6)
        return apiError(400, "WEAK_PASSWORD : Password should be at least 6 characters", "invalid");
    addUser(email, password);
    *out = QJsonObject{{"kind", "identitytoolkit#SignupNewUserResponse"},
                       {"localId", users.value(email).localId},
                       {"email", email}};
    return HttpResponse();
}

// An RS256-signed JWT with the claims the service puts into its ID tokens.
QByteArray SimIdentity::identityToken(const QString &email, const User &u) const
{
    // Read once so that iat, auth_time and exp agree even if the clock ticks meanwhile.
    const qint64 t = env.now();
    const QString project = "cloudsim-test-only";
    const QJsonObject header{{"alg", "RS256"}, {"kid", "cloudsim-test-only"}, {"typ", "JWT"}};
    const QJsonObject claims{
        {"iss", env.baseUrl() + "/" + project},
        {"aud", project},
        {"auth_time", double(t)},
        {"user_id", u.localId},
        {"sub", u.localId},
        {"iat", double(t)},
        {"exp", double(t + 3600)},
        {"email", email},
        {"email_verified", false},
        {"firebase", QJsonObject{{"identities", QJsonObject{{"email", QJsonArray{email}}}},
                                 {"sign_in_provider", "password"}}}};
    const auto part = [](const QJsonObject &o) {
        return QJsonDocument(o)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // The signed bytes are the very text placed in the token, so a verifier can check it without
    // re-encoding anything.
    const QByteArray input = part(header) + '.' + part(claims);
    return input + '.' +
           signer.sign(input).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Replaces an account that already has this email, giving it a new localId and clearing its
// disabled flag and failure count. signUp therefore checks for duplicates before calling.
void SimIdentity::addUser(const QString &email, const QString &password)
{
    User u;
    u.password = password;
    u.localId = QString::fromLatin1(randomToken(21).left(28));
    users.insert(email.toLower(), u);
    save();
}

// An unknown email is ignored and nothing is written.
void SimIdentity::setUserDisabled(const QString &email, bool disabled)
{
    auto it = users.find(email.toLower());
    if (it == users.end())
        return;
    it->disabled = disabled;
    save();
}

// Saving the empty map also empties the file, so the old accounts do not return at the next load.
void SimIdentity::reset()
{
    users.clear();
    save();
}

// Adds to the map without clearing it, overwriting accounts with the same key. Contents that do
// not parse give an empty object and so add nobody; a missing field becomes an empty string or
// false.
void SimIdentity::load()
{
    if (env.opts.stateDir.isEmpty())
        return;
    const QJsonObject u = QJsonDocument::fromJson(readStateFile(env.opts.stateDir + "/users.json")).object();
    for (auto it = u.begin(); it != u.end(); ++it) {
        User user;
        user.password = it.value().toObject().value("password").toString();
        user.localId = it.value().toObject().value("localId").toString();
        user.disabled = it.value().toObject().value("disabled").toBool();
        users.insert(it.key(), user);
    }
}

// Rewrites the whole file on each change to an account. Failure counts are left out, so a lockout
// does not survive a reload.
void SimIdentity::save()
{
    if (env.opts.stateDir.isEmpty())
        return;
    QJsonObject u;
    for (auto it = users.constBegin(); it != users.constEnd(); ++it)
        u.insert(
            it.key(),
            QJsonObject{{"password", it->password}, {"localId", it->localId}, {"disabled", it->disabled}});
    writeStateFile(env.opts.stateDir + "/users.json", QJsonDocument(u).toJson());
}

} // namespace cloudsim
