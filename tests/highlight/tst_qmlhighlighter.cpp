/*
 * Checks how a QML highlighter colours text and what state it leaves on each text block, and how
 * highlighting is attached to a text item. Most tests load a document, run the highlighter over
 * it, turn a block's format ranges into a string with one letter per character, and compare that
 * and the block's user state with expected values. The state carries brace depth and an open
 * comment from one line to the next, so the tests cover single lines, runs of lines, and edits
 * where a changed state must spread downwards. The edit tests use a subclass that records which
 * lines were visited. The last two tests go through the attaching class with a real text item and
 * with unsuitable objects.
 */
#include "highlight/qmlhighlighter.h"
#include "highlight/syntaxhighlighter.h"

#include <QPointer>
#include <QQuickTextDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// One letter per character: '.' default, c comment, n number, s string,
// o operator, k keyword, i known identifier, t QML type, p QML property.
QString maskOf(const QTextBlock &block)
{
    // Keyed by exact RGB value, so a changed colour in the highlighter turns its letter into '?'
    // and fails the comparisons until this table follows.
    static const QHash<QRgb, QChar> letters = {
        {QColor("#949392").rgb(), 'c'}, {QColor("#b08000").rgb(), 'n'}, {QColor("#bf0303").rgb(), 's'},
        {QColor("#141312").rgb(), 'o'}, {QColor("#0095ff").rgb(), 'k'}, {QColor("#0055af").rgb(), 'i'},
        {QColor("#008000").rgb(), 't'}, {QColor("#0057ae").rgb(), 'p'},
    };
    // A block's length counts its separator, so an empty block has length 1 and gives an empty
    // mask.
    QString mask(block.length() - 1, '.');
    const auto ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange &r : ranges) {
        // Stays '?' when the format carries a property besides the foreground or a colour missing
        // from the table.
        QChar letter = '?';
        const QTextCharFormat &f = r.format;
        // Only the foreground may be set; anything else shows up as '?'.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.properties().size() == 1)
            letter = letters.value(f.foreground().color().rgb(), '?');
        for (int i = r.start; i < r.start + r.length; ++i) {
            // Problems come back as text in place of the mask, so the caller's QCOMPARE fails and
            // prints the reason.
            if (i < 0 || i >= mask.size())
                return QStringLiteral("range %1+%2 outside the block").arg(r.start).arg(r.length);
            // A character already lettered was covered by an earlier range. Overwriting it would
            // hide that two ranges claim the same character.
            if (mask[i] != '.')
                return QStringLiteral("overlapping ranges at %1").arg(i);
            mask[i] = letter;
        }
    }
    return mask;
}

// Records the text of each block the highlighter is asked to colour, in order, then lets the real
// highlighter work. Edit tests clear the list before an edit and read from it how far the
// re-highlighting spread.
class CountingHighlighter : public QMLHighlighter
{
public:
    using QMLHighlighter::QMLHighlighter;
    QStringList seen;

protected:
    void highlightBlock(const QString &text) override
    {
        seen << text;
        QMLHighlighter::highlightBlock(text);
    }
};

QStringList linesOf(const QString &text)
{
    return text.split('\n');
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestQmlHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void singleLine_data();
    void singleLine();
    void wordColours_data();
    void wordColours();
    void acrossBlocks_data();
    void acrossBlocks();
    void blockStatePacking();
    void onlyForegroundIsSet();
    void incrementalBraceChangesLaterBlocks();
    void incrementalEditWithoutStateChange();
    void incrementalCommentOpenAndClose();
    void attachThroughTextItem();
    void objectsWithoutTextDocumentAreIgnored();
};

