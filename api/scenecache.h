#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <list>

class QObject;
class QQmlComponent;
class QQmlContext;
class QQmlEngine;

// Compiled editor scenes, kept by their text for as long as one editing
// session lasts. Compiling an instrumented page dominates a rebuild (the
// engine's compiler grows faster than linearly with the number of objects
// that carry functions), so going back to a text built before — undo, redo,
// an Apply that failed and put the old text back — only creates again.
class SceneCache
{
public:
    SceneCache() = default;
    ~SceneCache();
    SceneCache(const SceneCache &) = delete;
    SceneCache &operator=(const SceneCache &) = delete;

    // Creates the object of text at base in context, under parent, the way a
    // script's createQmlObject does; null with the engine's first error in
    // *error when it does not compile or create.
    QObject *create(QQmlEngine *engine, QQmlContext *context, const QString &text, const QUrl &base,
                    QObject *parent, QString *error);
    void clear();
    int size() const { return int(entries.size()); }

    // The engine's first error about component, as "line: description".
    static QString firstError(const QQmlComponent &component);

    // What is kept: at most this many scenes and this many characters of
    // their texts (a compiled page takes about 17 bytes per character).
    static const int MaxScenes = 8;
    static const qsizetype MaxChars = 2 * 1024 * 1024;

private:
    struct Entry {
        QQmlEngine *engine;
        QUrl base;
        QString text;
        QPointer<QQmlComponent> component;
    };
    std::list<Entry> entries; // most recently used first
    qsizetype chars = 0;

    QQmlComponent *find(QQmlEngine *engine, const QString &text, const QUrl &base);
    void keep(Entry entry);
};
