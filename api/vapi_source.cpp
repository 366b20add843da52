// The editor's page text, its instrumentation and its history.
#include "api/vapi.h"

void VAPI::readSourceCode(QString) {}
void VAPI::setSourceCode(QString sc) { sourceText = sc; }
QString VAPI::generateEditor(QString, int) { return QString(); }
void VAPI::createEditorFile() {}
QString VAPI::editedSourceCode() { return sourceText; }
QString VAPI::sourceCode(int, int) { return QString(); }
QVariantList VAPI::getMap() { return {}; }
QVariantList VAPI::parseAndGetMap(QString) { return {}; }
void VAPI::replaceSourceCode(int, int, QString) {}
QString VAPI::editorVersion() { return QString(); }
QString VAPI::getItemPrototype(QString) { return QString(); }
int VAPI::posInSourceCode(QString, int) { return -1; }
int VAPI::prevPosInSourceCode(QString, int) { return -1; }
QString VAPI::getForwardSource() { return QString(); }
QString VAPI::getBackwardSource() { return QString(); }
void VAPI::saveEditingState() {}
