// Numbering and instrumentation of page texts, checked against texts built
// from the inserted template, and against the QML engine.
#include "api/vapi.h"
#include "sourcemodel/qmlsourceparser.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtTest>
#include <climits>

#include <private/qqmljsast_p.h>
#include <private/qqmljsengine_p.h>
#include <private/qqmljslexer_p.h>
#include <private/qqmljsparser_p.h>

namespace {

// Checks which objects of a page text QMLSourceParser numbers, in which order, and what it inserts
// before their closing braces. A fixture marks those places: withoutMarkers() turns it into the
// parser's input and expectedText() into the wanted result. Since expectedText() takes the
// inserted text from the parser itself, insertedTextIsExact pins that text separately. Results are
// also loaded into a QML engine, to show that they work as QML and do not merely match, and the
// last tests go through VAPI.
const QString Header = QStringLiteral("import QtQuick 2.15\n");

// Fixtures mark each insertion point with «n» just before the "}" of the
// object numbered n.
const QRegularExpression Marker(QStringLiteral("«(-?\\d+)»"));

// Works on a copy, because QString::remove changes the string it is called on.
QString withoutMarkers(const QString &fixture)
{
    QString s = fixture;
    return s.remove(Marker);
}

// Copies the text between the markers and puts the inserted declarations in place of each marker:
// "Item {«5»}" becomes "Item {", insertionText(5) and "}".
QString expectedText(const QString &fixture)
{
    QString out;
    int done = 0;
    auto it = Marker.globalMatch(fixture);
    while (it.hasNext()) {
        const auto m = it.next();
        out += fixture.midRef(done, m.capturedStart() - done);
        out += QMLSourceParser::insertionText(m.captured(1).toInt());
        // Marks the end of the last marker handled; the text from there on is copied next, or
        // after the loop for the tail.
        done = m.capturedEnd();
    }
    out += fixture.midRef(done);
    return out;
}

// The marked numbers in the order of the text; their count is the number of objects the parser
// should list.
QList<int> markedNumbers(const QString &fixture)
{
    QList<int> n;
    auto it = Marker.globalMatch(fixture);
    while (it.hasNext())
        n << it.next().captured(1).toInt();
    return n;
}

// Removes every inserted declaration pair, whatever its number.
QString stripInsertions(const QString &code)
{
    // Spelled out here rather than built from insertionText(), so it checks that text
    // independently. The trailing spaces count: a template with other padding would no longer
    // match and would stay in the code.
    static const QRegularExpression inserted(QStringLiteral("\\nproperty int element: -?\\d+\\n"
                                                            "    function evaluate\\(str\\) \\{      \\n"
                                                            "    eval\\(str\\);                    \\n"
                                                            "    \\}                             \\n\\n"));
    QString s = code;
    return s.remove(inserted);
}

// A chain of depth objects, one inside the other. It has no import line, so it is meant for the
// parser and not for the engine.
QString nested(int depth)
{
    QString s;
    for (int i = 0; i < depth; ++i)
        s += QStringLiteral("Item {\n");
    for (int i = 0; i < depth; ++i)
        s += QStringLiteral("}\n");
    return s;
}

} // namespace

