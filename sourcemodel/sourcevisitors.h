#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <QVector>

#include <private/qqmljsast_p.h>
#include <private/qqmljsastvisitor_p.h>

// Numbering walk: post-order over the object definitions, recording where
// each numbered object's insertion goes (offset of its closing brace in the
// parsed text). The caller builds the instrumented text from these points in
// one left-to-right pass.
class MainVisitor : public QQmlJS::AST::Visitor
{
public:
    struct Insertion
    {
        int offset;
        int element;
    };

    MainVisitor(QList<QQmlJS::AST::UiObjectDefinition *> *elements, int initialElement);

    bool visit(QQmlJS::AST::UiObjectDefinition *definition) override;
    void endVisit(QQmlJS::AST::UiObjectDefinition *definition) override;
    // Script bindings and functions hold no object definitions.
    bool visit(QQmlJS::AST::UiScriptBinding *) override { return false; }
    bool visit(QQmlJS::AST::UiSourceElement *) override { return false; }
    void throwRecursionDepthError() override { tooDeep = true; }

    // Builds the instrumented copy of `text` from the recorded insertions.
    QString instrument(const QString &text) const;

    int nextElement;
    int shift = 0;
    bool tooDeep = false;
    QVector<Insertion> insertions;

private:
    QList<QQmlJS::AST::UiObjectDefinition *> *elements;
};

// Short texts that repeat across a page (keys such as "width", type names,
// values such as "100" or "parent") share one string, so a map of a large
// page holds far fewer allocations. A fixed table of the last text seen per
// hash slot: no allocation per distinct text, and a text that never repeats
// only takes over its slot.
class SharedTexts
{
public:
    explicit SharedTexts(int expectedTexts);
    // Valid until the next call.
    const QString &get(QStringView text);

private:
    QVector<QString> table;
    QString longText;
};

// Member walk of one numbered object: records its script bindings, property
// and signal declarations; does not enter nested objects.
class GetPropertiesVisitor : public QQmlJS::AST::Visitor
{
public:
    GetPropertiesVisitor(QVariantMap *properties, const QString &source, SharedTexts *shared)
        : properties(properties), source(source), shared(shared)
    {
    }

    bool visit(QQmlJS::AST::UiPublicMember *member) override;
    bool visit(QQmlJS::AST::UiObjectDefinition *) override;
    bool visit(QQmlJS::AST::UiObjectBinding *) override { return false; }
    bool visit(QQmlJS::AST::UiScriptBinding *binding) override;
    // Functions record nothing.
    bool visit(QQmlJS::AST::UiSourceElement *) override { return false; }
    // Never deeper than the numbering walk that already passed this tree.
    void throwRecursionDepthError() override {}

private:
    void record(const QString &key, int valueFirst, int valueEnd, int first, int last);

    QVariantMap *properties;
    const QString &source;
    SharedTexts *shared;
    int depth = 0;
};
