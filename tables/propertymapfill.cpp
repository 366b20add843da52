/*
 * Creates the keys a property map lacks in one batch, then inserts the values through the map's
 * own interface.
 */
#include "tables/propertymapfill.h"

#include <QQmlPropertyMap>
#include <QSet>
#include <private/qqmlopenmetaobject_p.h>

namespace Tables {

void fillPropertyMap(QQmlPropertyMap *map, const MapEntries &entries)
{
    // A property map's meta-object is the open meta-object that holds its keys.
    const auto *dynamic = static_cast<const QAbstractDynamicMetaObject *>(map->metaObject());
    auto *open = static_cast<QQmlOpenMetaObject *>(const_cast<QAbstractDynamicMetaObject *>(dynamic));
    QVector<QByteArray> fresh;
    QSet<QByteArray> seen;
    fresh.reserve(entries.size());
    for (const auto &e : entries) {
        // The map cannot know names still waiting in fresh, so seen keeps a repeated key from
        // being created twice.
        if (!map->contains(QString::fromUtf8(e.first)) && !seen.contains(e.first)) {
            seen.insert(e.first);
            fresh.append(e.first);
        }
    }
    if (!fresh.isEmpty())
        open->type()->createProperties(fresh);
    // For a repeated key the later value stands.
    for (const auto &e : entries)
        map->insert(QString::fromUtf8(e.first), e.second);
}

}
