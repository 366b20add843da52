#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Numbers and instruments the object definitions of a QML page and maps
// them to their source offsets. Filled in with the source-model issue.
class QMLSourceParser
{
public:
    QMLSourceParser();
    ~QMLSourceParser();

    void parse(const QString &text, int initialElement);
    QString code;
};
