.pragma library
// The desktop editor's palette: the component module's own type list (from
// its qmldir, without the editor pages) in fixed categories, the rest
// under "Misc". Reads files through the vapi passed in only.

var categories = [
    { label: "Standard", items: ["BasicText", "BasicImage", "BasicVideo", "Slideshow", "BasicRectangle", "BasicButton", "BasicEdit"] },
    { label: "Misc", items: ["LiveText", "LiveImage", "KImage", "ShadedText:glowText.png", "ChromaVideo", "DigitalClock", "AnalogClock",
                             "Weather", "WeatherForecast", "Fireworks", "Particles:fade-circle.png", "Schedule", "BasicCalendar:calendar.png"] },
    { label: "Social Media", items: ["Twitter", "Flickr", "Rss", "BasicWebView"] },
    { label: "Menu Board", items: ["CartaMenu", "Carousel", "MenuSlideshow", "MenuItem1:item1.png", "MenuItem2:item2.png",
                                   "MenuItem3:item3.png", "MenuItem4:item4.png", "GridOrganizer"] },
    { label: "Positioners", items: ["BasicRow:rowOrganizer.png", "BasicColumn:colOrganizer.png", "BasicGrid:gridOrganizer.png"] }
]
// Types a slideshow creates itself; the palette does not offer them.
var notInPalette = ["Slide"]

function localPath(base) {
    return base.replace(/^qrc:\/*/, ":/")
}

function moduleTypes(vapi, base) {
    var text = vapi.readTextFile(localPath(base) + "qmldir")
    var out = []
    var lines = String(text).split("\n")
    for (var i = 0; i < lines.length; i++) {
        var w = lines[i].trim().split(/\s+/)
        if (w.length === 3 && /^[A-Z]/.test(w[0]) && !/Editor$/.test(w[0]))
            out.push({ name: w[0], file: w[2] })
    }
    return out
}

function fileExists(vapi, base, file) {
    return vapi.fileExist(localPath(base).replace(/^file:\/\//, "") + file)
}

function iconOf(name) {
    return name.charAt(0).toLowerCase() + name.substring(1) + ".png"
}

// Rows of the palette: a label row ({ label }) before each category's
// entries ({ name, file, icon }); a category with no entry is left out.
function model(vapi, base) {
    var types = moduleTypes(vapi, base)
    var byName = {}
    for (var i = 0; i < types.length; i++)
        byName[types[i].name] = types[i].file
    var placed = {}
    for (var a = 0; a < categories.length; a++)
        for (var b = 0; b < categories[a].items.length; b++)
            placed[categories[a].items[b].split(":")[0]] = true
    var rows = []
    for (var c = 0; c < categories.length; c++) {
        var entries = []
        for (var k = 0; k < categories[c].items.length; k++) {
            var parts = categories[c].items[k].split(":")
            var name = parts[0]
            if (byName[name] === undefined || !fileExists(vapi, base, byName[name]))
                continue
            var icon = parts.length > 1 ? parts[1] : iconOf(name)
            entries.push({ label: "", name: name, file: base + byName[name], icon: base + "icons/" + icon })
        }
        if (categories[c].label === "Misc")
            for (var t = 0; t < types.length; t++) {
                var n = types[t].name
                if (placed[n] || notInPalette.indexOf(n) >= 0 || !fileExists(vapi, base, types[t].file))
                    continue
                placed[n] = true
                entries.push({ label: "", name: n, file: base + types[t].file, icon: base + "icons/" + iconOf(n) })
            }
        if (entries.length > 0) {
            rows.push({ label: categories[c].label, name: "", file: "", icon: "" })
            rows = rows.concat(entries)
        }
    }
    return rows
}
