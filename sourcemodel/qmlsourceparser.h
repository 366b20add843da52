#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

QT_BEGIN_NAMESPACE
namespace QQmlJS {
class Engine;
class Lexer;
class Parser;
namespace AST {
class UiObjectDefinition;
}
} // namespace QQmlJS
QT_END_NAMESPACE

class SharedTexts;

// Numbers the object definitions of a QML page, instruments a copy of the
// text with an `element` property and an `evaluate` function per numbered
// object, and maps the numbered objects and their properties to UTF-16
// offsets of the un-instrumented text.
//
// Each parse runs on a fresh parser engine, so the AST nodes in `elements`
// always belong to `source`. A failed parse (syntax error, or nesting too deep
// for the tree walks) leaves `code` == `source` == the new text and empties
// `elements` and `properties`: nothing of an earlier text stays behind to be
// cut at offsets that no longer fit.
class QMLSourceParser
{
public:
    QMLSourceParser();
    ~QMLSourceParser();
    QMLSourceParser(const QMLSourceParser &) = delete;
    QMLSourceParser &operator=(const QMLSourceParser &) = delete;

    void parse(const QString &text, int initialElement);
    bool lastParseSucceeded() const { return succeeded; }

    // Members of the numbered object at `index` of `elements` (see
    // GetPropertiesVisitor); empty for an index outside the list.
    QVariantMap getProperties(int index);
    // One entry per numbered object, in numbering order.
    QVariantList objectMap();

    // The text that goes before the closing brace of the object numbered n.
    static QString insertionText(int n);
    static void appendInsertion(QString *out, int n);
    static int insertionLength(int n);
    // Objects that are neither numbered nor walked into: Component blocks and
    // grouped-property blocks (anchors { ... }, font { ... }).
    static bool isExcluded(const QQmlJS::AST::UiObjectDefinition *definition);

    QString code;
    QString source;
    QVariantMap properties;
    QList<QQmlJS::AST::UiObjectDefinition *> elements;

private:
    void resetEngine();
    QVariantMap propertiesOf(int index, SharedTexts *shared);
    void collectProperties(int index, QVariantMap *into, SharedTexts *shared) const;

    std::unique_ptr<QQmlJS::Engine> engine;
    std::unique_ptr<QQmlJS::Lexer> lexer;
    std::unique_ptr<QQmlJS::Parser> parser;
    bool succeeded = false;
};
