// The theme and icon maps as QML sees them, the colour arithmetic behind the
// theme, and the fonts the resources carry.
#include "app/startup.h"
#include "tables/propertymapfill.h"
#include "tables/tables.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <memory>

// Qt Test runs these slots in declaration order, and the first two depend on it: font ids and the
// shared maps are process-wide state that can be observed fresh just once. A new test that loads a
// font or reads a map belongs after them. A slot whose name ends in _data fills the table for the
// test of the same name.
class TstTables : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this by its name before the first test, so it is not part of the ordering that
    // the next two slots rely on.
    void initTestCase();
    // First: no application font may be loaded before it.
    void iconFontAddedOnAWorkerComesFirst();
    // Then: every later test reads the maps that start-up builds.
    void mapsPreparedInTheBackground();
    void filledMapReadsLikeInsertedOne();
    void lightenDarken_data();
    void lightenDarken();
    void alphaAndGreys();
    void themeEntries_data();
    void themeEntries();
    void themeHasEveryComposedKey();
    void themeSizeAndDistinctKeys();
    void iconMap();
    void iconsUsedByTheKitHaveGlyphs();
    void componentFontsInResources_data();
    void componentFontsInResources();
    void substitutedFamilies();
};

void TstTables::initTestCase()
{
    // The tests below open fonts and QML under ":/Velmo", so the resources have to be registered
    // before the first of them runs.
    Startup::initResources();
}

// Start-up adds the icon font on a worker thread; it must still be the
// first application font, usable on the GUI thread, with later fonts after it.
void TstTables::iconFontAddedOnAWorkerComesFirst()
{
    // Application font ids count up from 0. An empty family list for id 0 shows that nothing was
    // registered yet; without this, the ids checked below would prove nothing about order.
    QVERIFY(QFontDatabase::applicationFontFamilies(0).isEmpty());
    Startup::prepareIconFont();
    // The result is checked before the id is, so a font that failed to load is reported here and
    // not as a wrong family name.
    QVERIFY(Startup::loadIconFont());
    QCOMPARE(QFontDatabase::applicationFontFamilies(0), QStringList{"FontAwesome"});
    const int next = QFontDatabase::addApplicationFont(":/Velmo/Components/fonts/lobster.ttf");
    // The icon font holds id 0, so the next font must get 1. A failed load would give -1.
    QCOMPARE(next, 1);
    // value(0) returns an empty string for an empty list, so a missing font fails the comparison
    // instead of stopping the program on a bad index.
    QCOMPARE(Tables::fontFamilies(QString(), false).value(0), QString("FontAwesome"));
    QVERIFY(QFontDatabase().families().contains("FontAwesome"));
    QFont icon("FontAwesome");
    // QFont keeps whatever family it was asked for, while QFontInfo names the one actually
    // matched. A fallback font would therefore show up here.
    QCOMPARE(QFontInfo(icon).family(), QString("FontAwesome"));
}

void TstTables::mapsPreparedInTheBackground()
{
    // This has to come before the first iconMap() or themeMap() call in the process, or the test
    // would read maps that were built some other way.
    Tables::prepareInBackground();
    QQmlPropertyMap *fa = Tables::iconMap();
    QQmlPropertyMap *bs = Tables::themeMap();
    // Built on a worker, handed to the thread that asked, whole.
    QCOMPARE(fa->thread(), QThread::currentThread());
    // A QObject belongs to the thread that created it until it is moved. A map still tied to the
    // worker could not be used with the QML engine created below.
    QCOMPARE(bs->thread(), QThread::currentThread());
    QCOMPARE(fa->count(), 371);
    QVERIFY(bs->count() > 0);
    // A second call must hand back the same object. QML contexts keep a plain pointer to the map,
    // so a fresh one per call would leave them with a different map from C++.
    QVERIFY(Tables::iconMap() == fa);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty("faIcons", fa);
    QQmlComponent c(&engine);
    // The key contains a hyphen, so QML must use brackets: faIcons.fa-question would be read as a
    // subtraction.
    c.setData("import QtQml 2.15\nQtObject { property string q: faIcons[\"fa-question\"] }", QUrl());
    std::unique_ptr<QObject> o(c.create());
    QVERIFY2(o, qPrintable(c.errorString()));
    QCOMPARE(o->property("q").toString(), QString(QChar(0xF128)));
}

