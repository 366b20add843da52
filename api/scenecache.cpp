/*
 * Compiles QML page text into objects and keeps the compiled components, so that building the same
 * text again skips the compiler. A request first looks for an entry with the same engine, base
 * address and text; on a miss the text is compiled and put at the front, which may push older
 * entries out at the back. The object is then made in two halves, with its parents set in between.
 * The list and the running character count must change together, since eviction relies on both.
 */
#include "scenecache.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

QString SceneCache::firstError(const QQmlComponent &component)
{
    const QList<QQmlError> errors = component.errors();
    if (errors.isEmpty())
        return QStringLiteral("The page could not be created");
    const QQmlError &first = errors.constFirst();
    const QString line = first.line() > 0 ? QString::number(first.line()) + QStringLiteral(": ") : QString();
    return line + first.description();
}

SceneCache::~SceneCache()
{
    clear();
}

void SceneCache::clear()
{
    for (Entry &e : entries)
        delete e.component.data(); // null when its engine went first
    entries.clear();
    chars = 0;
}

QQmlComponent *SceneCache::find(QQmlEngine *engine, const QString &text, const QUrl &base)
{
    // Entries with a dead component are dropped on the way, but the walk ends at a match, so dead
    // ones behind it wait for a later call.
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->component) { // its engine is gone
            chars -= it->text.size();
            it = entries.erase(it);
            continue;
        }
        if (it->engine == engine && it->base == base && it->text == text) {
            // Relinks the node at the front without copying its text, which keeps the back of the
            // list the least recently used.
            entries.splice(entries.begin(), entries, it);
            return entries.front().component;
        }
        ++it;
    }
    return nullptr;
}

void SceneCache::keep(Entry entry)
{
    chars += entry.text.size();
    entries.push_front(std::move(entry));
    // The newest entry always stays, even when its text alone exceeds MaxChars, because create
    // goes on using its component after this returns. A ninth scene pushes out the oldest.
    while (entries.size() > 1 && (int(entries.size()) > MaxScenes || chars > MaxChars)) {
        chars -= entries.back().text.size();
        delete entries.back().component.data();
        entries.pop_back();
    }
}

QObject *SceneCache::create(QQmlEngine *engine, QQmlContext *context, const QString &text, const QUrl &base,
                            QObject *parent, QString *error)
{
    // On failure error is written without a check, so callers must pass a valid pointer.
    if (!engine || !context) {
        *error = QStringLiteral("No engine to build the page in");
        return nullptr;
    }
    QQmlComponent *component = find(engine, text, base);
    if (!component) {
        // A child of its engine, so it never outlives the types it holds.
        auto *made = new QQmlComponent(engine, engine);
        made->setData(text.toUtf8(), base);
        if (!made->isReady()) {
            *error = firstError(*made);
            delete made;
            return nullptr;
        }
        keep(Entry{engine, base, text, made});
        component = made;
    }
    // As a script's createQmlObject: parented before completion, so that
    // bindings on the parent hold from the first evaluation, and owned by
    // the script side so that destroy() works on it.
    QObject *object = component->beginCreate(context);
    if (!object) {
        *error = firstError(*component);
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    object->setParent(parent);
    // A parent that is not a visual item gives null here: the object then has an owner but no
    // place in the scene.
    if (auto *item = qobject_cast<QQuickItem *>(object))
        item->setParentItem(qobject_cast<QQuickItem *>(parent));
    component->completeCreate();
    if (component->isError()) {
        *error = firstError(*component);
        // The failed object already hangs under parent, so it has to be deleted here or it would
        // stay there.
        delete object;
        return nullptr;
    }
    return object;
}
