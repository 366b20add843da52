// Editing a page through the editor script library (updateProperty and what
// the editor does after it: a history state and a re-read of the edited
// object) against one parseAndGetMap of the same page, which is what an edit
// would cost if it re-parsed. Target: one edit below 0.2 of a re-parse, and
// the ratio not growing with the page.
//
// The desktop round trip: on a page of 2,000 objects opened in the desktop
// editor page, an item is selected and moved; from the release (the text
// written, a history state) to the panels refreshed (code pane, property
// table, navigator), against one parseAndGetMap of the page. Target below 1.
//
// Opening a page of 1,000 and 2,000 objects in the desktop editor, and undo
// and redo of a move, of a deletion and of a code pane Apply, each against
// the engine's own build of the same page from its text in the same run
// (compile and create, no instrumentation); select, move and a property row
// in ms. Targets: open, undo and redo <= 2x that build; select, move and
// property edits <= 50 ms at 2,000 objects.
//
// Usage: bench_editor [objects...]   (default 1000 5000)
#include "api/vapi.h"
#include "app/startup.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

const int Edits = 100;
const double Target = 0.2;

// Blocks of ten objects: a holder with three rows, each with two texts; rows
// are written on one line with ";" between bindings, texts carry a font block.
QString page(int objects)
{
    QString inner;
    int n = 0;
    while (n < objects - 1) {
        QString rows;
        for (int r = 0; r < 3; ++r) {
            QString texts;
            for (int t = 0; t < 2; ++t) {
                texts += QStringLiteral("            Text {\n                x: %1\n                y: %2\n"
                                        "                text: \"t%3\"\n                font { pixelSize: 12 }\n"
                                        "            }\n")
                             .arg(n % 97)
                             .arg(n % 89)
                             .arg(n);
                ++n; // a grouped block is not numbered
            }
            rows += QStringLiteral("        Rectangle { x: %1; y: %2; width: 100; height: 40; color: \"#ff8000\"\n%3        }\n")
                        .arg(n % 97)
                        .arg(n % 89)
                        .arg(texts);
            ++n;
        }
        inner += QStringLiteral("    Item {\n        opacity: 0.5\n        objectName: \"o%1\"\n%2    }\n").arg(n).arg(rows);
        ++n;
    }
    return QStringLiteral("import QtQuick 2.15\nItem {\n    width: 1920\n    height: 1080\n") + inner +
           QStringLiteral("}\n");
}

const char *const driver = R"(
import QtQuick 2.15
import Velmo.Editor 1.0
QtObject {
    function setup(text) {
        Ejs.JVAPI = VAPI
        VAPI.setSourceCode(text)
        Ejs.map = VAPI.parseAndGetMap(text)
        return Ejs.map.length
    }
    function reparse() {
        return VAPI.parseAndGetMap(VAPI.editedSourceCode()).length
    }
    // Edits spread over the page: positions on one-line rows, grouped keys
    // in font blocks, a new key, values on holders.
    function edits(count) {
        var n = Ejs.map.length - 1
        for (var i = 0; i < count; i++) {
            Ejs.element = (i * 7919) % n
            var e = Ejs.map[Ejs.element]
            if (e.typename === "Text")
                Ejs.updateProperty("font.pixelSize", 10 + i % 7)
            else if (e.typename === "Rectangle")
                Ejs.updateProperty(i % 2 ? "x" : "z", i)
            else
                Ejs.updateProperty("opacity", (i % 10) / 10)
            VAPI.saveEditingState()
            VAPI.sourceCode(Ejs.map[Ejs.element].pfirst, Ejs.map[Ejs.element].plast)
        }
        return VAPI.parseAndGetMap(VAPI.editedSourceCode()).length
    }
}
)";

