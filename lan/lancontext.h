#pragma once

#include <QObject>
#include <QString>

// What the sharing code takes from the program around it: the folder that
// peer paths resolve against when a link or a share names none, where
// incoming files are staged, and the link reports the program passes on.
class LanContext : public QObject
{
    Q_OBJECT
public:
    static LanContext *instance();

    static void setWorkFolder(const QString &folder);
    static QString workFolder(); // empty until the program sets it
    static void setIncomingBase(const QString &base);
    static QString incomingBase();

signals:
    // A peer announced its name (emitted on the link's thread).
    void playerConnectionStarted(QString name);
    // A link was removed (emitted on the server's thread).
    void playerConnectionFinished(QString name);
};