void TestQmlHighlighter::singleLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("state");

    // A lone "/" opens a regular expression that the line never closes.
    QTest::newRow("lone slash") << "a / b + 1" << "........." << 0;
    // The escaped slash does not end the expression, and the trailing flag g keeps the default
    // colour.
    QTest::newRow("regexp with escaped slash") << "x = /ab\\/c/g" << "p.o.sssssss." << 0;
    QTest::newRow("regexp then tokens") << "/a/ + 2" << "sss.o.n" << 0;
    QTest::newRow("string holds quote and comment marks")
        << "s = \"it's // not /* a */ comment\" + 1" << QString("..o.") + QString(29, 's') + ".o.n" << 0;
    QTest::newRow("single-quoted string") << "'a\"b'" << "sssss" << 0;
    QTest::newRow("escaped quote stays inside") << "'a\\'b' ;" << "ssssss.o" << 0;
    // The closing quote after an escaped backslash still counts as escaped.
    QTest::newRow("double backslash escapes too") << "'a\\\\' width" << "..........." << 0;
    // A string without its closing quote gets no string colour, and the rest of the line stays
    // default too.
    QTest::newRow("unclosed string") << "text: \"open width" << "ppppo............" << 0;
    QTest::newRow("empty string") << "\"\"q" << "ss." << 0;
    QTest::newRow("line comment") << "width: 10 // Item {" << "pppppo.nn.ccccccccc" << 0;
    QTest::newRow("line comment at start") << "//" << "cc" << 0;
    QTest::newRow("block comment in line") << "a /* b */ id" << "..ccccccc.pp" << 0;
    QTest::newRow("slash after opening pair does not close") << "/*/ x */ q" << "cccccccc.." << 0;
    QTest::newRow("open block comment") << "Item { /* x" << "tttt...cccc" << (16 | 4);
    QTest::newRow("brackets keep default colour") << "(){}[]" << "......" << 0;
    // The slash is left out of this row because it would open a regular expression.
    QTest::newRow("operators") << ";.,:=+$-*%!<>&|?" << "oooooooooooooooo" << 0;
    QTest::newRow("dollar is not a letter") << "$width" << "oppppp" << 0;
    QTest::newRow("underscore starts a word") << "_x x_ __proto__" << "......iiiiiiiii" << 0;
    QTest::newRow("decimal number") << "3.14" << "nonn" << 0;
    QTest::newRow("hex is number then word") << "0x1F" << "n..." << 0;
    // Digits continue a word but cannot start one: "width2" is a single unknown word, while
    // "2width" is a number followed by the property "width".
    QTest::newRow("digits inside word") << "width2 2width" << ".......nppppp" << 0;
    QTest::newRow("non-ASCII letters make one word") << QString::fromUtf8("größe=1") << ".....on" << 0;
    QTest::newRow("non-ASCII digits make a number")
        << QString::fromUtf8("x=\u0663\u0664\u0665") << "ponnn" << 0;
    // If the no-break space or the em space counted as a letter, the x would belong to a longer,
    // unknown word and lose its property colour.
    QTest::newRow("blanks") << QString::fromUtf8("\t \u00a0\u2003x") << "....p" << 0;
    // Two opening braces and one closing brace leave depth 1, hence 16.
    QTest::newRow("depth counts braces") << "Item { Rectangle { }" << "tttt...ttttttttt...." << 16;
    QTest::newRow("braces in strings and comments do not count")
        << "\"{\" /* { */ '}' // {" << "sss.ccccccc.sss.cccc" << 0;
    QTest::newRow("braces in regexp do not count") << "/{/" << "sss" << 0;
    QTest::newRow("two closing braces") << "}}" << ".." << -32;
    QTest::newRow("closing brace in open comment") << "} /* x" << "..cccc" << -12;
    QTest::newRow("empty") << "" << "" << 0;
    QTest::newRow("keyword line")
        << "property int width: parent.width" << "kkkkkkkk.kkk.pppppo.......oppppp" << 0;
}

// Helpers in a test class keep QCOMPARE failures pointing at the case.
static QTextDocument *highlighted(const QString &text, QObject *owner)
{
    // The owner deletes the document, and the document deletes the highlighter, so a test needs
    // only an owner on its stack.
    auto *doc = new QTextDocument(owner);
    doc->setPlainText(text);
    auto *hl = new QMLHighlighter(doc);
    // Attaching a highlighter merely schedules its first pass for the event loop. This call
    // colours the text at once, so callers can compare without spinning the loop.
    hl->rehighlight();
    return doc;
}

void TestQmlHighlighter::singleLine()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    QFETCH(int, state);
    QCOMPARE(mask.size(), text.size()); // keeps the table honest
    QObject owner;
    QTextDocument *doc = highlighted(text, &owner);
    QCOMPARE(doc->blockCount(), 1);
    QCOMPARE(maskOf(doc->firstBlock()), mask);
    QCOMPARE(doc->firstBlock().userState(), state);
}

