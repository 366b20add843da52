#include "api/playerreset.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

// The loader may hang under its page by object parent or only by visual
// parent (items a view placed); look along both.
static QQuickItem *findPlayer(QQuickItem *root)
{
    const QString name = QStringLiteral("thePlayer");
    if (QQuickItem *found = root->findChild<QQuickItem *>(name))
        return found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findPlayer(child))
            return found;
    }
    return nullptr;
}

void PlayerReset::reset(QQuickView *view)
{
    if (!view)
        return;
    QQuickItem *root = view->rootObject();
    if (!root)
        return;
    QQuickItem *player = findPlayer(root);
    if (!player)
        return;
    player->setProperty("source", QString());
    if (view->engine())
        view->engine()->clearComponentCache();
}
