// The script client's event-stream parser, run from the real script in a
// JavaScript engine: arbitrary stream text never throws, and the values it
// reports do not depend on where the stream was cut into pieces.

#include "fuzzcommon.h"

#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>

static QString scriptText;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startCoreApplication();
    QFile f(QStringLiteral(VELMO_SOURCE_DIR "/qml/Velmo/Brontelle/SharedVars.js"));
    if (!f.open(QIODevice::ReadOnly))
        Fuzz::fail("cannot read the script");
    // The QML directives at its head are not JavaScript; blank them and keep
    // the line numbers.
    scriptText = QString::fromUtf8(f.readAll());
    scriptText.replace(QRegularExpression(QStringLiteral("^\\.(pragma|import)[^\\n]*"),
                                          QRegularExpression::MultilineOption),
                       QString());
    return 0;
}

static const char *harness = R"(
(function (pieces) {
    var seen = []
    var state = newStreamState()
    for (var i = 0; i < pieces.length; ++i)
        feedStream(state, pieces[i], function (v) { seen.push(JSON.stringify(v)) })
    return seen.join("\u0001") + "\u0002" + state.buffer
}))";

// Feeds the pieces to a fresh copy of the script (values from one run must
// not leak into the next through shared prototypes).
static QString run(const QStringList &pieces)
{
    QJSEngine engine;
    const QJSValue loaded = engine.evaluate(scriptText, QStringLiteral("SharedVars.js"));
    if (loaded.isError())
        Fuzz::fail("the script does not load");
    QJSValue fn = engine.evaluate(QString::fromLatin1(harness));
    QJSValue list = engine.newArray(uint(pieces.size()));
    for (int i = 0; i < pieces.size(); ++i)
        list.setProperty(quint32(i), pieces.at(i));
    const QJSValue result = fn.call({list});
    if (result.isError()) {
        fprintf(stderr, "%s\n", qPrintable(result.toString()));
        Fuzz::fail("the stream parser threw");
    }
    return result.toString();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 2, int(size) - 2);
    const int cut1 = text.isEmpty() ? 0 : data[0] % (text.size() + 1);
    const int cut2 = text.isEmpty() ? 0 : data[1] % (text.size() + 1);
    const int a = qMin(cut1, cut2), b = qMax(cut1, cut2);
    const QString whole = run({text});
    const QString pieces = run({text.left(a), text.mid(a, b - a), text.mid(b)});
    if (whole != pieces) {
        fprintf(stderr, "whole:  %s\npieces: %s\n", qPrintable(whole), qPrintable(pieces));
        Fuzz::fail("cutting the stream changed what it reports");
    }
    return 0;
}
