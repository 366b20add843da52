#pragma once

#include <QObject>

// QML type QMLSyntaxHighlighter. Filled in with the highlighter issue.
class SyntaxHighlighter : public QObject
{
    Q_OBJECT
public:
    explicit SyntaxHighlighter(QObject *parent = nullptr);
    Q_INVOKABLE void setHighlighter(QObject *textArea);
};