// The _data slots hold the rows of the test slot of the same name. Parser tests use a fresh
// QMLSourceParser unless they check what a second parse leaves behind.
class TstInstrumentation : public QObject
{
    Q_OBJECT

private slots:
    void insertedTextIsExact()
    {
        const QString t0 = QMLSourceParser::insertionText(0);
        // 25 characters for the property line with its two line breaks, three lines of 34 with a
        // break each (105), and one more break make 131. Each further digit or a minus sign adds
        // one, as for 12 and -1.
        QCOMPARE(t0.size(), 131);
        QCOMPARE(QMLSourceParser::insertionText(12).size(), 132);
        QCOMPARE(QMLSourceParser::insertionText(-1).size(), 132);
        // The numbers sit on both sides of a change in digit count and at the limits of int.
        // INT_MIN has no positive counterpart in int, so its length cannot be found by negating
        // it.
        for (int n : {0, 9, 10, 99, 100, 123456, -7, -10, INT_MAX, INT_MIN}) {
            QCOMPARE(QMLSourceParser::insertionLength(n), QMLSourceParser::insertionText(n).size());
            // The number as QML reads it back, sign and all.
            QVERIFY(QMLSourceParser::insertionText(n).startsWith(
                QStringLiteral("\nproperty int element: %1\n    function").arg(n)));
        }
        QVERIFY(t0.startsWith(QStringLiteral("\nproperty int element: 0\n")));
        // Skips the property line: a line break, 23 characters and another line break.
        const QStringList lines = t0.mid(25).split(QLatin1Char('\n'));
        // Three lines of 34 characters, then the empty line before "}".
        QCOMPARE(lines.size(), 5);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lines[i].size(), 34);
        QCOMPARE(lines[0].trimmed(), QStringLiteral("function evaluate(str) {"));
        QCOMPARE(lines[1].trimmed(), QStringLiteral("eval(str);"));
        QCOMPARE(lines[2].trimmed(), QStringLiteral("}"));
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QString());

        QMLSourceParser p;
        p.parse(QStringLiteral("Item {}"), 0);
        QCOMPARE(p.code, QStringLiteral("Item {") + t0 + QStringLiteral("}"));
    }

    void numbering_data()
    {
        // In fixtures, an object's own number follows those of the objects inside it, so the
        // outermost object gets the highest.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("initialElement");
        QTest::addColumn<bool>("parses");

        QTest::newRow("empty item") << "Item {«0»}" << 0 << true;
        QTest::newRow("nested before holder, siblings in order")
            << "Rectangle {\n    Text { text: \"a\" «0»}\n    Image {«1»}\n«2»}\n"
            << 0 << true;
        QTest::newRow("initial number 5")
            << "Rectangle {\n    Text { text: \"a\" «5»}\n    Image {«6»}\n«7»}\n"
            << 5 << true;
        // A skipped block is skipped with all it contains: the Rectangle and the Text inside the
        // Component get no number either, and the Item gets 0.
        QTest::newRow("Component and anchors blocks skipped")
            << "Item {\n    Component { id: c; Rectangle { Text {} } }\n    anchors { margins: 2 }\n«0»}" << 0
            << true;
        QTest::newRow("grouped property blocks skipped")
            << "Item {\n    Text { font { pixelSize: 12; bold: true } text: \"x\" «0»}\n«1»}" << 0 << true;
        // Objects in a list are numbered, unlike an object bound directly to a property. The
        // PropertyChanges inside the first State comes before that State, which gives 0 and 1.
        QTest::newRow("states list")
            << "Item {\n    states: [\n        State { name: \"a\"; PropertyChanges { target: r; x: 5 «0»} "
               "«1»},\n"
               "        State { name: \"b\" «2»}\n    ]\n    Rectangle { id: r «3»}\n«4»}"
            << 0 << true;
        QTest::newRow("delegate holder not numbered, its content is")
            << "ListView {\n    model: 3\n    delegate: Item { Text { text: index «0»} }\n«1»}" << 0 << true;
        // Neither the ListModel nor the delegate's Text is numbered, since each is bound directly
        // to a property; the two ListElements inside the model are.
        QTest::newRow("list model elements") << "ListView {\n    model: ListModel { ListElement { name: "
                                                "\"a\" «0»} ListElement { name: \"b\" «1»} }\n"
                                                "    delegate: Text { text: name }\n«2»}"
                                             << 0 << true;
        // The Behavior itself gets no number, but the animation inside it does.
        QTest::newRow("Behavior on")
            << "Rectangle {\n    Behavior on x { NumberAnimation { duration: 10 «0»} }\n«1»}" << 0 << true;
        QTest::newRow("object of a property declaration")
            << "Item {\n    property Item helper: Item { Text {«0»} }\n«1»}" << 0 << true;
        QTest::newRow("module qualifier") << "QQ.Rectangle { QQ.Text {«0»} «1»}" << 0 << true;
        // The insertion points lie after text whose length differs between UTF-8 bytes and QString
        // characters, and after two-character line ends, so a wrong unit would shift them.
        QTest::newRow("non-ASCII and CRLF before the braces")
            << "Item {\r\n    property string s: \"äöü 😀 日本\"\r\n    Text { text: \"€\"\r\n«0»}\r\n«1»}\r\n"
            << 0 << true;
        QTest::newRow("braces in strings and comments")
            << "Item {\n    property string s: \"}{\" // }\n    /* { } */ Item {«0»}\n«1»}" << 0 << true;
        // A valid page without a single numbered object: the parse succeeds and the text stays as
        // it was.
        QTest::newRow("Component as root") << "Component { Item {} }" << 0 << true;
        QTest::newRow("syntax error") << "Item { width: }" << 0 << false;
        QTest::newRow("empty text") << "" << 0 << false;
    }

    void numbering()
    {
        QFETCH(QString, fixture);
        QFETCH(int, initialElement);
        QFETCH(bool, parses);

        const bool qualified = fixture.startsWith(QLatin1String("QQ."));
        // The import has to fit the fixture, because the engine loads the result below. An empty
        // fixture gets none, so that the parser sees a truly empty text.
        const QString header = fixture.isEmpty() ? QString()
                               : qualified       ? QStringLiteral("import QtQuick 2.15 as QQ\n")
                                                 : Header;
        const QString marked = header + fixture;
        const QString input = withoutMarkers(marked);

        QMLSourceParser p;
        p.parse(input, initialElement);
        QCOMPARE(p.lastParseSucceeded(), parses);
        QCOMPARE(p.source, input);
        // A rejected text is handed back unchanged, with no elements and no map.
        if (!parses) {
            QCOMPARE(p.code, input);
            QVERIFY(p.elements.isEmpty());
            QVERIFY(p.objectMap().isEmpty());
            return;
        }
        QCOMPARE(p.code, expectedText(marked));
        QCOMPARE(p.elements.size(), markedNumbers(marked).size());
        // Taking the insertions out again must give the input back, so nothing else in the page
        // was touched.
        QCOMPARE(stripInsertions(p.code), input);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(p.code.toUtf8(), QUrl(QStringLiteral("file:///instrumented.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Declared after the engine, so the object is destroyed before the engine it was created
        // in.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    void exclusion_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("excluded");
        QTest::newRow("Component") << "Component" << true;
        QTest::newRow("whole name only") << "Components" << false;
        QTest::newRow("case-sensitive") << "component" << true; // lower-case: a grouped block
        // The rule for Component looks at the first name, here QQ, so the qualified form is
        // numbered like other types.
        QTest::newRow("qualifier is the first name") << "QQ.Component" << false;
        QTest::newRow("anchors") << "anchors" << true;
        QTest::newRow("grouped font") << "font" << true;
        QTest::newRow("grouped, qualified") << "QQ.font" << true;
        QTest::newRow("type") << "Rectangle" << false;
        QTest::newRow("qualified type") << "QQ.Rectangle" << false;
        QTest::newRow("non-ASCII capital") << "Ärger" << false;
        // An underscore is not a capital letter, so the name is treated like a grouped block.
        QTest::newRow("underscore") << "_Private" << true;
    }
    void exclusion()
    {
        QFETCH(QString, type);
        QFETCH(bool, excluded);
        QMLSourceParser p;
        // Only the grammar matters here, so the types need not exist and no import is given.
        p.parse("Item { " + type + " { Text {} } }", 0);
        QVERIFY(p.lastParseSucceeded());
        // A numbered type gives three elements: the Text, the type and the Item. An excluded one
        // takes its Text with it and leaves only the Item.
        QCOMPARE(p.elements.size(), excluded ? 1 : 3);
    }

    void elementsHoldTheNumberedObjectsInOrder()
    {
        QMLSourceParser p;
        // The numbers are 5, 6 and 7, but the list starts at index 0, so an object's index is its
        // number minus the initial number.
        p.parse(Header + "Rectangle {\n    Text {}\n    Image {}\n}\n", 5);
        QCOMPARE(p.elements.size(), 3);
        QCOMPARE(p.elements[0]->qualifiedTypeNameId->name.toString(), QStringLiteral("Text"));
        QCOMPARE(p.elements[2]->qualifiedTypeNameId->name.toString(), QStringLiteral("Rectangle"));
    }

    void insertedDeclarationsWorkInTheEngine()
    {
        QMLSourceParser p;
        p.parse(Header + "Rectangle { width: 10; Text { text: \"a\" } }", 0);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(p.code.toUtf8(), QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // The Text inside is numbered first and gets 0, so the root gets 1.
        QCOMPARE(root->property("element").toInt(), 1);
        // The inserted evaluate() runs the text within the object it was inserted into, so a bare
        // "width" means the root's property. Untyped parameters of QML functions are passed as
        // QVariant.
        QVERIFY(
            QMetaObject::invokeMethod(root.get(), "evaluate", Q_ARG(QVariant, QStringLiteral("width = 42"))));
        QCOMPARE(root->property("width").toInt(), 42);
    }

    // Library components declare element and evaluate themselves; the
    // inserted declarations take their place in the instance.
    void componentsWithTheirOwnDeclarations()
    {
        QTemporaryDir dir;
        QFile box(dir.filePath("BasicBox.qml"));
        QVERIFY(box.open(QIODevice::WriteOnly));
        // Both declarations differ visibly from the inserted ones: element is -1, and evaluate()
        // ignores its argument and sets tag to "own".
        box.write("import QtQuick 2.15\nItem {\n    property int element: -1\n"
                  "    property string tag: \"box\"\n"
                  "    function evaluate(str) { tag = \"own\" }\n}\n");
        box.close();

        QMLSourceParser p;
        // The alias lets the test reach the BasicBox instance from C++. The box is the inner
        // object and gets 0.
        p.parse(Header + "Item { BasicBox { id: b } property alias box: b }", 0);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The page's address lies in the temporary folder, so the engine finds BasicBox.qml beside
        // it.
        component.setData(p.code.toUtf8(), QUrl::fromLocalFile(dir.filePath("main.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject *instance = root->property("box").value<QObject *>();
        QVERIFY(instance);
        QCOMPARE(instance->property("element").toInt(), 0);
        QVERIFY(QMetaObject::invokeMethod(instance, "evaluate",
                                          Q_ARG(QVariant, QStringLiteral("tag = \"inserted\""))));
        QCOMPARE(instance->property("tag").toString(), QStringLiteral("inserted"));
    }

    // A failed parse leaves no element list, map or text of an earlier parse.
    void failedParseLeavesNothingStale_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::newRow("syntax error") << QStringLiteral("Item { x: }");
        QTest::newRow("empty") << QString();
        QTest::newRow("nesting too deep for the walk") << nested(3000);
    }
    void failedParseLeavesNothingStale()
    {
        QFETCH(QString, bad);
        QMLSourceParser p;
        // Fills the elements and the map first, so that leftovers would show after the failing
        // parse.
        p.parse(Header + "Item { width: 5; Text {} }", 0);
        QCOMPARE(p.objectMap().size(), 2);
        p.parse(bad, 0);
        QVERIFY(!p.lastParseSucceeded());
        QCOMPARE(p.code, bad);
        QCOMPARE(p.source, bad);
        QVERIFY(p.elements.isEmpty());
        QVERIFY(p.objectMap().isEmpty());
        // Element 0 existed after the first parse; its properties must be gone as well.
        QVERIFY(p.getProperties(0).isEmpty());
    }

    // The same text goes through Qt's own QML parser first. That one accepts 3000 levels, so the
    // failure reported by QMLSourceParser comes from its walk over the tree and not from the
    // syntax.
    void deepNestingFailsInTheWalkNotTheGrammar()
    {
        const QString text = nested(3000);
        QQmlJS::Engine engine;
        QQmlJS::Lexer lexer(&engine);
        QQmlJS::Parser parser(&engine);
        lexer.setCode(text, 1, true);
        QVERIFY(parser.parse());
        QMLSourceParser p;
        p.parse(text, 0);
        QVERIFY(!p.lastParseSucceeded());
        QCOMPARE(p.code, text);
    }

    // The counterpart to the test above: 200 levels are within the limit of the walk, and each
    // level gets a number.
    void moderateNestingIsNumbered()
    {
        QMLSourceParser p;
        p.parse(nested(200), 0);
        QVERIFY(p.lastParseSucceeded());
        QCOMPARE(p.elements.size(), 200);
    }

    void generateEditorForms()
    {
        VAPI vapi(nullptr);
        const QString page = Header + "Item { Text {} }";
        vapi.setSourceCode(page);
        QSignalSpy newer(&vapi, &VAPI::newerEditingState);

        // No text: the page text from 0, whatever the number says.
        QMLSourceParser expected;
        expected.parse(page, 0);
        QCOMPARE(vapi.generateEditor(), expected.code);
        // A null string and an empty one both count as no text, and the 9 is then ignored.
        QCOMPARE(vapi.generateEditor(QString(), 9), expected.code);
        QCOMPARE(vapi.generateEditor(QStringLiteral(""), 9), expected.code);
        // The map belongs to the latest generateEditor() call, here the page with its Item and
        // Text.
        QCOMPARE(vapi.getMap().size(), 2);

        const QString pasted = Header + "Rectangle {}";
        QMLSourceParser from7;
        from7.parse(pasted, 7);
        QCOMPARE(vapi.generateEditor(pasted, 7), from7.code);
        QMLSourceParser from0;
        from0.parse(pasted, 0);
        QCOMPARE(vapi.generateEditor(pasted), from0.code);

        // The pasted texts were only converted: the page text is the same as before and no state
        // was saved.
        QCOMPARE(vapi.editedSourceCode(), page);
        QCOMPARE(newer.count(), 0);

        // A rejected text comes back as it is and empties the map.
        QCOMPARE(vapi.generateEditor(QStringLiteral("Item {")), QStringLiteral("Item {"));
        QVERIFY(vapi.getMap().isEmpty());
    }

    // Calls generateEditor() by name through the meta-object, as QML does, so both the form
    // without arguments and the one with two must be registered there.
    void invokableFromQml()
    {
        VAPI vapi(nullptr);
        vapi.setSourceCode(Header + "Item {}");
        QString code;
        QVERIFY(QMetaObject::invokeMethod(&vapi, "generateEditor", Q_RETURN_ARG(QString, code)));
        QCOMPARE(code, withoutMarkers(expectedText(Header + "Item {«0»}")));
        QVERIFY(QMetaObject::invokeMethod(&vapi, "generateEditor", Q_RETURN_ARG(QString, code),
                                          Q_ARG(QString, Header + "Item {}"), Q_ARG(int, 3)));
        QCOMPARE(code, expectedText(Header + "Item {«3»}"));
    }
};

QTEST_MAIN(TstInstrumentation)
#include "tst_instrumentation.moc"
