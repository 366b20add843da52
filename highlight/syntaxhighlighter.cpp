#include "highlight/syntaxhighlighter.h"

SyntaxHighlighter::SyntaxHighlighter(QObject *parent) : QObject(parent) {}

void SyntaxHighlighter::setHighlighter(QObject *) {}
