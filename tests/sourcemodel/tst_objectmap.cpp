// The object map: entries and property entries with UTF-16 offsets into the
// un-instrumented text. Fixtures mark offsets with ‹name›.
#include "api/vapi.h"
#include "base/heap.h"
#include "sourcemodel/qmlsourceparser.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// A text without its markers, and for each marker name the offset where it stood. Offsets count
// QString units, so an emoji takes two.
struct Fixture
{
    QString text;
    QHash<QString, int> at;
};

Fixture fixture(const QString &marked)
{
    // A marker name runs to the next closing mark and may not contain one.
    static const QRegularExpression marker(QStringLiteral("‹([^›]*)›"));
    Fixture f;
    int done = 0;
    auto it = marker.globalMatch(marked);
    while (it.hasNext()) {
        const auto m = it.next();
        // The text before the marker is appended first, so the size of the result is the marker's
        // offset with all earlier markers gone. For "ab‹p›cd" the text becomes "abcd" and p is 2.
        // A name used twice keeps its later offset.
        f.text += marked.midRef(done, m.capturedStart() - done);
        f.at.insert(m.captured(1), f.text.size());
        done = m.capturedEnd();
    }
    // Adds what follows the last marker; a text without markers is copied whole here.
    f.text += marked.midRef(done);
    return f;
}

// Each tested member stands between a start marker and an end marker, and the end marker comes
// after the semicolon if there is one. The emoji in s makes the offsets of all later members
// differ from a count of characters. Changing the objects in this text also changes the numbering
// below.
const QString Members =
    QStringLiteral("import QtQuick 2.15\n"
                   "‹o›Rectangle {‹oL›\n"
                   "    ‹y1›y: 1‹y1e›\n"
                   "    ‹w›width: 100‹we›\n"
                   "    ‹x›x: 5;‹xe›\n"
                   "    ‹af›anchors.fill : parent‹afe›\n"
                   "    ‹h›height\n"
                   "        : 7‹he›\n"
                   "    ‹c›onClicked: { console.log(\"a:b\"); }‹ce›\n"
                   "    ‹s›property string s: \"hé 😀\"‹se›\n"
                   "    ‹r›readonly property int r: 3;‹re›\n"
                   "    ‹d›default property var d‹de›\n"
                   "    ‹n›property int noInit;‹ne›\n"
                   "    ‹l›property list<Item> items: [ Item {}, Item {} ]‹le›\n"
                   "    ‹ob›property Item obj: Item { width: 3 }‹obe›\n"
                   "    ‹sig›signal sig‹sige›\n"
                   "    ‹sig2›signal sig2(int a, string b);‹sig2e›\n"
                   "    ‹sig3›signal sig3(int a)‹sig3e›\n"
                   "    Behavior on x { NumberAnimation {} }\n"
                   "    transform: Rotation { angle: 5 }\n"
                   "    states: [ State { name: \"a\" } ]\n"
                   "    function f() { return 1 }\n"
                   "    ‹t›Text {‹tL› ‹tt›text: \"😀\";‹tte› ‹tf›font.pixelSize: 12‹tfe› }‹te›\n"
                   "    ‹y2›y: 2‹y2e›\n"
                   "}‹oe›\n");

// Numbered in this order: the two list Items, NumberAnimation, State, Text,
// Rectangle.
constexpr int RectangleIndex = 5;

} // namespace

// Most tests cut the markers out of a text with fixture, parse the rest and compare the map's
// offsets with those of the markers. The later ones go through VAPI or ask the parser directly.
class TstObjectMap : public QObject
{
    Q_OBJECT