// The maps are filled in one meta-object build; QML and C++ must not be able
// to tell them from maps filled key by key.
void TstTables::filledMapReadsLikeInsertedOne()
{
    // These maps are declared before the engine further down, so they are destroyed after it. The
    // engine's context holds a pointer to one of them and does not own it.
    QQmlPropertyMap filled, inserted;
    const Tables::MapEntries entries{{"fa-a", QString("A")}, {"b-c", 2}, {"fa-a", QString("A2")}, {"d", 3.5}};
    Tables::fillPropertyMap(&filled, entries);
    for (const auto &e : entries)
        inserted.insert(QString::fromUtf8(e.first), e.second);
    // The key "fa-a" appears twice in the entries. It must keep its first position and take its
    // last value, so three keys remain from four entries, with "A2" under "fa-a".
    QCOMPARE(filled.keys(), inserted.keys());
    QCOMPARE(filled.keys(), (QStringList{"fa-a", "b-c", "d"}));
    for (const QString &k : inserted.keys())
        QCOMPARE(filled.value(k), inserted.value(k));

    // A second fill updates what is there and adds what is new; plain
    // inserts keep working afterwards.
    Tables::fillPropertyMap(&filled, {{"b-c", 20}, {"e", QString("E")}});
    filled.insert("f", 6);
    // "b-c" keeps its second place although its value went from 2 to 20, while "e" and "f" are
    // appended. A fill that removed and re-added keys would change this order.
    QCOMPARE(filled.keys(), (QStringList{"fa-a", "b-c", "d", "e", "f"}));
    QCOMPARE(filled.value("b-c").toInt(), 20);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty("m", &filled);
    QQmlComponent c(&engine);
    // One lookup uses brackets, one uses a dot, and one asks for a key that does not exist, which
    // must read as undefined and not as an empty value.
    c.setData("import QtQml 2.15\nQtObject { property string a: m[\"fa-a\"]; property int f: m.f;"
              " property bool missing: m[\"zz\"] === undefined }",
              QUrl());
    std::unique_ptr<QObject> o(c.create());
    QVERIFY2(o, qPrintable(c.errorString()));
    QCOMPARE(o->property("a").toString(), QString("A2"));
    QCOMPARE(o->property("f").toInt(), 6);
    QVERIFY(o->property("missing").toBool());
    // Bindings follow later changes of a filled key.
    filled.insert("f", 7);
    // No event loop runs between the insert and this check, so the binding has to be re-evaluated
    // during insert() itself.
    QCOMPARE(o->property("f").toInt(), 7);
}

void TstTables::lightenDarken_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("lighter");
    // The column type is uint, so the rows write 14u and not 14. Qt Test requires the type
    // streamed into a column to match its declaration exactly.
    QTest::addColumn<uint>("percent");
    QTest::addColumn<int>("lightness");

    // Percent is truncated to 255ths before it is added: 14 % gives 35, not 36.
    QTest::newRow("black+14") << "#000" << true << 14u << 35;
    // The amount is percent * 255 / 100 with the fraction dropped: 34 % is 86.7 and gives 86, 94 %
    // is 239.7 and gives 239. Results outside 0 to 255 are clamped, as grey 128 + 255 is.
    QTest::newRow("black+20") << "#000" << true << 20u << 51;
    QTest::newRow("black+34") << "#000" << true << 34u << 86;
    QTest::newRow("black+60") << "#000" << true << 60u << 153;
    QTest::newRow("black+94") << "#000" << true << 94u << 239;
    QTest::newRow("white+50 clamps") << "#fff" << true << 50u << 255;
    QTest::newRow("grey+100 clamps") << "#808080" << true << 100u << 255;
    QTest::newRow("black-10 clamps") << "#000" << false << 10u << 0;
    // 0x33 is 51 and 5 % of 255 is 12 after truncation, which leaves 39.
    QTest::newRow("#333-5") << "#333333" << false << 5u << 39;
    // HSL lightness is the mean of the largest and smallest channel: (202 + 66) / 2 is 134. 15 %
    // takes off 38, leaving 96.
    QTest::newRow("primary-15") << "#428bca" << false << 15u << 134 - 38;
}

