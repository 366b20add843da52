import QtQuick 2.15
import "frame"

WeatherPage {
    withDays: true
}