void TestQmlHighlighter::wordColours_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QChar>("colour");
    const struct
    {
        // Words are split at single spaces, so a literal continued on the next line must end in a
        // space or two words would merge into one row.
        const char *words;
        char colour;
    } groups[] = {
        {"true false null property signal on import real string variant int double function var "
         "return this typeof instanceof with",
         'k'},
        {"undefined NaN Infinity E PI Math JSON Qt String Object __proto__ SQRT1_2 tan", 'i'},
        {"Component Item Rectangle Keys Button CheckBox Label TextArea Date Number Camera "
         "BasicVideo FontAwesomeIcon QMLTextArea StackView Item3D",
         't'},
        {"width onClicked anchors x y z id border fillMode onCompleted fill", 'p'},
        {"Width item rectangle ONCLICKED keyword Video TransparentVideo let const", '.'},
    };
    // Each word becomes a row named after itself, so a failure names the word. The '.' group holds
    // near misses such as "Width" and "item", which show that matching is case-sensitive.
    for (const auto &g : groups) {
        for (const QString &w : QString::fromLatin1(g.words).split(' '))
            QTest::newRow(qPrintable(w)) << w << QChar(g.colour);
    }
}

void TestQmlHighlighter::wordColours()
{
    QFETCH(QString, word);
    QFETCH(QChar, colour);
    QObject owner;
    // Surrounded by operators so the word's own run is easy to see.
    QTextDocument *doc = highlighted(";" + word + ";", &owner);
    QCOMPARE(maskOf(doc->firstBlock()), "o" + QString(word.size(), colour) + "o");
}

// Each row lists one mask and one state per line of the text.
void TestQmlHighlighter::acrossBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<QList<int>>("states");

    QTest::newRow("comment over four lines")
        << "a /* one\ntwo { \nthree\nend */ width"
        << QStringList{"..cccccc", "cccccc", "ccccc", "cccccc.ppppp"} << QList<int>{4, 4, 4, 0};
    QTest::newRow("depth carries into comment and out")
        << "Item {\n  /* }\n\n */ }\n" << QStringList{"tttt..", "..cccc", "", "ccc..", ""}
        << QList<int>{16, 20, 20, 0, 0};
    QTest::newRow("empty blocks keep depth") << "Item {\n\n}" << QStringList{"tttt..", "", "."}
                                             << QList<int>{16, 16, 0};
    QTest::newRow("unclosed string stops at line end")
        << "text: 'abc\nwidth: 1" << QStringList{"ppppo.....", "pppppo.n"} << QList<int>{0, 0};
    QTest::newRow("open regexp stops at line end")
        << "a = /b\nwidth" << QStringList{"..o...", "ppppp"} << QList<int>{0, 0};
    // A negative state from the line before is read as depth 0 outside a comment. After "}}"
    // leaves -32, the next "{" therefore gives 16, not -16.
    QTest::newRow("negative depth restarts at zero")
        << "}}\nItem {" << QStringList{"..", "tttt.."} << QList<int>{-32, 16};
    // The comment colour stops where the depth went negative.
    QTest::newRow("negative depth ends a comment")
        << "} /* a\nwidth */" << QStringList{"..cccc", "ppppp.o."} << QList<int>{-12, 0};
    QTest::newRow("nested objects")
        << "Item {\n  Rectangle {\n    color: \"red\"\n  }\n}"
        << QStringList{"tttt..", "..ttttttttt..", "....pppppo.sssss", "...", "."}
        << QList<int>{16, 32, 32, 16, 0};
}

void TestQmlHighlighter::acrossBlocks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, masks);
    QFETCH(QList<int>, states);
    QObject owner;
    QTextDocument *doc = highlighted(text, &owner);
    // Guards the loop below, which steps through the blocks by the number of states.
    QCOMPARE(doc->blockCount(), states.size());
    QTextBlock block = doc->firstBlock();
    for (int i = 0; i < states.size(); ++i, block = block.next()) {
        // A row may give fewer masks than blocks; the remaining blocks are then checked by state
        // alone.
        if (i < masks.size())
            QCOMPARE(maskOf(block), masks.at(i));
        QCOMPARE(block.userState(), states.at(i));
    }
}