void TstTables::lightenDarken()
{
    QFETCH(QString, source);
    QFETCH(bool, lighter);
    QFETCH(uint, percent);
    QFETCH(int, lightness);
    const QColor in(source);
    const QColor out = lighter ? Tables::lighten(in, percent) : Tables::darken(in, percent);
    QCOMPARE(out.lightness(), lightness);
    // The sources in the table are opaque; alphaAndGreys() covers a translucent one.
    QCOMPARE(out.alpha(), 255);
}

void TstTables::alphaAndGreys()
{
    const QColor translucent(66, 139, 202, 40);
    // An alpha of 40 goes in and 255 comes out: both functions drop the transparency of their
    // input, so a translucent colour has to be given its alpha afterwards.
    QCOMPARE(Tables::lighten(translucent, 5).alpha(), 255);
    QCOMPARE(Tables::darken(translucent, 5).alpha(), 255);

    // Qt reports the hue of a grey as -1. That value must survive the trip through HSL, and equal
    // channels show that no tint crept in. Black and white also exercise the clamping at both
    // ends.
    for (const QColor &grey : {QColor("#000"), QColor("#565656"), QColor("#fff")}) {
        const QColor a = Tables::lighten(grey, 20), b = Tables::darken(grey, 20);
        QCOMPARE(a.hue(), -1);
        QCOMPARE(b.hue(), -1);
        QCOMPARE(a.red(), a.green());
        QCOMPARE(a.green(), a.blue());
        QCOMPARE(b.red(), b.blue());
    }
    // 14 % of 255 is 35, which is 0x23, and 94 % is 239, which is 0xef. The same two greys are
    // expected for gray-darker and gray-lighter in the theme.
    QCOMPARE(Tables::lighten(QColor("#000"), 14).name(), QString("#232323"));
    QCOMPARE(Tables::lighten(QColor("#000"), 94).name(), QString("#efefef"));
}

void TstTables::themeEntries_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    // The type is part of each expectation because the theme mixes strings and colours: a colour
    // given as text stays a QString, while a calculated one is a QColor, and QML or C++ readers
    // can tell them apart.
    const int S = QMetaType::QString, C = QMetaType::QColor, I = QMetaType::Int;
    auto row = [](const char *k, int t, const QVariant &v) { QTest::newRow(k) << QString(k) << t << v; };
    row("gray-darker", C, QColor("#232323"));
    row("gray-dark", C, QColor("#333333"));
    row("gray", C, QColor("#565656"));
    row("gray-light", C, QColor("#999999"));
    row("gray-lighter", C, QColor("#efefef"));
    row("brand-primary", S, "#428bca");
    row("brand-danger", S, "#d9534f");
    row("body-bg", S, "#fff");
    row("text-color", C, QColor("#333333"));
    row("link-color", S, "#428bca");
    // The expected value comes from darken() itself. This row checks which colour and percentage
    // are combined; the arithmetic is checked with fixed numbers in lightenDarken().
    row("link-hover-color", C, Tables::darken(QColor("#428bca"), 15));
    row("font-size-base", I, 14);
    row("font-size-xlarge", I, 21);
    row("font-size-large", I, 18);
    row("font-size-small", I, 12);
    row("font-size-xsmall", I, 12);
    row("font-size-h1", I, 36);
    row("font-size-h2", I, 30);
    row("font-size-h3", I, 24);
    row("font-size-h4", I, 18);
    row("font-size-h5", I, 14);
    row("font-size-h6", I, 12);
    row("padding-base-vertical", I, 6);
    row("padding-xsmall-horizontal", I, 5);
    row("border-radius-xlarge", I, 8);
    row("caret-width-xlarge", I, 10);
    row("component-active-bg", S, "#428bca");
    row("btn-default-color", S, "#333");
    row("btn-default-border", S, "#ccc");
    row("btn-primary-bg", S, "#428bca");
    row("btn-primary-border", C, Tables::darken(QColor("#428bca"), 5));
    row("btn-warning-border", C, Tables::darken(QColor("#f0ad4e"), 5));
    row("btn-link-disabled-color", C, QColor("#999999"));
    row("input-color", C, QColor("#565656"));
    row("input-bg-disabled", C, QColor("#efefef"));
    row("input-border-radius", I, 4);
    row("input-group-addon-border-color", S, "#ccc");
    row("dropdown-border", C, QColor(0, 0, 0, 38));
    // This is #333 darkened by 5 %: 51 - 12 is 39, or 0x27.
    row("dropdown-link-hover-color", C, QColor("#272727"));
    row("dropdown-link-active-color", S, "#fff");
    row("thumbnail-bg", S, "#fff");
    row("thumbnail-border-radius", I, 4);
}