    QVariantList mapOf(const QString &text)
    {
        // A new parser for each call means that nothing from an earlier text can reach the map.
        // The list is returned by value and outlives the parser.
        QMLSourceParser p;
        p.parse(text, 0);
        return p.objectMap();
    }

private slots:
    void propertyEntries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // first and last hold marker names, not offsets; the test looks them up in the fixture. A
        // name that is not there would read as 0.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        // R is the root, which is numbered last; R - 1 is the Text inside it.
        const int R = RectangleIndex;
        QTest::newRow("binding ended by a line break") << R << "width"
                                                       << "100"
                                                       << "w"
                                                       << "we";
        // The semicolon belongs to both the value and the range, whereas the line break that ends
        // width above belongs to neither.
        QTest::newRow("binding with its semicolon") << R << "x"
                                                    << "5;"
                                                    << "x"
                                                    << "xe";
        // The blank between the name and the colon is dropped from the key.
        QTest::newRow("dotted name, blank before colon") << R << "anchors.fill"
                                                         << "parent"
                                                         << "af"
                                                         << "afe";
        // The blanks that follow the line break are dropped, but the break itself stays, so this
        // entry cannot be found under plain "height".
        QTest::newRow("line break before colon stays in key") << R << "height\n"
                                                              << "7"
                                                              << "h"
                                                              << "he";
        // The first colon separates name from value; the one inside the string "a:b" is left
        // alone.
        QTest::newRow("handler block") << R << "onClicked"
                                       << "{ console.log(\"a:b\"); }"
                                       << "c"
                                       << "ce";
        // For a declaration the key is just the property's name, but the range starts at the word
        // property, or at readonly or default where one stands before it.
        QTest::newRow("string property, non-ASCII value") << R << "s"
                                                          << "\"hé 😀\""
                                                          << "s"
                                                          << "se";
        QTest::newRow("readonly with semicolon") << R << "r"
                                                 << "3;"
                                                 << "r"
                                                 << "re";
        // A property without an initialiser still gets an entry, with an empty value.
        QTest::newRow("default without initialiser") << R << "d"
                                                     << ""
                                                     << "d"
                                                     << "de";
        QTest::newRow("no initialiser, semicolon") << R << "noInit"
                                                   << ""
                                                   << "n"
                                                   << "ne";
        QTest::newRow("list initialiser") << R << "items"
                                          << "[ Item {}, Item {} ]"
                                          << "l"
                                          << "le";
        // The inner width: 3 is part of this value. It does not replace the Rectangle's own width,
        // which the first row still expects to be 100.
        QTest::newRow("object initialiser") << R << "obj"
                                            << "Item { width: 3 }"
                                            << "ob"
                                            << "obe";
        // Signals are entries too. Their value is empty, and their parameters show only in the
        // range.
        QTest::newRow("signal") << R << "sig"
                                << ""
                                << "sig"
                                << "sige";
        QTest::newRow("signal with parameters and semicolon") << R << "sig2"
                                                              << ""
                                                              << "sig2"
                                                              << "sig2e";
        QTest::newRow("signal with parameters") << R << "sig3"
                                                << ""
                                                << "sig3"
                                                << "sig3e";
        // y is bound twice, and the second binding comes after the child object. One key holds one
        // entry, so both value and range must come from y: 2.
        QTest::newRow("duplicate key: later wins") << R << "y"
                                                   << "2"
                                                   << "y2"
                                                   << "y2e";
        // The child has a map of its own, and its offsets still count from the start of the whole
        // text, not from the child.
        QTest::newRow("child, after a surrogate pair") << R - 1 << "text"
                                                       << "\"😀\";"
                                                       << "tt"
                                                       << "tte";
        QTest::newRow("child, dotted binding") << R - 1 << "font.pixelSize"
                                               << "12"
                                               << "tf"
                                               << "tfe";
    }
    void propertyEntries()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, first);
        QFETCH(QString, last);

        const Fixture f = fixture(Members);
        const QVariantList map = mapOf(f.text);
        // Checks the numbering before at(index) is used, since at asserts on an index outside the
        // list.
        QCOMPARE(map.size(), RectangleIndex + 1);
        const QVariantMap props = map.at(index).toMap().value("properties").toMap();
        // The key is tested first because a missing entry would read as an empty value, which is
        // what several rows expect. On failure the keys that were found are printed.
        QVERIFY2(props.contains(key), qPrintable(QStringList(props.keys()).join('|')));
        const QVariantMap entry = props.value(key).toMap();
        QCOMPARE(entry.value("value").toString(), value);
        QCOMPARE(entry.value("pfirst").toInt(), f.at.value(first));
        // plast is one past the last character, so plast - pfirst is the length.
        QCOMPARE(entry.value("plast").toInt(), f.at.value(last));
    }

    void keysOfEachEntry_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QStringList>("keys");
        // The keys are compared as a whole list, so an extra entry fails as well as a missing one.
        // A QVariantMap returns its keys sorted, which is why the expected lists are in ascending
        // order and not in source order.
        QTest::newRow("list item") << 0 << "Item" << QStringList();
        QTest::newRow("animation of Behavior on") << 2 << "NumberAnimation" << QStringList();
        // The State is written inside the Rectangle's states, but its name is listed with the
        // State alone.
        QTest::newRow("state") << 3 << "State" << QStringList{"name"};
        QTest::newRow("text") << 4 << "Text" << QStringList{"font.pixelSize", "text"};
        // No children, states, Behavior, functions, nor the inserted members.
        QTest::newRow("rectangle") << RectangleIndex << "Rectangle"
                                   << QStringList{"anchors.fill", "d",         "height\n", "items", "noInit",
                                                  "obj",          "onClicked", "r",        "s",     "sig",
                                                  "sig2",         "sig3",      "width",    "x",     "y"};
    }
    void keysOfEachEntry()
    {
        QFETCH(int, index);
        QFETCH(QString, typeName);
        QFETCH(QStringList, keys);
        const QVariantMap entry = mapOf(fixture(Members).text).at(index).toMap();
        QCOMPARE(entry.value("typename").toString(), typeName);
        QCOMPARE(QStringList(entry.value("properties").toMap().keys()), keys);
    }

    void objectEntries_data()
    {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("root") << Members << RectangleIndex << "Rectangle";
        QTest::newRow("child") << Members << RectangleIndex - 1 << "Text";
        // The type name stops at the dot, so a qualified type reports its qualifier, while pfirst
        // still points at the start of QQ.Item.
        QTest::newRow("module qualifier") << "import QtQuick 2.15 as QQ\n‹o›QQ.Item {‹oL›\n    x: 1\n}‹oe›\n"
                                          << 0 << "QQ";
        // The import line takes 19 units plus 2 for CRLF, and the comment takes 7 plus 2, the
        // emoji counting as two. Item therefore starts at 30; a count in UTF-8 bytes would give
        // 35.
        QTest::newRow("CRLF and non-ASCII")
            << "import QtQuick 2.15\r\n// ä€😀\r\n‹o›Item {‹oL›\r\n    width: 2\r\n}‹oe›\r\n"
            << 0 << "Item";
    }
    void objectEntries()
    {
        QFETCH(QString, marked);
        QFETCH(int, index);
        QFETCH(QString, typeName);
        const Fixture f = fixture(marked);
        const QVariantMap entry = mapOf(f.text).at(index).toMap();
        QCOMPARE(entry.value("typename").toString(), typeName);
        // The child's row uses the markers that begin with t, all others those that begin with o.
        // The small fixtures use index 0 and so get o.
        const QString prefix = index == RectangleIndex - 1 ? QStringLiteral("t") : QStringLiteral("o");
        QCOMPARE(entry.value("pfirst").toInt(), f.at.value(prefix));
        // pfirstL is the offset just after the opening brace.
        QCOMPARE(entry.value("pfirstL").toInt(), f.at.value(prefix + "L"));
        QCOMPARE(entry.value("plast").toInt(), f.at.value(prefix + "e"));
        // The range cuts the whole object.
        const int a = entry.value("pfirst").toInt(), b = entry.value("plast").toInt();
        // Cuts with the map's own numbers, so the check does not depend on the markers. The cut
        // must run from the type name to the closing brace.
        QVERIFY(f.text.mid(a, b - a).startsWith(typeName));
        QVERIFY(f.text.mid(a, b - a).endsWith('}'));
    }

    void parseAndGetMapOfAPrototype()
    {
        VAPI vapi(nullptr);
        // Gives the page a known text, so the test can show that mapping a prototype leaves it
        // alone.
        vapi.setSourceCode(QStringLiteral("unchanged"));
        const QVariantList map =
            vapi.parseAndGetMap(QStringLiteral("\nBasicText { text: \"a\"; width: 10 }\n"));
        QCOMPARE(map.size(), 1);
        const QVariantMap entry = map.first().toMap();
        QCOMPARE(entry.value("pfirst").toInt(), 1);
        QCOMPARE(entry.value("typename").toString(), QStringLiteral("BasicText"));
        // The leading line break puts BasicText at 1, and "BasicText { " is 12 units long, so text
        // starts at 13. The prototype needs no import to be parsed.
        QCOMPARE(entry.value("properties").toMap().value("text").toMap().value("pfirst").toInt(), 13);
        QCOMPARE(vapi.editedSourceCode(), QStringLiteral("unchanged"));
        // parseAndGetMap does not fill the map that getMap returns. Text that does not parse and
        // empty text both give an empty list.
        QVERIFY(vapi.getMap().isEmpty());
        QVERIFY(vapi.parseAndGetMap(QStringLiteral("Item { x: ")).isEmpty());
        QVERIFY(vapi.parseAndGetMap(QString()).isEmpty());
    }

    void getMapFollowsTheLastBuild()
    {
        VAPI vapi(nullptr);
        QVERIFY(vapi.getMap().isEmpty());
        const Fixture f = fixture(QStringLiteral("import QtQuick 2.15\n‹o›Item {‹oL› Text {} }‹oe›"));
        vapi.setSourceCode(f.text);
        vapi.generateEditor();
        // The page text changing later does not move the map.
        vapi.replaceSourceCode(0, 0, QStringLiteral("// moved\n"));
        // Asked twice, because reading the map must not use it up. The inner Text comes first and
        // the Item last, at index 1.
        for (int round = 0; round < 2; ++round) {
            const QVariantList map = vapi.getMap();
            QCOMPARE(map.size(), 2);
            QCOMPARE(map.at(1).toMap().value("pfirst").toInt(), f.at.value("o"));
            QCOMPARE(map.at(1).toMap().value("plast").toInt(), f.at.value("oe"));
        }
        // A build from 5 still maps from list index 0.
        vapi.generateEditor(f.text, 5);
        // The number 5 must not leave empty places in the list: two objects give two entries, with
        // Text at index 0.
        QCOMPARE(vapi.getMap().size(), 2);
        QCOMPARE(vapi.getMap().at(0).toMap().value("typename").toString(), QStringLiteral("Text"));
    }

    // A page is parsed and mapped again on every edit: the heap keeps what
    // a round of that page takes (several times its UTF-16 size) instead
    // of taking it from the system afresh each time.
    void parsingKeepsTheHeapForTheNextRound()
    {
        // Two page sizes, because the kept amount has to grow with the page; a fixed small reserve
        // might be enough for the first alone.
        for (const int objects : {200, 2000}) {
            QString text = QStringLiteral("import QtQuick 2.15\nItem {\n");
            for (int i = 0; i < objects; ++i)
                text += QStringLiteral("    Text { x: %1; text: \"o%1\" }\n").arg(i);
            text += QStringLiteral("}\n");
            QMLSourceParser p;
            p.parse(text, 0);
            QVERIFY(p.lastParseSucceeded());
            // Two bytes per UTF-16 unit, times four: a page of 10000 units must leave at least
            // 80000 bytes kept. The cast makes the product 64 bits wide. The parser is still alive
            // here, so what it holds itself is not freed memory yet.
            QVERIFY2(Heap::keptFreedMemory() >= qint64(text.size()) * 2 * 4,
                     qPrintable(QString::number(Heap::keptFreedMemory())));
        }
    }

    void propertiesOfAnIndexOutsideTheList()
    {
        QMLSourceParser p;
        p.parse(QStringLiteral("Item { x: 1 }"), 0);
        // The single object has index 0 and one property. The indexes just past the end and below
        // zero must give an empty result instead of failing.
        QCOMPARE(p.getProperties(0).size(), 1);
        QVERIFY(p.getProperties(1).isEmpty());
        QVERIFY(p.getProperties(-1).isEmpty());
    }
};

QTEST_MAIN(TstObjectMap)
#include "tst_objectmap.moc"
