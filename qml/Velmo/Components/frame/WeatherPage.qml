import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "../boards.js" as Boards
import "../editorkit.js" as EK

// Editor page of the weather items: the place, typed in or looked up from a
// postal code, and for a forecast how many days it shows.
FormPage {
    id: page
    width: parent ? parent.width : 400 * dp
    height: parent ? parent.height : 500 * dp
    property bool withDays: false
    property alias latText: latField.text
    property alias lonText: lonField.text
    property alias zipText: zipField.text
    property alias addressText: addressLine.text
    property var _lookup: null

    LoggingCategory { id: log; name: "velmo.components" }
    Timer { id: requestTimer }

    function init() {
        latField.text = String(EK.ejs().elementObj.lat)
        lonField.text = String(EK.ejs().elementObj.lon)
        if (withDays)
            daysField.text = String(EK.ejs().elementObj.days)
    }

    function lookUp() {
        var req = Boards.geocodeRequest(VAPI, zipField.text)
        if (!req) {
            console.warn(log, "postal-code look-up is off: geocoding/url or geocoding/key is not configured")
            return false
        }
        if (_lookup)
            return false
        _lookup = Boards.get(req.url, req.headers, Boards.kFeedTimeoutMs, requestTimer, function (ok, status, text) {
            _lookup = null
            var found = ok ? Boards.geocodeResult(text) : null
            if (!found)
                return
            addressLine.text = found.address
            latField.text = String(found.lat)
            lonField.text = String(found.lng)
        }, VAPI)
        return true
    }

    function write(live) {
        // A field that does not hold a number keeps the item's value.
        var la = EK.checkNumber(latField.text, { min: -90, max: 90 })
        var lo = EK.checkNumber(lonField.text, { min: -180, max: 180 })
        if (la.ok)
            EK.write(live, "lat", la.value, la.text)
        if (lo.ok)
            EK.write(live, "lon", lo.value, lo.text)
        if (!withDays)
            return
        var d = EK.checkNumber(daysField.text, { integer: true, min: 0, max: 30 })
        if (d.ok)
            EK.write(live, "days", d.value, d.text)
    }

    Row {
        spacing: 8 * dp
        BGUI.Label { text: "Lat:"; size: page.size; width: 60 * dp }
        BGUI.Input { id: latField; objectName: "latField"; size: page.size; width: 200 * dp }
    }
    Row {
        spacing: 8 * dp
        BGUI.Label { text: "Lon:"; size: page.size; width: 60 * dp }
        BGUI.Input { id: lonField; objectName: "lonField"; size: page.size; width: 200 * dp }
    }
    Row {
        visible: page.withDays
        spacing: 8 * dp
        BGUI.Label { text: "Days:"; size: page.size; width: 60 * dp }
        BGUI.Input { id: daysField; objectName: "daysField"; size: page.size; width: 120 * dp }
    }
    Text { text: "or"; font.pixelSize: 14 * dp; color: "gray" }
    Row {
        spacing: 8 * dp
        BGUI.Label { text: "ZIP"; size: page.size; width: 60 * dp }
        BGUI.Input { id: zipField; objectName: "zipField"; size: page.size; width: 120 * dp }
        BGUI.Button { text: "Get"; option: "info"; size: page.size; onClicked: page.lookUp() }
    }
    Text {
        id: addressLine
        objectName: "addressLine"
        width: parent.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        font.pixelSize: 14 * dp
    }
}
