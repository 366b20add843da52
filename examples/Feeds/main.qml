import QtQuick 2.15
import Velmo.Components 1.0

// Live feeds: the weather, the coming days, a photo feed, microblog posts and news.
Rectangle {
    width: 1920
    height: 1080
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#e8f1f7" }
        GradientStop { position: 1.0; color: "#bcd3e3" }
    }

    Weather {
        x: 20
        y: 10
        width: 560
        height: 260
        lat: 25.77
        lon: -80.20
        showDescription: true
        textItem.color: "#1c3b57"
    }
    WeatherForecast {
        x: 40
        y: 290
        width: 520
        height: 760
        lat: 25.77
        lon: -80.20
        days: 5
        textPixelSize: 56
        textColor: "#1c3b57"
    }
    Flickr {
        x: 620
        y: 40
        width: 600
        height: 700
        tags: "home"
    }
    Twitter {
        x: 1260
        y: 40
        width: 620
        height: 560
        phrase: "#nike"
    }
    Rss {
        x: 620
        y: 780
        width: 1260
        height: 270
        imgSize: 110
    }
}
