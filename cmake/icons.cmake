# Weather icons of the component library: resource alias = installed file of
# the desktop icon theme (adwaita-icon-theme, under its freedesktop names).
# The library's other pictures are drawn for this project
# (tools/icons/draw-icons.sh) and live in qml/Velmo/Components/icons.
set(_ad /usr/share/icons/Adwaita/96x96/status)
set(_ci Velmo/Components/icons)
set(VELMO_ICON_RESOURCES
  "${_ci}/weather-clear-day.png=${_ad}/weather-clear-symbolic.symbolic.png"
  "${_ci}/weather-clear-night.png=${_ad}/weather-clear-night-symbolic.symbolic.png"
  "${_ci}/weather-partly-cloudy-day.png=${_ad}/weather-few-clouds-symbolic.symbolic.png"
  "${_ci}/weather-partly-cloudy-night.png=${_ad}/weather-few-clouds-night-symbolic.symbolic.png"
  "${_ci}/weather-cloudy.png=${_ad}/weather-overcast-symbolic.symbolic.png"
  "${_ci}/weather-rain.png=${_ad}/weather-showers-symbolic.symbolic.png"
  "${_ci}/weather-thunderstorm.png=${_ad}/weather-storm-symbolic.symbolic.png"
  "${_ci}/weather-snow.png=${_ad}/weather-snow-symbolic.symbolic.png"
  "${_ci}/weather-fog.png=${_ad}/weather-fog-symbolic.symbolic.png"
  "${_ci}/weather-sleet.png=${_ad}/weather-showers-scattered-symbolic.symbolic.png"
  "${_ci}/weather-windy.png=${_ad}/weather-windy-symbolic.symbolic.png"
  "${_ci}/weather-unknown.png=${_ad}/dialog-question-symbolic.symbolic.png"
  # The theme's licence travels with its pictures.
  "${_ci}/licences/adwaita-icon-theme=/usr/share/doc/adwaita-icon-theme/copyright"
)
