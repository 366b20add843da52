#pragma once

#include <QObject>

// QML type QMLSyntaxHighlighter: attaches a QMLHighlighter to the text
// document of a text item. Keeps no state of its own.
class SyntaxHighlighter : public QObject
{
    Q_OBJECT
public:
    explicit SyntaxHighlighter(QObject *parent = nullptr);
    Q_INVOKABLE void setHighlighter(QObject *textArea);
};
