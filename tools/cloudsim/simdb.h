#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace cloudsim {

// The realtime database's tree. Absent nodes, null and empty objects are the
// same thing; arrays are stored as objects keyed "0", "1", ...
class JsonTree
{
public:
    // Splits a decoded path into keys; empty segments collapse. False when a
    // key holds a character the database refuses.
    static bool splitPath(const QString &path, QStringList *keys);
    static bool validKey(const QString &key);

    QJsonValue get(const QStringList &keys) const;                // stored form
    QJsonValue read(const QStringList &keys, bool shallow) const; // as the REST interface returns it
    void set(const QStringList &keys, const QJsonValue &value);

    // Turns a written value into its stored form: resolves {".sv":"timestamp"},
    // drops nulls and empty objects, turns arrays into objects. False when a
    // key is invalid or a server value unknown.
    static bool normalize(const QJsonValue &in, qint64 nowMs, QJsonValue *out);
    // Stored form to REST form (objects with mostly integer keys become arrays).
    static QJsonValue present(const QJsonValue &stored);

    void clear() { root = QJsonValue(QJsonValue::Null); }
    QJsonValue rootValue() const { return root; }
    void setRoot(const QJsonValue &v) { root = v; }

private:
    QJsonValue root = QJsonValue(QJsonValue::Null);
};

// JSON text of any value (Qt 5 documents hold only objects and arrays).
QByteArray jsonText(const QJsonValue &v);
// Parses any JSON value, scalars included; false when the text is not JSON.
bool parseJsonValue(const QByteArray &text, QJsonValue *out);

QString makePushId(qint64 nowMs);

} // namespace cloudsim
