#include "highlight/syntaxhighlighter.h"

#include "base/logging.h"
#include "highlight/qmlhighlighter.h"

#include <QQuickTextDocument>
#include <QTextDocument>
#include <QVariant>

SyntaxHighlighter::SyntaxHighlighter(QObject *parent) : QObject(parent) {}

void SyntaxHighlighter::setHighlighter(QObject *textArea)
{
    if (!textArea)
        return;
    const QVariant value = textArea->property("textDocument");
    auto *quickDocument = qobject_cast<QQuickTextDocument *>(value.value<QObject *>());
    if (!quickDocument || !quickDocument->textDocument()) {
        qCDebug(lcHighlight) << "no text document on" << textArea;
        return;
    }
    // The document owns the highlighter, so it lives exactly as long as the text.
    new QMLHighlighter(quickDocument->textDocument());
}
