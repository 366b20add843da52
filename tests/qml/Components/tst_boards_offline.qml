import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0

// No configuration: the components show their empty state and say why once.
TestCase {
    id: tc
    name: "ServicesOff"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component { id: weatherComp; Weather {} }
    Component { id: forecastComp; WeatherForecast {} }
    Component { id: twitterComp; Twitter {} }
    Component { id: rssComp; Rss {} }

    function test_weatherOff() {
        ignoreWarning("weather is off: weather/forecastUrl, weather/forecastKey or weather/headerKey is not configured")
        var w = createTemporaryObject(weatherComp, tc)
        verify(!w.busy)
        compare(w.textItem.text, "")
        compare(w.errorText, "")
        verify(!w.refresh())
    }

    function test_forecastOff() {
        ignoreWarning("weather forecast is off: weather/forecastUrl, weather/forecastKey or weather/headerKey is not configured")
        var f = createTemporaryObject(forecastComp, tc, { days: 2 })
        verify(!f.busy)
        compare(f.cells.itemAt(0).dayText, "")
        verify(String(f.cells.itemAt(1).iconSource).indexOf("weather-unknown.png") >= 0)
    }

    // No token configured: nothing is sent, and the program holds none of its own.
    function test_microblogOff() {
        ignoreWarning("microblog search is off: microblog/url or its token is not configured")
        var t = createTemporaryObject(twitterComp, tc, { phrase: "#nike" })
        verify(!t.busy)
        compare(t.posts.count, 0)
        compare(t.bearerToken(), "")
        verify(!t.reload("", "#nike"))
    }

    function test_newsOff() {
        ignoreWarning("news feed is off: no feed address (news/feedUrl is not configured)")
        var r = createTemporaryObject(rssComp, tc)
        compare(r.currentFeed, "")
        compare(r.loading, false)
        compare(r.model.count, 0)
        verify(r.cPrototype.indexOf("currentFeed") < 0)
    }
}
