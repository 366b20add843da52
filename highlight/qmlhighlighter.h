#pragma once

#include <QColor>
#include <QSet>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

// Single-pass, line-at-a-time tokenizer for QML and JavaScript. The only
// thing carried between blocks is the block state: (depth << 4) | state, with
// depth the running balance of curly braces outside strings and comments.
class QMLHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    enum ColorRole { Comment, Number, String, Operator, Keyword, KnownId, QmlType, QmlProperty };
    Q_ENUM(ColorRole)

    // Tokenizer states kept in the low four bits of the block state.
    enum State { Start = 0, InNumber = 1, InIdentifier = 2, InString = 3, InBlockComment = 4, InRegExp = 5 };

    explicit QMLHighlighter(QTextDocument *document);
    ~QMLHighlighter() override;

    QColor color(ColorRole role) const { return formats[role].foreground().color(); }

    static int packState(int depth, int state);

protected:
    void highlightBlock(const QString &text) override;

private:
    void colorRange(int start, int length, ColorRole role);
    void colorWord(const QString &text, int start, int length);

    QSet<QString> keywords;
    QSet<QString> knownIds;
    QSet<QString> qmlTypes;
    QSet<QString> qmlProperties;
    // Built once: setFormat with a colour would build a new format for
    // every token.
    QTextCharFormat formats[QmlProperty + 1];
};
