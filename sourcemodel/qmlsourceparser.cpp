#include "sourcemodel/qmlsourceparser.h"

#include "sourcemodel/sourcevisitors.h"

#include "base/heap.h"

#include <private/qqmljsengine_p.h>
#include <private/qqmljslexer_p.h>
#include <private/qqmljsparser_p.h>

#include <cstring>

using namespace QQmlJS;

namespace {

int endOf(const SourceLocation &loc)
{
    return int(loc.offset + loc.length);
}

// Start and end of an initialiser or binding statement as written.
void statementRange(AST::Statement *statement, int *first, int *end)
{
    *first = int(statement->firstSourceLocation().offset);
    *end = endOf(statement->lastSourceLocation());
    if (*end < *first)
        *end = *first;
}

// The map held by `variant`, to fill in place: the filled map is never
// copied into a variant afterwards.
QVariantMap &mapIn(QVariant &variant)
{
    return *static_cast<QVariantMap *>(variant.data());
}

// A copy of a ready-made entry takes its nodes without any key comparisons;
// its placeholder values are invalid variants, which copy without calls into
// the variant handlers. The caller then sets the values in key order.
QVariant entryLike(const QVariant &prototype)
{
    QVariant entry(prototype);
    mapIn(entry).detach();
    return entry;
}

} // namespace

// --- MainVisitor ---

MainVisitor::MainVisitor(QList<AST::UiObjectDefinition *> *elements, int initialElement)
    : nextElement(initialElement), elements(elements)
{
}

bool MainVisitor::visit(AST::UiObjectDefinition *definition)
{
    return !QMLSourceParser::isExcluded(definition);
}

void MainVisitor::endVisit(AST::UiObjectDefinition *definition)
{
    if (QMLSourceParser::isExcluded(definition))
        return;
    const int n = nextElement++;
    elements->append(definition);
    insertions.append({int(definition->initializer->rbraceToken.offset), n});
    shift += QMLSourceParser::insertionLength(n);
}

QString MainVisitor::instrument(const QString &text) const
{
    QString out;
    out.reserve(text.size() + shift);
    int done = 0;
    for (const Insertion &ins : insertions) {
        out.append(text.midRef(done, ins.offset - done));
        QMLSourceParser::appendInsertion(&out, ins.element);
        done = ins.offset;
    }
    out.append(text.midRef(done));
    return out;
}

// --- SharedTexts ---

SharedTexts::SharedTexts(int expectedTexts)
{
    // A slot per expected text, within bounds: a small page clears few, a
    // large one collides little.
    int size = 64;
    while (size < expectedTexts && size < 4096)
        size *= 2;
    table.resize(size);
}

const QString &SharedTexts::get(QStringView text)
{
    // Long texts (handlers, blocks) rarely repeat; hashing them costs more
    // than it saves.
    constexpr int kLongest = 48;
    if (text.size() > kLongest) {
        longText = text.toString();
        return longText;
    }
    uint hash = 2166136261u;
    for (const QChar c : text)
        hash = (hash ^ c.unicode()) * 16777619u;
    QString &slot = table[int((hash ^ (hash >> 15)) & uint(table.size() - 1))];
    // A null slot is unused; an empty text still gets an empty, non-null string.
    if (slot.isNull() || slot.size() != text.size() ||
        std::memcmp(slot.constData(), text.data(), size_t(text.size()) * sizeof(QChar)) != 0)
        slot = text.toString();
    return slot;
}

// --- GetPropertiesVisitor ---

void GetPropertiesVisitor::record(const QString &key, int valueFirst, int valueEnd, int first, int last)
{
    static const QVariant prototype(QVariantMap{{QStringLiteral("pfirst"), QVariant()},
                                                {QStringLiteral("plast"), QVariant()},
                                                {QStringLiteral("value"), QVariant()}});
    QVariant entry = entryLike(prototype);
    auto it = mapIn(entry).begin();
    it.value().setValue(first);
    (++it).value().setValue(last);
    (++it).value() = QVariant(shared->get(QStringView(source).mid(valueFirst, valueEnd - valueFirst)));
    // A later binding of the same key replaces the earlier one.
    properties->insert(key, QVariant()).value().swap(entry);
}

bool GetPropertiesVisitor::visit(AST::UiObjectDefinition *)
{
    ++depth;
    return depth == 1;
}

