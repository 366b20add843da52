import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0
import "feedsim.js" as FeedSim

// The weather editor page's postal-code look-up against the stand-in.
TestCase {
    id: tc
    name: "Feeds"
    when: windowShown
    visible: true
    width: 900
    height: 700

    function feeds(body) { FeedSim.feeds(tc, CloudSim.baseUrl, body) }
    function init() { CloudSim.reset() }

    Component { id: weatherEditorComp; WeatherEditor {} }

    // A postal code goes out as typed after "Zip Code"; the address found is shown as text.
    function test_postalCodeLookUp_data() {
        return [
            { tag: "found", zip: "33101", address: "Miami, FL 33101, USA", lat: "25.7791", lon: "-80.1978" },
            { tag: "typed with blanks", zip: " 33 101", address: "", lat: "1", lon: "2" },
            { tag: "hostile address", zip: "66666", places: { "66666": { address: "<img src='http://127.0.0.1:1/a.png'>", lat: 3, lng: 4 } },
              address: "<img src='http://127.0.0.1:1/a.png'>", lat: "3", lon: "4" },
            { tag: "not JSON", zip: "33101", fault: { route: "geocode", kind: "status", status: 200, body: "<html/>" },
              address: "", lat: "1", lon: "2" },
            // A well-formed reply past the reply bound is refused, not read.
            { tag: "reply past the bound", zip: "33101", address: "", lat: "1", lon: "2",
              fault: { route: "geocode", kind: "status", status: 200,
                       body: '{"results":[{"formatted_address":"Big","geometry":{"location":{"lat":9,"lng":9}}}],"pad":"'
                             + new Array(4 * 1024 * 1024 + 1).join("x") + '"}' } },
        ]
    }
    function test_postalCodeLookUp(row) {
        if (row.places)
            feeds({ places: row.places })
        if (row.fault)
            verify(CloudSim.addFault(row.fault))
        var page = createTemporaryObject(weatherEditorComp, tc)
        page.latText = "1"
        page.lonText = "2"
        page.zipText = row.zip
        verify(page.lookUp())
        tryVerify(function () { return CloudSim.requests("geocode").length === 1 && CloudSim.requests("geocode")[0].status !== 0 }, 5000)
        wait(100)
        var q = CloudSim.requests("geocode")[0].query
        verify(q.indexOf("address=" + encodeURIComponent("Zip Code" + row.zip) + "&key=") === 0, q)
        compare(page.addressText, row.address)
        compare(page.latText, row.lat)
        compare(page.lonText, row.lon)
        compare(findChild(page, "addressLine") === null, false)
    }
}