void TestQmlHighlighter::blockStatePacking()
{
    // The low four bits hold the state and the bits above them the signed depth, so depth -1 with
    // state 4 packs to -16 + 4 = -12.
    QCOMPARE(QMLHighlighter::packState(0, 4), 4);
    QCOMPARE(QMLHighlighter::packState(3, 0), 48);
    QCOMPARE(QMLHighlighter::packState(-2, 0), -32);
    QCOMPARE(QMLHighlighter::packState(-1, 4), -12);

    // A state above 5 from an earlier block is read as the start state.
    QObject owner;
    auto *doc = new QTextDocument(&owner);
    doc->setPlainText("Item {\nwidth");
    auto *hl = new QMLHighlighter(doc);
    hl->rehighlight();
    // Plants depth 2 with the unknown state 9, that is 41, on the first line. Only the last block
    // is highlighted again afterwards, since a full pass would replace the planted value with 16.
    // The result 32 shows that the depth is kept and just the state number is dropped.
    doc->firstBlock().setUserState((2 << 4) | 9);
    hl->rehighlightBlock(doc->lastBlock());
    QCOMPARE(maskOf(doc->lastBlock()), "ppppp");
    QCOMPARE(doc->lastBlock().userState(), 32);
}

void TestQmlHighlighter::onlyForegroundIsSet()
{
    QObject owner;
    auto *doc = new QTextDocument(&owner);
    doc->setPlainText("Item { width: 10 /* c */ }");
    // The text is made bold first, so a highlighter that copied the existing format into its
    // ranges would show up with an extra property.
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    all.mergeCharFormat(bold);
    auto *hl = new QMLHighlighter(doc);
    hl->rehighlight();
    for (const QTextLayout::FormatRange &r : doc->firstBlock().layout()->formats()) {
        QCOMPARE(r.format.properties().keys(), QList<int>{QTextFormat::ForegroundBrush});
    }
    // The document's own formats stay as they were.
    QTextCursor c(doc);
    // A cursor reports the format of the character before it, here the "t" of "Item", which the
    // highlighter has coloured.
    c.setPosition(2);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(hl->color(QMLHighlighter::QmlType), QColor("#008000"));
}

void TestQmlHighlighter::incrementalBraceChangesLaterBlocks()
{
    QObject owner;
    auto *doc = new QTextDocument(&owner);
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("width: %1").arg(i);
    doc->setPlainText(lines.join('\n'));
    doc->documentLayout(); // edits are announced only to a laid-out document, as in a text item
    auto *hl = new CountingHighlighter(doc);
    hl->rehighlight();
    QCoreApplication::processEvents(); // a pending first pass must not count below
    hl->seen.clear();

    QTextCursor c(doc);
    c.insertText("{");
    // QSyntaxHighlighter goes on to the next block as long as the state of the one just done has
    // changed. The new brace takes each line from 0 to 16, so all ten are visited.
    QCOMPARE(hl->seen.size(), 10);
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        QCOMPARE(b.userState(), 16);
        if (b != doc->firstBlock())
            QCOMPARE(maskOf(b), "pppppo.n");
    }
    QCOMPARE(maskOf(doc->firstBlock()), ".pppppo.n");

    // Closing it on line 6 re-colours line 6 and the four after it only.
    hl->seen.clear();
    // Position plus length minus one is the end of the line's text, just before the block
    // separator.
    c.setPosition(doc->findBlockByNumber(5).position() + doc->findBlockByNumber(5).length() - 1);
    c.insertText(" }");
    QCOMPARE(hl->seen, (QStringList{"width: 5 }", "width: 6", "width: 7", "width: 8", "width: 9"}));
    // The line above the edit is not visited and keeps depth 1.
    QCOMPARE(doc->findBlockByNumber(4).userState(), 16);
    QCOMPARE(doc->findBlockByNumber(5).userState(), 0);
    QCOMPARE(doc->lastBlock().userState(), 0);
}