const char *const desktopDriver = R"(
import QtQuick 2.15
import Velmo.Editor 1.0
Item {
    id: stackView
    width: 1600
    height: 900
    function push(x) {}
    function pop() {}
    property var page: null
    property var items: []
    function open(project) {
        Ejs.JVAPI = VAPI
        VAPI.setBaseFolder(project)
        VAPI.createEditorFile()
        var c = Qt.createComponent("qrc:/Velmo/Brontelle/RADEditorPage.qml")
        if (c.status !== Component.Ready) {
            console.warn(c.errorString())
            return 0
        }
        page = c.createObject(stackView)
        return Ejs.map.length
    }
    // The movable items, outside the timed opening.
    function index() {
        items = []
        for (var i = 0; i < Ejs.map.length; i++) {
            var it = Ejs.childrenByElement(Ejs.editorObj, i)
            if (it && it.parent && it.parent.element !== undefined)
                items.push(it)
        }
        return Ejs.map.length
    }
    function select(k) {
        page.selectItem(items[(k * 7919) % items.length])
    }
    // What the canvas does on the release and the click of a move.
    function release(k) {
        var item = Ejs.elementObj
        var before = { x: item.x, y: item.y }
        item.x += 1 + k % 5
        item.y += 1 + k % 3
        page.canvas.writeBack(["x", "y"], before, false)
        page.canvas.itemSelected(item)
        return page.canvas.selectedRect.visible ? 1 : 0
    }
    function reparse() {
        return VAPI.parseAndGetMap(VAPI.editedSourceCode()).length
    }
    function close() {
        if (page)
            page.destroy()
        page = null
        items = []
        return 1
    }
    function part(name) {
        return find(page, name)
    }
    function find(o, name) {
        if (!o)
            return null
        if (o.objectName === name)
            return o
        var kids = o.children || []
        for (var i = 0; i < kids.length; i++) {
            var r = find(kids[i], name)
            if (r)
                return r
        }
        return null
    }
    // A structural step: the selected item deleted, as the Del key does.
    function remove(k) {
        select(k)
        part("footer").edits.deleteSelected()
        return Ejs.map.length
    }
    // A code pane edit of the selected item, applied.
    function applyEdit(k) {
        select(k)
        var pane = part("codePane")
        pane.text = pane.text.replace("{", "{ scale: 0.9;")
        return part("editPanel").apply() ? 1 : 0
    }
    function undo() {
        part("footer").goBackward()
        return Ejs.map.length
    }
    function redo() {
        part("footer").goForward()
        return Ejs.map.length
    }
    // A property row's value written, as the table does on Enter.
    function propertyEdit(k) {
        return part("editPanel").setProperty("z", String(k % 7)) ? 1 : 0
    }
    function text() {
        return VAPI.editedSourceCode()
    }
}
)";

double wallMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

QString callText(QObject *o, const char *name)
{
    QVariant ret;
    QMetaObject::invokeMethod(o, name, Q_RETURN_ARG(QVariant, ret));
    return ret.toString();
}

// The engine alone building the page from its text: compile and create.
double plainBuild(QQmlEngine &engine, const QString &text, const QUrl &base)
{
    const double t0 = wallMs();
    QQmlComponent c(&engine);
    c.setData(text.toUtf8(), base);
    std::unique_ptr<QObject> o(c.create());
    const double t = wallMs() - t0;
    if (!o)
        std::fprintf(stderr, "plain build: %s\n", qPrintable(c.errorString()));
    return t;
}

struct Spread {
    double best = 1e300, worst = 0, sum = 0;
    int n = 0;
    void add(double v)
    {
        best = qMin(best, v);
        worst = qMax(worst, v);
        sum += v;
        ++n;
    }
    double mean() const { return n ? sum / n : 0; }
};

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int call(QObject *o, const char *name, const QVariant &arg = QVariant())
{
    QVariant ret;
    if (arg.isValid())
        QMetaObject::invokeMethod(o, name, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, arg));
    else
        QMetaObject::invokeMethod(o, name, Q_RETURN_ARG(QVariant, ret));
    return ret.toInt();
}

} // namespace

