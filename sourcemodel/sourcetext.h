#pragma once

#include <QString>

// Range arithmetic on a page's text, as the editor pages call it: ranges
// that run past either end are clipped, not refused.
namespace SourceText {

// The text from `beg` to `end`; a negative length runs to the end of the text.
QString slice(const QString &sourceText, int beg, int end);
// Replaces `beg`..`end` by `sc`; a start outside the text or a reversed
// range changes nothing.
void replace(QString &sourceText, int beg, int end, const QString &sc);
// First occurrence of `s` at or after `from`; -1 when `from` is past the end.
int find(const QString &sourceText, const QString &s, int from);
// Last occurrence of `s` starting at or before `from` (negative: from the end).
int findBack(const QString &sourceText, const QString &s, int from);

}