void TestQmlHighlighter::incrementalEditWithoutStateChange()
{
    QObject owner;
    auto *doc = new QTextDocument(&owner);
    doc->setPlainText("Item {\n  width: 1\n  height: 2\n}");
    doc->documentLayout(); // edits are announced only to a laid-out document, as in a text item
    auto *hl = new CountingHighlighter(doc);
    hl->rehighlight();
    QCoreApplication::processEvents();
    hl->seen.clear();

    QTextCursor c(doc->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText("0");
    // The line's state is 16 before and after the edit, so the pass stops there and the lines
    // below are not visited.
    QCOMPARE(hl->seen, QStringList{"  width: 10"});
    QCOMPARE(maskOf(doc->findBlockByNumber(1)), "..pppppo.nn");

    // Deleting the "{" takes every later line back to depth 0 (and below).
    hl->seen.clear();
    QTextCursor d(doc);
    // Offset 5 lies just before the "{" in "Item {", which deleteChar then removes.
    d.setPosition(5);
    d.deleteChar();
    // Each line's state changes: the first three drop from 16 to 0, and the last goes from 0 to
    // -16 because its "}" no longer has a partner.
    QCOMPARE(hl->seen.size(), 4);
    QCOMPARE(doc->lastBlock().userState(), -16);
}

void TestQmlHighlighter::incrementalCommentOpenAndClose()
{
    QObject owner;
    auto *doc = new QTextDocument(&owner);
    doc->setPlainText("a: 1\nb: 2\nc: 3\nd: 4");
    doc->documentLayout(); // edits are announced only to a laid-out document, as in a text item
    auto *hl = new CountingHighlighter(doc);
    hl->rehighlight();
    QCoreApplication::processEvents();

    hl->seen.clear();
    QTextCursor c(doc->findBlockByNumber(1));
    c.insertText("/*");
    // The comment opens on the second line, so that line and the two below go from 0 to 4, while
    // the first line is left alone.
    QCOMPARE(hl->seen.size(), 3);
    QCOMPARE(maskOf(doc->findBlockByNumber(2)), "cccc");
    QCOMPARE(doc->lastBlock().userState(), 4);

    hl->seen.clear();
    QTextCursor e(doc->findBlockByNumber(2));
    e.movePosition(QTextCursor::EndOfBlock);
    e.insertText("*/");
    // Closing the comment returns this line and the last one to state 0; the lines above keep
    // their states and are not visited.
    QCOMPARE(hl->seen, (QStringList{"c: 3*/", "d: 4"}));
    QCOMPARE(maskOf(doc->lastBlock()), ".o.n");
}

void TestQmlHighlighter::attachThroughTextItem()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nTextEdit { text: 'Item { width: 1 }' }", QUrl());
    QScopedPointer<QObject> edit(component.create());
    QVERIFY2(edit, qPrintable(component.errorString()));
    auto *quickDoc = edit->property("textDocument").value<QQuickTextDocument *>();
    QVERIFY(quickDoc);
    // Guarded pointers turn null when their object is deleted, which lets the end of the test
    // check the lifetimes without touching freed memory.
    QPointer<QTextDocument> doc = quickDoc->textDocument();

    SyntaxHighlighter sh;
    sh.setHighlighter(edit.data());
    const auto highlighters = doc->findChildren<QMLHighlighter *>();
    QCOMPARE(highlighters.size(), 1);
    QPointer<QMLHighlighter> hl = highlighters.first();
    QCOMPARE(hl->document(), doc.data());
    // No explicit rehighlight is made here, so the comparison is retried while the event loop runs
    // the scheduled first pass.
    QTRY_COMPARE(maskOf(doc->firstBlock()), QString("tttt...pppppo.n.."));

    // Owned by the document: it goes when the text item goes.
    edit.reset();
    QVERIFY(doc.isNull());
    QVERIFY(hl.isNull());
}

void TestQmlHighlighter::objectsWithoutTextDocumentAreIgnored()
{
    SyntaxHighlighter sh;
    // A null object must be tolerated without a crash; there is nothing else to check for it.
    sh.setHighlighter(nullptr);

    QObject plain;
    sh.setHighlighter(&plain);
    QVERIFY(plain.findChildren<QMLHighlighter *>().isEmpty());

    // A property of that name holding something else is ignored too.
    QObject wrongType;
    // The property exists but points to an ordinary object, so finding the name is not enough: the
    // value must really be a text document wrapper.
    wrongType.setProperty("textDocument", QVariant::fromValue<QObject *>(&plain));
    sh.setHighlighter(&wrongType);
    wrongType.setProperty("textDocument", 42);
    sh.setHighlighter(&wrongType);
    // The plain object is checked again because the property pointed to it, and a careless cast
    // could have attached a highlighter there.
    QVERIFY(plain.findChildren<QMLHighlighter *>().isEmpty());
    QVERIFY(wrongType.findChildren<QMLHighlighter *>().isEmpty());
}

QTEST_MAIN(TestQmlHighlighter)
#include "tst_qmlhighlighter.moc"