void TstTables::themeEntries()
{
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    const QVariant v = Tables::themeMap()->value(key);
    // Checked first because comparing QVariants may convert one type into the other, which would
    // let a string pass for a colour. A missing key gives an invalid variant and fails here too.
    QCOMPARE(v.userType(), type);
    if (type == QMetaType::QColor)
        QCOMPARE(v.value<QColor>().rgba(), value.value<QColor>().rgba());
    else
        QCOMPARE(v, value);
}

void TstTables::themeHasEveryComposedKey()
{
    const QQmlPropertyMap *bs = Tables::themeMap();
    for (const char *opt : {"default", "primary", "success", "info", "warning", "danger"})
        for (const char *pat : {"btn-%1-bg", "btn-%1-border", "btn-%1-color"})
            QVERIFY2(bs->contains(QString(pat).arg(opt)), qPrintable(QString(pat).arg(opt)));
    for (const char *size : {"xsmall", "small", "base", "large", "xlarge"})
        for (const char *pat : {"padding-%1-horizontal", "padding-%1-vertical", "font-size-%1", "border-radius-%1"})
            QVERIFY2(bs->contains(QString(pat).arg(size)), qPrintable(QString(pat).arg(size)));
    // Sizes and button options are separate families of keys; a map filled by crossing them would
    // contain this one.
    QVERIFY(!bs->contains("padding-info-horizontal"));
    QVERIFY(!Tables::themeMap()->value("font-size-info").isValid());
}

void TstTables::themeSizeAndDistinctKeys()
{
    const QQmlPropertyMap *bs = Tables::themeMap();
    QCOMPARE(bs->count(), 92);
    int translucent = 0;
    for (const QString &k : bs->keys()) {
        const QVariant v = bs->value(k);
        // Colours stored as strings are skipped by the type test.
        if (v.userType() == QMetaType::QColor && v.value<QColor>().alpha() < 255)
            ++translucent;
    }
    // The single translucent colour is dropdown-border, with alpha 38.
    QCOMPARE(translucent, 1);
    QVERIFY(Tables::themeMap() == bs);
}

void TstTables::iconMap()
{
    const QQmlPropertyMap *fa = Tables::iconMap();
    QCOMPARE(fa->count(), 371);
    QSet<ushort> points;
    for (const QString &k : fa->keys()) {
        QVERIFY(k.startsWith("fa-"));
        const QString s = fa->value(k).toString();
        // A single UTF-16 unit per icon lets the font checks below test just at(0).
        QCOMPARE(s.size(), 1);
        QVERIFY2(s.at(0).unicode() >= 0xF000 && s.at(0).unicode() <= 0xF196, qPrintable(k));
        points.insert(s.at(0).unicode());
    }
    // 371 keys over 370 code points leave room for one pair sharing a glyph, the reply-all pair
    // compared below. Adding another alias changes the difference between the two numbers.
    QCOMPARE(points.size(), 370);
    QCOMPARE(fa->value("fa-question").toString(), QString(QChar(0xF128)));
    QCOMPARE(fa->value("fa-cog").toString(), QString(QChar(0xF013)));
    QCOMPARE(fa->value("fa-times").toString(), QString(QChar(0xF00D)));
    QCOMPARE(fa->value("fa-bell-o").toString(), QString(QChar(0xF0A2)));
    QCOMPARE(fa->value("fa-reply-all"), fa->value("fa-mail-reply-all"));
    QVERIFY(!fa->value("fa-not-an-icon").isValid());
}