bool GetPropertiesVisitor::visit(AST::UiScriptBinding *binding)
{
    if (!binding->qualifiedId || !binding->statement)
        return false;
    const int first = int(binding->qualifiedId->identifierToken.offset);
    // The key is everything written before the first colon, blanks taken out.
    // That colon is at the latest the binding's own one, so the scan is short.
    const QChar *text = source.constData();
    const int scanEnd = qMin(int(binding->colonToken.offset) + 1, int(source.size()));
    int colon = -1;
    bool blank = false;
    for (int i = first; i < scanEnd; ++i) {
        if (text[i] == QLatin1Char(':')) {
            colon = i;
            break;
        }
        blank = blank || text[i] == QLatin1Char(' ');
    }
    if (colon < 0) {
        colon = source.indexOf(QLatin1Char(':'), first);
        if (colon < 0)
            colon = int(binding->colonToken.offset);
        blank = QStringView(source).mid(first, colon - first).contains(QLatin1Char(' '));
    }
    const QStringView written = QStringView(source).mid(first, colon - first);
    QString key;
    if (blank) {
        key = written.toString();
        key.remove(QLatin1Char(' '));
        key = shared->get(key);
    } else {
        key = shared->get(written);
    }
    int valueFirst = 0, valueEnd = 0;
    statementRange(binding->statement, &valueFirst, &valueEnd);
    record(key, valueFirst, valueEnd, first, valueEnd);
    return false;
}

bool GetPropertiesVisitor::visit(AST::UiPublicMember *member)
{
    const QString key = shared->get(member->name);
    const int first = int(member->firstSourceLocation().offset);
    int valueFirst = 0, valueEnd = 0;
    int last = 0;
    if (member->type == AST::UiPublicMember::Property && member->statement) {
        statementRange(member->statement, &valueFirst, &valueEnd);
        last = valueEnd;
    } else if (member->type == AST::UiPublicMember::Property && member->binding) {
        // An object or a list as initialiser; the binding node itself starts
        // at the property name, so take the value's own first token.
        if (auto *object = AST::cast<AST::UiObjectBinding *>(member->binding)) {
            valueFirst = int(object->qualifiedTypeNameId->identifierToken.offset);
            valueEnd = endOf(object->initializer->rbraceToken);
        } else if (auto *array = AST::cast<AST::UiArrayBinding *>(member->binding)) {
            valueFirst = int(array->lbracketToken.offset);
            valueEnd = endOf(array->rbracketToken);
        } else {
            valueFirst = int(member->binding->firstSourceLocation().offset);
            valueEnd = endOf(member->binding->lastSourceLocation());
        }
        last = valueEnd;
    } else {
        // No initialiser (or a signal): the value is empty and the entry ends
        // with the written semicolon, else with the declaration's last token
        // (an inserted semicolon has length 0 just after that token).
        last = qMax(endOf(member->semicolonToken), endOf(member->identifierToken));
        if (last < first)
            last = first;
        valueFirst = valueEnd = first;
    }
    record(key, valueFirst, valueEnd, first, last);
    return false;
}

// --- QMLSourceParser ---

QMLSourceParser::QMLSourceParser()
{
    resetEngine();
}

// Here, where the engine types are complete; members go parser, lexer, engine.
QMLSourceParser::~QMLSourceParser() = default;

void QMLSourceParser::resetEngine()
{
    elements.clear();
    lexer.reset();
    parser.reset();
    engine.reset(new Engine);
    lexer.reset(new Lexer(engine.get()));
    parser.reset(new Parser(engine.get()));
}

namespace {
// What a parse, its instrumented copy and its map take per character of
// text, with room to spare.
constexpr qint64 kKeptBytesPerChar = 16;
const QLatin1String ElementDeclaration("\nproperty int element: ");
const QLatin1String EvaluateBlock("    function evaluate(str) {      \n"
                                  "    eval(str);                    \n"
                                  "    }                             \n");
} // namespace

