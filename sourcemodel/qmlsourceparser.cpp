#include "sourcemodel/qmlsourceparser.h"

QMLSourceParser::QMLSourceParser() = default;
QMLSourceParser::~QMLSourceParser() = default;

void QMLSourceParser::parse(const QString &, int) { code.clear(); }
