/*
 * Keeps a JSON tree in memory and converts values between the stored form and the form handed out,
 * with helpers for JSON text and push ids. A path becomes a key list in splitPath, a written value
 * goes through normalize, and set rebuilds the root along those keys; read walks the keys and
 * passes the result through present. set stores what it is given, so callers normalize first, or
 * nulls and arrays would end up inside the tree.
 */
#include "simdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>

namespace cloudsim {

// The limit counts UTF-8 bytes, not characters. Dots are refused, which is why normalize looks for
// ".sv" and ".priority" before calling this.
bool JsonTree::validKey(const QString &key)
{
    if (key.isEmpty() || key.toUtf8().size() > 768)
        return false;
    for (const QChar c : key) {
        if (c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/' || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// On failure keys still holds the parts before the bad one. "/a//b/" gives a and b, and "/" gives
// an empty list, which means the root.
bool JsonTree::splitPath(const QString &path, QStringList *keys)
{
    keys->clear();
    for (const QString &part : path.split('/', Qt::SkipEmptyParts)) {
        if (!validKey(part))
            return false;
        keys->append(part);
    }
    return true;
}

static QJsonValue nullValue()
{
    return QJsonValue(QJsonValue::Null);
}

QJsonValue JsonTree::get(const QStringList &keys) const
{
    QJsonValue node = root;
    for (const QString &k : keys) {
        if (!node.isObject())
            return nullValue();
        node = node.toObject().value(k);
        if (node.isUndefined())
            return nullValue();
    }
    return node;
}

QJsonValue JsonTree::read(const QStringList &keys, bool shallow) const
{
    const QJsonValue node = get(keys);
    if (shallow && node.isObject()) {
        QJsonObject out;
        const QJsonObject obj = node.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            out.insert(it.key(), true);
        return out;
    }
    return present(node);
}

// Rebuilds the objects from keys[i] down, since QJsonObject hands out copies, and returns the new
// node for the caller to insert. Removing a/b from {"a":{"b":1}} leaves a empty, so a goes too and
// the root becomes null.
static QJsonValue setAt(const QJsonValue &node, const QStringList &keys, int i, const QJsonValue &value)
{
    if (i == keys.size())
        return value;
    QJsonObject obj = node.isObject() ? node.toObject() : QJsonObject();
    const QJsonValue child = setAt(obj.value(keys[i]), keys, i + 1, value);
    if (child.isNull() || child.isUndefined())
        obj.remove(keys[i]);
    else
        obj.insert(keys[i], child);
    if (obj.isEmpty())
        return nullValue();
    return obj;
}

void JsonTree::set(const QStringList &keys, const QJsonValue &value)
{
    root = setAt(root, keys, 0, value);
}

// Assigns out only on success. [1,null,3] becomes {"0":1,"2":3}: later items keep their index when
// a null is dropped.
bool JsonTree::normalize(const QJsonValue &in, qint64 nowMs, QJsonValue *out)
{
    if (in.isArray()) {
        QJsonObject obj;
        const QJsonArray a = in.toArray();
        for (int i = 0; i < a.size(); ++i) {
            QJsonValue v;
            if (!normalize(a[i], nowMs, &v))
                return false;
            if (!v.isNull())
                obj.insert(QString::number(i), v);
        }
        *out = obj.isEmpty() ? nullValue() : QJsonValue(obj);
        return true;
    }
    if (!in.isObject()) {
        *out = in.isUndefined() ? nullValue() : in;
        return true;
    }
    const QJsonObject obj = in.toObject();
    if (obj.contains(".sv")) {
        if (obj.size() != 1 || obj.value(".sv").toString() != "timestamp")
            return false;
        *out = double(nowMs);
        return true;
    }
    QJsonObject result;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it.key() == ".priority")
            continue;
        if (!validKey(it.key()))
            return false;
        QJsonValue v;
        if (!normalize(it.value(), nowMs, &v))
            return false;
        if (!v.isNull())
            result.insert(it.key(), v);
    }
    *out = result.isEmpty() ? nullValue() : QJsonValue(result);
    return true;
}

QJsonValue JsonTree::present(const QJsonValue &stored)
{
    if (!stored.isObject())
        return stored;
    const QJsonObject obj = stored.toObject();
    QJsonObject out;
    bool allIndexes = !obj.isEmpty();
    int maxIndex = -1;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        out.insert(it.key(), present(it.value()));
        bool ok = false;
        const int n = it.key().toInt(&ok);
        // Converting back to text rules out spellings such as "01", which an array index could not
        // give back.
        if (!ok || n < 0 || QString::number(n) != it.key())
            allIndexes = false;
        else
            maxIndex = qMax(maxIndex, n);
    }
    // Integer keys filling more than half of 0..max read back as an array.
    if (allIndexes && obj.size() * 2 > maxIndex + 1) {
        // Keys 0, 2 and 3 give 6 against 4 and read as an array with null at 1; keys 0 and 5 give
        // 4 against 6 and stay an object.
        QJsonArray a;
        for (int i = 0; i <= maxIndex; ++i)
            a.append(out.contains(QString::number(i)) ? out.value(QString::number(i)) : nullValue());
        return a;
    }
    return out;
}

QByteArray jsonText(const QJsonValue &v)
{
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // A one-item array carries the scalar through QJsonDocument; cutting the brackets turns [5]
    // into 5.
    const QByteArray wrapped =
        QJsonDocument(QJsonArray{v.isUndefined() ? nullValue() : v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

bool parseJsonValue(const QByteArray &text, QJsonValue *out)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "\n]", &err);
    // The size check refuses empty text, which gives no items, and "1,2", which gives two.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return false;
    *out = doc.array().at(0);
    return true;
}

// Eight characters of time, highest digit first, then twelve random ones. chars is in ascending
// ASCII order, so comparing ids as text compares their times. nowMs must not be negative, since
// its remainders index chars.
QString makePushId(qint64 nowMs)
{
    static const char chars[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    static QMutex mutex; // servers on several threads share the push order
    QMutexLocker lock(&mutex);
    static qint64 lastMs = -1;
    static int lastRandom[12];
    QString id(20, QChar());
    qint64 t = nowMs;
    for (int i = 7; i >= 0; --i) {
        id[i] = QChar(chars[t % 64]);
        t /= 64;
    }
    if (nowMs != lastMs) {
        for (int &r : lastRandom)
            r = int(QRandomGenerator::global()->bounded(64));
    } else {
        // Same millisecond: count up so ids stay in push order.
        int i = 11;
        // Carries like an odometer: digits ending in 5, 63 become 6, 0.
        for (; i >= 0 && lastRandom[i] == 63; --i)
            lastRandom[i] = 0;
        if (i >= 0)
            lastRandom[i]++;
    }
    lastMs = nowMs;
    for (int i = 0; i < 12; ++i)
        id[8 + i] = QChar(chars[lastRandom[i]]);
    return id;
}

} // namespace cloudsim