void QMLSourceParser::appendInsertion(QString *out, int n)
{
    // Converted once, then copied; the number goes in without a string of
    // its own. A large page takes one insertion per object.
    static const QString declaration(ElementDeclaration);
    static const QString evaluate = QLatin1Char('\n') + QString(EvaluateBlock) + QLatin1Char('\n');
    out->append(declaration);
    QChar digits[12];
    int first = int(sizeof digits / sizeof *digits);
    qint64 v = qAbs(qint64(n));
    do {
        digits[--first] = QLatin1Char(char('0' + v % 10));
        v /= 10;
    } while (v);
    if (n < 0)
        digits[--first] = QLatin1Char('-');
    out->append(digits + first, int(sizeof digits / sizeof *digits) - first);
    out->append(evaluate);
}

int QMLSourceParser::insertionLength(int n)
{
    int digits = n < 0 ? 2 : 1;
    for (qint64 v = qAbs(qint64(n)); v >= 10; v /= 10)
        ++digits;
    return ElementDeclaration.size() + digits + 1 + EvaluateBlock.size() + 1;
}

QString QMLSourceParser::insertionText(int n)
{
    QString text;
    appendInsertion(&text, n);
    return text;
}

bool QMLSourceParser::isExcluded(const AST::UiObjectDefinition *definition)
{
    const AST::UiQualifiedId *id = definition->qualifiedTypeNameId;
    if (!id)
        return true;
    // Same result as comparing the Latin-1 form: the names are all Latin-1.
    if (id->name == QLatin1String("Component") || id->name == QLatin1String("anchors"))
        return true;
    // The engine reads a definition whose last name does not begin with an
    // upper-case letter as a grouped property (font { ... }); inserting
    // declarations there breaks object creation.
    const AST::UiQualifiedId *last = id;
    while (last->next)
        last = last->next;
    return last->name.isEmpty() || !last->name.at(0).isUpper();
}

void QMLSourceParser::parse(const QString &text, int initialElement)
{
    // A page is parsed and mapped again on every edit; memory handed back
    // between rounds is faulted in afresh, page by page, on the next one.
    Heap::keepFreedMemory(qint64(text.size()) * kKeptBytesPerChar);
    code = text;
    source = text;
    properties.clear();
    succeeded = false;
    resetEngine();

    lexer->setCode(source, 1, true);
    if (!parser->parse() || !parser->ast())
        return;

    QList<AST::UiObjectDefinition *> numbered;
    MainVisitor visitor(&numbered, initialElement);
    parser->ast()->accept(&visitor);
    if (visitor.tooDeep)
        return;

    elements = numbered;
    code = visitor.instrument(source);
    succeeded = true;
}

QVariantMap QMLSourceParser::getProperties(int index)
{
    SharedTexts shared(0);
    return propertiesOf(index, &shared);
}

QVariantMap QMLSourceParser::propertiesOf(int index, SharedTexts *shared)
{
    properties.clear();
    if (index >= 0 && index < elements.size())
        collectProperties(index, &properties, shared);
    return properties;
}

void QMLSourceParser::collectProperties(int index, QVariantMap *into, SharedTexts *shared) const
{
    GetPropertiesVisitor visitor(into, source, shared);
    elements.at(index)->accept(&visitor);
}

QVariantList QMLSourceParser::objectMap()
{
    QVariantList map;
    map.reserve(elements.size());
    // About ten short texts per object, most of them repeating.
    SharedTexts shared(elements.size() * 4);
    static const QVariant prototype(QVariantMap{{QStringLiteral("pfirst"), QVariant()},
                                                {QStringLiteral("pfirstL"), QVariant()},
                                                {QStringLiteral("plast"), QVariant()},
                                                {QStringLiteral("properties"), QVariant()},
                                                {QStringLiteral("typename"), QVariant()}});
    properties.clear();
    for (int i = 0; i < elements.size(); ++i) {
        const AST::UiObjectDefinition *definition = elements.at(i);
        QVariant members{QVariantMap()};
        collectProperties(i, &mapIn(members), &shared);
        if (i == elements.size() - 1)
            properties = mapIn(members); // as getProperties leaves it
        QVariant entry = entryLike(prototype);
        auto it = mapIn(entry).begin();
        it.value().setValue(int(definition->qualifiedTypeNameId->identifierToken.offset));
        (++it).value().setValue(endOf(definition->initializer->lbraceToken));
        (++it).value().setValue(endOf(definition->initializer->rbraceToken));
        (++it).value().swap(members);
        (++it).value() = QVariant(shared.get(definition->qualifiedTypeNameId->name));
        map.append(QVariant());
        map.last().swap(entry);
    }
    return map;
}
