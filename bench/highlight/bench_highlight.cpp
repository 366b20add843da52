// Highlights a generated 20,000-line QML document, then re-highlights it
// after a "{" goes in on line 1 (which changes the depth of every later
// line). Both figures are printed against a baseline highlighter that sets
// one format per block on the same text in the same run.
#include "highlight/qmlhighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Qt's rich-text layout re-lays the document out from every re-coloured
// block on, which is quadratic and the same for any highlighter; a layout
// that does no work keeps the figures about the highlighting itself.
class NoLayout : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

class OneFormatPerBlock : public QSyntaxHighlighter
{
public:
    explicit OneFormatPerBlock(QTextDocument *doc) : QSyntaxHighlighter(doc)
    {
        format.setForeground(QColor("#141312"));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        setFormat(0, text.length(), format);
        // Carries a changing state so an edit on line 1 reaches every line,
        // as it does for the real highlighter.
        setCurrentBlockState(previousBlockState() + 1 + (text.startsWith('{') ? 1 : 0));
    }

private:
    QTextCharFormat format;
};

QString generateDocument(int lines)
{
    static const char *const body[] = {
        "    Rectangle {",
        "        id: box%1",
        "        width: parent.width / 2; height: 40 + %1",
        "        color: \"#a0b0c0\" // fill",
        "        /* a comment that",
        "           spans two lines */",
        "        property string label: 'item ' + %1",
        "        onClicked: { if (x > 3.5) console.log(Math.max(x, y)) }",
        "        Text { text: qsTr(\"Hello\"); font.pixelSize: 12 }",
        "    }",
    };
    QStringList out{"import QtQuick 2.15", "Item {"};
    int n = 0;
    while (out.size() < lines - 1) {
        QString line = QString::fromLatin1(body[n % 10]);
        out << line.replace(QLatin1String("%1"), QString::number(n / 10));
        ++n;
    }
    out << "}";
    return out.join('\n');
}

struct Timing
{
    double full = 0;
    double afterBrace = 0;
};

template <typename H> Timing measure(const QString &text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    doc.setDocumentLayout(new NoLayout(&doc)); // edits reach highlighters only with a layout
    H hl(&doc);
    QElapsedTimer t;
    t.start();
    hl.rehighlight();
    Timing r;
    r.full = t.nsecsElapsed() / 1e6;
    QTextCursor c(&doc);
    t.restart();
    c.insertText("{");
    r.afterBrace = t.nsecsElapsed() / 1e6;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int lines = argc > 2 ? atoi(argv[2]) : 20000;
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString text = generateDocument(lines);

    std::vector<double> oursFull, oursBrace, baseFull, baseBrace;
    for (int i = 0; i < rounds; ++i) {
        const Timing b = measure<OneFormatPerBlock>(text);
        const Timing q = measure<QMLHighlighter>(text);
        baseFull.push_back(b.full);
        baseBrace.push_back(b.afterBrace);
        oursFull.push_back(q.full);
        oursBrace.push_back(q.afterBrace);
    }
    std::printf("highlight %d lines, median of %d rounds\n", lines, rounds);
    std::printf("  full:        %8.2f ms  baseline %8.2f ms  ratio %.2fx (target <= 3x)\n", median(oursFull),
                median(baseFull), median(oursFull) / median(baseFull));
    std::printf("  after \"{\":   %8.2f ms  baseline %8.2f ms  ratio %.2fx\n", median(oursBrace),
                median(baseBrace), median(oursBrace) / median(baseBrace));
    return 0;
}
