// The source model over arbitrary text: the instrumented text is the input
// with exactly one insertion before the closing brace of each numbered
// object, every map entry's slice is its own object, and the history gives
// back the texts pushed into it.

#include "fuzzcommon.h"
#include "sourcemodel/editingstatering.h"
#include "sourcemodel/qmlsourceparser.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietEnvironment();
    return 0;
}

// Rebuilds the instrumented text independently from the object map and compares it with the
// parser's. After a failed parse the code must equal the input, with no elements and no map.
static void checkInstrumentation(const QString &text, int initial)
{
    QMLSourceParser parser;
    parser.parse(text, initial);
    Fuzz::check(parser.source == text, "source is not the parsed text");
    if (!parser.lastParseSucceeded()) {
        Fuzz::check(parser.code == text && parser.elements.isEmpty(), "a failed parse left state behind");
        Fuzz::check(parser.objectMap().isEmpty(), "a failed parse left a map");
        return;
    }
    const QVariantList map = parser.objectMap();
    Fuzz::check(map.size() == parser.elements.size(), "map and elements differ in length");

    QList<QPair<int, int>> closings; // offset of "}", number
    for (int i = 0; i < map.size(); ++i) {
        const QVariantMap entry = map.at(i).toMap();
        const int first = entry.value(QStringLiteral("pfirst")).toInt();
        const int last = entry.value(QStringLiteral("plast")).toInt();
        const QString type = entry.value(QStringLiteral("typename")).toString();
        // The end is exclusive, so the closing brace sits at last - 1.
        Fuzz::check(first >= 0 && last > first && last <= text.size(), "a map range is outside the text");
        const QString slice = text.mid(first, last - first);
        Fuzz::check(slice.startsWith(type), "a slice does not start with its type");
        Fuzz::check(slice.endsWith(QLatin1Char('}')), "a slice does not end with its closing brace");
        closings.append({last - 1, initial + i});
    }
    // Nested objects may close in another order than the map lists them. For A{B{}} with initial
    // 10 and A listed first, the pairs (5, 10) and (4, 11) become (4, 11) and (5, 10), and the
    // text can be copied from left to right.
    std::sort(closings.begin(), closings.end());
    QString expected;
    int from = 0;
    for (const auto &c : closings) {
        expected += text.mid(from, c.first - from);
        QMLSourceParser::appendInsertion(&expected, c.second);
        // Continues at the brace itself, so the insertion ends up in front of it.
        from = c.first;
    }
    expected += text.mid(from);
    Fuzz::check(parser.code == expected, "the instrumented text is not the input plus the insertions");
}

// Pushes all texts, walks back to the oldest one kept, then forward to the newest. With 5 texts
// and capacity 3, the steps back must give indexes 3 and 2, the steps forward 3 and 4. Equal
// neighbours count separately, so the ring must not merge them.
static void checkHistory(const QStringList &texts, int capacity)
{
    EditingStateRing ring(capacity);
    for (const QString &t : texts)
        ring.push(t);
    Fuzz::check(ring.size() == std::min<int>(texts.size(), capacity), "history holds the wrong number");
    if (texts.isEmpty())
        return;
    Fuzz::check(ring.cursorState() == texts.last(), "the cursor is not on the newest text");
    for (int back = 1; back < ring.size(); ++back)
        Fuzz::check(ring.backward() == texts.at(texts.size() - 1 - back), "a step back gave another text");
    for (int fwd = ring.size() - 2; fwd >= 0; --fwd)
        Fuzz::check(ring.forward() == texts.at(texts.size() - 1 - fwd), "a step forward gave another text");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte steers both checks and the rest is text. A byte of 20 gives initial 4 and
    // capacity 7; bytes below 16 give negative numbers.
    const int initial = int(data[0]) - 16;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    checkInstrumentation(text, initial);
    // Splitting keeps empty parts, so even an empty text pushes one state. The capacity ranges
    // from 1 to 7.
    checkHistory(text.split(QLatin1Char('\x01')), 1 + (data[0] % 7));
    return 0;
}
