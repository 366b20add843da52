#pragma once

class QQmlPropertyMap;

// Process-wide theme ("bs") and icon ("faIcons") maps, built once per start.
namespace Tables {
QQmlPropertyMap *iconMap();
QQmlPropertyMap *themeMap();
}