int main(int argc, char **argv)
{
    // Settings, work folder and autosaves go to a folder of the run's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Startup::initResources();
    Startup::setIdentity();
    Startup::registerTypes();
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1000, 5000};

    QQmlEngine engine;
    VAPI vapi(nullptr, nullptr);
    Startup::publishAll(&engine, &vapi);
    QQmlComponent component(&engine);
    component.setData(driver, QUrl(QStringLiteral("qrc:/bench_editor.qml")));
    std::unique_ptr<QObject> js(component.create());
    if (!js) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    std::printf("%8s %10s %12s %12s %10s %8s\n", "objects", "text kB", "reparse ms", "edit ms", "ratio", "target");
    bool met = true;
    for (int objects : sizes) {
        const QString text = page(objects);
        double parse = 1e300, edit = 1e300;
        int mapped = 0, after = 0;
        for (int run = 0; run < 5; ++run) {
            mapped = call(js.get(), "setup", text);
            double t0 = cpuMs();
            call(js.get(), "reparse");
            parse = qMin(parse, cpuMs() - t0);
            t0 = cpuMs();
            after = call(js.get(), "edits", Edits);
            // The closing check parse is not part of the edits.
            const double withCheck = cpuMs() - t0;
            t0 = cpuMs();
            call(js.get(), "reparse");
            const double check = cpuMs() - t0;
            edit = qMin(edit, (withCheck - check) / Edits);
        }
        if (after != mapped) {
            std::fprintf(stderr, "the edited page of %d objects no longer maps (%d of %d)\n", objects, after, mapped);
            return 1;
        }
        const double ratio = edit / parse;
        met = met && ratio < Target;
        std::printf("%8d %10lld %12.2f %12.3f %10.4f %8s\n", mapped, qint64(text.size()) * 2 / 1024, parse, edit,
                    ratio, "< 0.2");
    }
    std::printf("per edit: updateProperty, saveEditingState, re-read of the object; %s\n",
                met ? "target met" : "TARGET MISSED");

    // The desktop round trip.
    const int DesktopObjects = 2000;
    const int Moves = 50;
    vapi.createProject(QStringLiteral("Bench"));
    vapi.setBaseFolder(QStringLiteral("Bench"));
    vapi.writeToFile(page(DesktopObjects), QStringLiteral("main.qml"));
    QQmlComponent desk(&engine);
    desk.setData(desktopDriver, QUrl(QStringLiteral("qrc:/bench_desktop.qml")));
    std::unique_ptr<QObject> d(desk.create());
    if (!d) {
        std::fprintf(stderr, "%s\n", qPrintable(desk.errorString()));
        return 1;
    }
    const int mapped = call(d.get(), "open", QStringLiteral("Bench"));
    if (mapped == 0)
        return 1;
    call(d.get(), "index");
    double parse = 1e300, trip = 0;
    for (int run = 0; run < 5; ++run) {
        const double t0 = cpuMs();
        call(d.get(), "reparse");
        parse = qMin(parse, cpuMs() - t0);
    }
    double best = 1e300;
    for (int k = 0; k < Moves; ++k) {
        call(d.get(), "select", k);
        const double t0 = cpuMs();
        call(d.get(), "release", k);
        const double t = cpuMs() - t0;
        trip += t;
        best = qMin(best, t);
    }
    trip /= Moves;
    call(d.get(), "close");
    const double dratio = trip / parse;
    std::printf("\ndesktop round trip on %d objects: reparse %.2f ms, release to panels %.3f ms (best %.3f), ratio %.4f, "
                "target < 1: %s\n",
                mapped, parse, trip, best, dratio, dratio < 1 ? "met" : "MISSED");

    // Opening, undo and redo against the engine's own build of the same
    // page in the same run; select, move and a property row in ms. Wall
    // clock, best and worst of the repeats.
    std::printf("\n%8s %9s | %17s | %17s | %17s | %32s | %s\n", "objects", "plain ms", "open ms (x plain)",
                "undo ms (x plain)", "redo ms (x plain)", "range open / undo / redo", "select, move, property ms: mean/worst");
    const int Repeats = 3;
    const QList<int> deskSizes = {1000, 2000};
    bool deskMet = true;
    for (int objects : deskSizes) {
        const QString text = page(objects);
        vapi.setBaseFolder(QStringLiteral("Bench"));
        vapi.writeToFile(text, QStringLiteral("main.qml"));
        const QUrl base = QUrl::fromLocalFile(vapi.baseFolder() + QLatin1Char('/'));
        Spread plain, open, undo, redo, sundo, sredo, aundo, aredo, sel, move, prop;
        for (int r = 0; r < Repeats; ++r) {
            plain.add(plainBuild(engine, text, base));
            double t0 = wallMs();
            call(d.get(), "open", QStringLiteral("Bench"));
            open.add(wallMs() - t0);
            call(d.get(), "index");
            for (int k = 0; k < 5; ++k) {
                t0 = wallMs();
                call(d.get(), "select", k);
                sel.add(wallMs() - t0);
                t0 = wallMs();
                call(d.get(), "propertyEdit", k);
                prop.add(wallMs() - t0);
                t0 = wallMs();
                call(d.get(), "release", k);
                move.add(wallMs() - t0);
            }
            // Undo and redo of the step that made the current text from
            // `from`, timed; false unless they give both texts back.
            auto undoRedo = [&](const QString &from, Spread &u, Spread &re) {
                const QString made = callText(d.get(), "text");
                double t = wallMs();
                call(d.get(), "undo");
                u.add(wallMs() - t);
                const bool back = callText(d.get(), "text") == from;
                t = wallMs();
                call(d.get(), "redo");
                re.add(wallMs() - t);
                return made != from && back && callText(d.get(), "text") == made;
            };
            // Undo and redo of the last move.
            const QString moved = callText(d.get(), "text");
            t0 = wallMs();
            call(d.get(), "undo");
            undo.add(wallMs() - t0);
            t0 = wallMs();
            call(d.get(), "redo");
            redo.add(wallMs() - t0);
            if (callText(d.get(), "text") != moved) {
                std::fprintf(stderr, "undo and redo did not give the edited text back\n");
                return 1;
            }
            // Undo and redo of a deletion, and of a code pane Apply.
            call(d.get(), "remove", r);
            if (!undoRedo(moved, sundo, sredo)) {
                std::fprintf(stderr, "undo and redo of a deletion did not give its texts back\n");
                return 1;
            }
            const QString beforeApply = callText(d.get(), "text");
            if (!call(d.get(), "applyEdit", r + 1) || !undoRedo(beforeApply, aundo, aredo)) {
                std::fprintf(stderr, "undo and redo of an Apply did not give its texts back\n");
                return 1;
            }
            call(d.get(), "close");
        }
        const double p = plain.best;
        std::printf("%8d %9.1f | %9.1f (%5.2f) | %9.1f (%5.2f) | %9.1f (%5.2f) | %6.0f-%-6.0f %5.1f-%-5.1f %5.1f-%-5.1f | "
                    "%.1f/%.1f %.1f/%.1f %.1f/%.1f\n",
                    objects, p, open.best, open.best / p, undo.best, undo.best / p, redo.best, redo.best / p,
                    open.best, open.worst, undo.best, undo.worst, redo.best, redo.worst, sel.mean(), sel.worst,
                    move.mean(), move.worst, prop.mean(), prop.worst);
        std::printf("%8s %9s | deletion: undo %.1f (%.2f) range %.1f-%.1f, redo %.1f (%.2f) range %.1f-%.1f\n", "", "",
                    sundo.best, sundo.best / p, sundo.best, sundo.worst, sredo.best, sredo.best / p, sredo.best,
                    sredo.worst);
        std::printf("%8s %9s | Apply:    undo %.1f (%.2f) range %.1f-%.1f, redo %.1f (%.2f) range %.1f-%.1f\n", "", "",
                    aundo.best, aundo.best / p, aundo.best, aundo.worst, aredo.best, aredo.best / p, aredo.best,
                    aredo.worst);
        deskMet = deskMet && open.best <= 2 * p && undo.best <= 2 * p && redo.best <= 2 * p && sundo.best <= 2 * p &&
                  sredo.best <= 2 * p && aundo.best <= 2 * p && aredo.best <= 2 * p;
        if (objects == 2000)
            deskMet = deskMet && sel.worst <= 50 && move.worst <= 50 && prop.worst <= 50;
    }
    std::printf("targets: open, undo, redo <= 2x plain build; select, move, property <= 50 ms at 2000: %s\n",
                deskMet ? "met" : "MISSED");
    return 0;
}
