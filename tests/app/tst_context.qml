import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "Context"

    function test_properties() {
        verify(VAPI !== undefined && VAPI !== null, "VAPI")
        compare(typeof VAPI.getWorkDirectory, "function")
        verify(String(picturesPath).indexOf("file:///") === 0, "picturesPath is a local-file URL: " + picturesPath)
        verify(dp >= 1.0, "dp")
        verify(faIcons !== undefined && faIcons !== null, "faIcons")
        verify(bs !== undefined && bs !== null, "bs")
        compare(typeof roundedImageFragShader, "string")
        verify(roundedImageFragShader.length > 0)
        compare(typeof imageScopeFragShader, "string")
        verify(imageScopeFragShader.length > 0)
        verify(asw > 0 && ash > 0, "available screen " + asw + "x" + ash)
    }

    function test_settingsFromQml() {
        VAPI.setSetting("fromQml", 7)
        compare(VAPI.getISetting("fromQml"), 7)
        VAPI.setSetting("flag", true)
        compare(VAPI.getBSetting("flag"), true)
        compare(VAPI.getSSetting("version"), "118")
    }

    function test_iconFontIsApplicationFontZero() {
        verify(Qt.fontFamilies().indexOf("FontAwesome") >= 0, "FontAwesome loaded")
    }
}
