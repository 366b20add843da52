/*
 * Cuts, replaces and searches ranges of a text after bringing the offsets inside it, in 64 bits
 * where int sums could overflow.
 */
#include "sourcemodel/sourcetext.h"

namespace SourceText {

QString slice(const QString &sourceText, int beg, int end)
{
    const qint64 length = sourceText.size();
    qint64 first = beg;
    qint64 count = qint64(end) - beg;
    if (first > length)
        return QString();
    // Any large enough count will do, as the last clip cuts it to what is left: 4 to 2 in six
    // characters gives the last two.
    if (count < 0)
        count = length;
    // The part before the text comes off the count: -2 to 3 gives 5 - 2 = 3 characters, -5 to -2
    // none.
    if (first < 0) {
        count += first;
        first = 0;
        if (count <= 0)
            return QString();
    }
    count = qMin(count, length - first);
    return sourceText.mid(int(first), int(count));
}

void replace(QString &sourceText, int beg, int end, const QString &sc)
{
    const int length = sourceText.size();
    if (beg < 0 || beg > length)
        return;
    if (end > length)
        end = length;
    // A reversed range names no text; ignoring it is safer than guessing.
    if (end < beg)
        return;
    sourceText.replace(beg, end - beg, sc);
}

int find(const QString &sourceText, const QString &s, int from)
{
    if (from > sourceText.size())
        return -1;
    return sourceText.indexOf(s, qMax(0, from));
}

int findBack(const QString &sourceText, const QString &s, int from)
{
    const qint64 length = sourceText.size();
    qint64 start = from;
    if (start < 0)
        start += length;
    if (start < 0)
        return -1;
    // An occurrence can start no later than length - s.size().
    start = qMin(start, length - s.size());
    if (start < 0)
        return -1;
    if (s.isEmpty())
        return int(start);
    return sourceText.lastIndexOf(s, int(start));
}

}