void TstTables::iconsUsedByTheKitHaveGlyphs()
{
    QFile f(":/Velmo/font/fontawesome-webfont.ttf");
    QVERIFY(f.open(QIODevice::ReadOnly));
    // QRawFont reads the bytes directly, so the glyph checks cannot be satisfied by a fallback
    // font.
    QRawFont font(f.readAll(), 16);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), QString("FontAwesome"));

    // Every icon name written in the program's own QML must resolve to a glyph.
    QStringList used;
    QDirIterator it(":/Velmo", {"*.qml", "*.js"}, QDir::Files, QDirIterator::Subdirectories);
    // Just complete quoted names match. A name joined from pieces at run time is not found here.
    const QRegularExpression re("\"(fa-[a-z0-9-]+)\"");
    while (it.hasNext()) {
        QFile q(it.next());
        QVERIFY(q.open(QIODevice::ReadOnly));
        auto m = re.globalMatch(QString::fromUtf8(q.readAll()));
        while (m.hasNext()) {
            const QString name = m.next().captured(1);
            if (!used.contains(name))
                used << name;
        }
    }
    // Without this, a scan that found no files would leave the list empty and the loop below would
    // pass without checking anything.
    QVERIFY2(used.contains("fa-question") && used.contains("fa-check-square"), "the kit's glyphs were found");
    for (const QString &name : used) {
        const QVariant v = Tables::iconMap()->value(name);
        // Must come before at(0), which is not allowed on the empty string an unknown name would
        // give.
        QVERIFY2(v.isValid(), qPrintable(name + " is not in the icon map"));
        QVERIFY2(font.supportsCharacter(v.toString().at(0)), qPrintable(name + " has no glyph"));
    }
    // Spot-check the whole map against the font, too.
    for (const QString &k : Tables::iconMap()->keys())
        QVERIFY2(font.supportsCharacter(Tables::iconMap()->value(k).toString().at(0)), qPrintable(k));
}

void TstTables::componentFontsInResources_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    // The file name and the family inside it differ on purpose in this table. Code that asks for a
    // font by family needs the second column.
    QTest::newRow("arial") << "Arial-MT-Regular.ttf" << "Liberation Sans";
    QTest::newRow("atkins bold") << "Atkins-Bold.otf" << "League Spartan";
    QTest::newRow("atkins") << "Atkins-Regular.ttf" << "Cabin";
    QTest::newRow("berkshire") << "BerkshireSwash-Regular.ttf" << "Kaushan Script";
    QTest::newRow("damion") << "Damion-Regular.ttf" << "Dancing Script";
    QTest::newRow("hotpizza") << "hotpizza.ttf" << "CabinSketch";
    QTest::newRow("impact") << "Impact.ttf" << "Liberation Sans Narrow";
    QTest::newRow("lobster") << "lobster.ttf" << "Lobster Two";
    QTest::newRow("lora") << "Lora-Regular.ttf" << "Caladea";
    QTest::newRow("merienda") << "Merienda-Regular.ttf" << "Comic Neue";
    QTest::newRow("merienda bold") << "Merienda-Bold.ttf" << "Comic Neue";
    QTest::newRow("opensans") << "opensans-regular-webfont.ttf" << "Open Sans";
    QTest::newRow("opensans bold") << "opensans-bold-webfont.ttf" << "Open Sans";
    QTest::newRow("ostrich") << "OstrichSans-Heavy.otf" << "Bebas Neue";
    QTest::newRow("roboto thin") << "Roboto-Thin.ttf" << "Roboto";
    QTest::newRow("scriptina") << "SCRIPTIN.ttf" << "Kristi";
}

void TstTables::componentFontsInResources()
{
    QFETCH(QString, file);
    QFETCH(QString, family);
    QFile f(":/Velmo/Components/fonts/" + file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    // The pixel size is required by the constructor and has no effect on the family name.
    const QRawFont font(f.readAll(), 12);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), family);
}

void TstTables::substitutedFamilies()
{
    // A family the system does not know resolves to its stand-in once that
    // font is loaded, as the root page's font loaders do.
    QVERIFY(QFontDatabase::addApplicationFont(":/Velmo/Components/fonts/Atkins-Regular.ttf") >= 0);
    QVERIFY(QFontDatabase::addApplicationFont(":/Velmo/Components/fonts/Lora-Regular.ttf") >= 0);
    Tables::registerFontSubstitutions();
    Tables::registerFontSubstitutions(); // twice adds nothing twice
    // One entry after two calls shows that a repeated registration does not lengthen the list.
    QCOMPARE(QFont::substitutes("Atkins").size(), 1);
    QCOMPARE(QFontInfo(QFont("Atkins")).family(), QString("Cabin"));
    QCOMPARE(QFontInfo(QFont("Lora")).family(), QString("Caladea"));
}

QTEST_MAIN(TstTables)
#include "tst_tables.moc"
