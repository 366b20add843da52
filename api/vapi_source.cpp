// The editor's page text, its instrumentation and its history.
#include "api/vapi.h"

#include "base/logging.h"
#include "base/safefile.h"
#include "sourcemodel/sourcetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

// Counts saveEditingState calls of the whole process; every tenth call also
// writes the autosave. Never reset, shared by every VAPI object.
int editingStateSaves = 0;
constexpr int AutosaveEvery = 10;
constexpr int HistoryCapacity = 20;

const char *const AutosaveFile = "main.savestatus";
const char *const EditorFile = "editor05.qml";
const char *const EditorResource = ":/Velmo/Brontelle/Editor.qml";

bool writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SafeFile::writeAtomically(path, bytes);
}

} // namespace

void VAPI::emitEditingStateFlags()
{
    emit newerEditingState(editingStates.atNewest());
    emit olderEditingState(editingStates.atOldest());
}

bool VAPI::readSourceCode(QString filePath)
{
    const QString path = resolvePath(filePath);
    QString text;
    // A missing page is a new, empty page. A file that is there but cannot be
    // read is reported, so that the editor pages do not offer its empty text
    // for saving over it.
    bool ok = SafeFile::readText(path, &text);
    if (!ok) {
        text.clear();
        ok = !QFileInfo::exists(path);
        if (!ok)
            qCWarning(lcApi).noquote() << "can't read page" << path;
    }
    sourceText = text;
    editingStates.reset(HistoryCapacity);
    editingStates.push(sourceText);
    emitEditingStateFlags();
    return ok;
}

void VAPI::setSourceCode(QString sc)
{
    sourceText = sc;
}

QString VAPI::generateEditor(QString sc, int initialElement)
{
    if (sc.isEmpty())
        parser.parse(sourceText, 0);
    else
        parser.parse(sc, initialElement);
    return parser.code;
}

void VAPI::createEditorFile()
{
    QFile resource(QString::fromLatin1(EditorResource));
    if (!resource.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = resource.readAll();
    writeText(resolvePath(QString::fromLatin1(EditorFile)), bytes);
}

QString VAPI::editedSourceCode()
{
    return sourceText;
}

QString VAPI::sourceCode(int beg, int end)
{
    return SourceText::slice(sourceText, beg, end);
}

QVariantList VAPI::getMap()
{
    return parser.objectMap();
}

QVariantList VAPI::parseAndGetMap(QString sc)
{
    QMLSourceParser temporary;
    temporary.parse(sc, 0);
    return temporary.objectMap();
}

QString VAPI::mapShape(QString sc)
{
    QMLSourceParser temporary;
    temporary.parse(sc, 0);
    const QVariantList map = temporary.objectMap();
    QStringList shape;
    shape.reserve(map.size());
    for (const QVariant &v : map) {
        const QVariantMap e = v.toMap();
        shape << QString::number(e.value(QStringLiteral("pfirst")).toInt()) + QLatin1Char(':') +
                     QString::number(e.value(QStringLiteral("plast")).toInt()) + QLatin1Char(':') +
                     e.value(QStringLiteral("typename")).toString() + QLatin1Char(':') +
                     QString::number(e.value(QStringLiteral("properties")).toMap().size());
    }
    shape.sort();
    return shape.join(QLatin1Char(','));
}

void VAPI::replaceSourceCode(int beg, int end, QString sc)
{
    SourceText::replace(sourceText, beg, end, sc);
}

QString VAPI::editorVersion()
{
    return QString::fromLatin1(EditorFile);
}

QString VAPI::compileError(QString text, QUrl base, QObject *within)
{
    QQmlEngine *engine = within ? qmlEngine(within) : nullptr;
    if (!engine)
        return QStringLiteral("No engine to compile in");
    QQmlComponent component(engine);
    component.setData(text.toUtf8(), base);
    return component.isError() ? SceneCache::firstError(component) : QString();
}

QObject *VAPI::createScene(QString text, QObject *parent, QUrl base, QObject *within)
{
    QQmlEngine *engine = within ? qmlEngine(within) : nullptr;
    QString error;
    QObject *scene = scenes.create(engine, within ? qmlContext(within) : nullptr, text, base, parent, &error);
    if (!scene && engine)
        engine->throwError(error);
    return scene;
}

void VAPI::dropScenes()
{
    scenes.clear();
}

void VAPI::stackItem(QObject *item, QObject *sibling, bool before)
{
    auto *i = qobject_cast<QQuickItem *>(item);
    auto *s = qobject_cast<QQuickItem *>(sibling);
    if (!i || !s || i == s || i->parentItem() != s->parentItem())
        return;
    if (before)
        i->stackBefore(s);
    else
        i->stackAfter(s);
}

QString VAPI::getItemPrototype(QString filePath)
{
    QString text;
    SafeFile::readText(resolvePath(filePath), &text);
    const int marker = text.indexOf(QLatin1String("cPrototype"));
    if (marker < 0)
        return QString();
    const int q1 = text.indexOf(QLatin1Char('"'), marker);
    if (q1 < 0)
        return QString();
    const int q2 = text.indexOf(QLatin1Char('"'), q1 + 1);
    if (q2 < 0)
        return QString();
    return text.mid(q1 + 1, q2 - q1 - 1);
}

int VAPI::posInSourceCode(QString s, int from)
{
    return SourceText::find(sourceText, s, from);
}

int VAPI::prevPosInSourceCode(QString s, int from)
{
    return SourceText::findBack(sourceText, s, from);
}

QString VAPI::getForwardSource()
{
    // An empty history has nothing to step to; the page text stays as it is.
    if (!editingStates.isEmpty())
        sourceText = editingStates.forward();
    emitEditingStateFlags();
    return sourceText;
}

QString VAPI::getBackwardSource()
{
    if (!editingStates.isEmpty())
        sourceText = editingStates.backward();
    emitEditingStateFlags();
    return sourceText;
}

void VAPI::saveEditingState()
{
    if (editingStateSaves % AutosaveEvery == AutosaveEvery - 1) {
        if (!writeText(resolvePath(QString::fromLatin1(AutosaveFile)), sourceText.toUtf8()))
            qCDebug(lcApi) << "autosave not written";
    }
    ++editingStateSaves;
    editingStates.push(sourceText);
    emitEditingStateFlags();
}
