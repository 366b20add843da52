#pragma once

#include <QColor>
#include <QStringList>

class QQmlPropertyMap;

// Process-wide theme ("bs") and icon ("faIcons") maps, built once per start.
// They have no parent and are never freed: QML may read them until exit.
namespace Tables {

// Build the map on the first call only; later calls keep the built map.
void buildIconMap();
void buildThemeMap();

// Starts building both maps on a worker thread, for start-up, where they
// would otherwise hold up the first frame; the maps then belong to the
// calling thread. The accessors below wait for that build when it runs.
void prepareInBackground();

// The maps, built on first use.
QQmlPropertyMap *iconMap();
QQmlPropertyMap *themeMap();

// HSL lightness shift by a truncated percentage of 255; result alpha is 255.
QColor lighten(const QColor &c, unsigned percent);
QColor darken(const QColor &c, unsigned percent);

// Family names that pages, components and projects ask for, mapped to the
// free fonts that the resources carry in their place.
void registerFontSubstitutions();

// Families of the fonts loaded so far, in loading order. With `load`, first
// loads each .otf/.ttf of `fontsFolder` whose family is not loaded yet (a
// file that is no usable font is skipped with a log line).
QStringList fontFamilies(const QString &fontsFolder, bool load);

}
