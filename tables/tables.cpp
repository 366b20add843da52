#include "tables/tables.h"

#include <QQmlPropertyMap>

namespace Tables {
QQmlPropertyMap *iconMap()
{
    static QQmlPropertyMap *map = new QQmlPropertyMap;
    return map;
}

QQmlPropertyMap *themeMap()
{
    static QQmlPropertyMap *map = new QQmlPropertyMap;
    return map;
}
}
