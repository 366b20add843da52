#pragma once

#include <QByteArray>
#include <QPair>
#include <QVariant>
#include <QVector>

class QQmlPropertyMap;

namespace Tables {

using MapEntries = QVector<QPair<QByteArray, QVariant>>;

// Gives an empty map all its keys in one meta-object build, then the values,
// in the order given. Inserting key by key rebuilds the map's meta-object on
// every new key, which makes filling a map quadratic in its size.
void fillPropertyMap(QQmlPropertyMap *map, const MapEntries &entries);

}
