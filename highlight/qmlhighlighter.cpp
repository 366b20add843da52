/*
 * Colours QML and JavaScript source one text block at a time with a hand-written character
 * scanner. The constructor fills a table of formats, indexed by role, and four word sets;
 * highlightBlock then walks the line through a small state machine, colours each finished token
 * through colorRange, and sends identifiers to colorWord, which picks the role by set lookup. What
 * one block must tell the next, the brace depth and whether a block comment is still open, travels
 * as a single integer in the block state that QSyntaxHighlighter keeps. Blocks therefore depend on
 * being highlighted in document order.
 */
#include "highlight/qmlhighlighter.h"

#include <QTextDocument>

namespace {

bool isBlank(QChar c)
{
    // isSpace already covers 9..13, 32, 0x85 and 0xA0.
    return c.isSpace();
}

// ASCII is settled by plain comparison, and the Unicode category is looked up only above 0x7F, so
// the common case stays cheap. Decimal digits of other scripts count as digits too.
bool isDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return true;
    return u > 0x7F && c.category() == QChar::Number_DecimalDigit;
}

// Same split as isDigit: a range test for ASCII, the Unicode table only for the rest, so accented
// and non-Latin letters can form identifiers.
bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    return u > 0x7F && c.isLetter();
}

// Tests the characters that continue an identifier. Digits are accepted here but cannot begin one,
// because the scanner tries isDigit first: "x1" is one word, while "1x" is the number 1 followed
// by the word x.
bool isWordChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == QLatin1Char('_');
}

// N is deduced from the array, so the reserved size follows the word list when entries are added
// or removed. A word listed twice is stored once.
template <size_t N> void fill(QSet<QString> &set, const char *const (&words)[N])
{
    set.reserve(int(N));
    for (const char *w : words)
        set.insert(QString::fromLatin1(w));
}

} // namespace

// Each role used by colorRange needs its entry in formats, and the four sets must be filled before
// the first block is highlighted. The literal arrays are static and shared, while every
// highlighter owns its sets.
QMLHighlighter::QMLHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    formats[Comment].setForeground(QColor("#949392"));
    formats[Number].setForeground(QColor("#b08000"));
    formats[String].setForeground(QColor("#bf0303"));
    formats[Operator].setForeground(QColor("#141312"));
    formats[Keyword].setForeground(QColor("#0095ff"));
    formats[KnownId].setForeground(QColor("#0055af"));
    formats[QmlType].setForeground(QColor("#008000"));
    formats[QmlProperty].setForeground(QColor("#0057ae"));

    // Matching is case-sensitive and on whole words, here and in the lists below.
    static const char *const keywordsWords[] = {
        "break", "case", "catch", "continue", "default", "delete", "do", "double", "else",
        "finally", "for", "function", "if", "import", "in", "int", "instanceof", "new", "on",
        "property", "real", "return", "signal", "string", "switch", "this", "throw", "try",
        "typeof", "var", "variant", "void", "while", "with", "true", "false", "null"};
    // A word may stand in several lists; the order of the tests in colorWord decides. "String" is
    // here and among the QML types, and gets the KnownId colour.
    static const char *const knownIdsWords[] = {
        "Object", "prototype", "create", "defineProperty", "defineProperties",
        "getOwnPropertyDescriptor", "keys", "getOwnPropertyNames", "constructor", "__parent__",
        "__proto__", "__defineGetter__", "__defineSetter__", "eval", "hasOwnProperty",
        "isPrototypeOf", "__lookupGetter__", "__lookupSetter__", "__noSuchMethod__",
        "propertyIsEnumerable", "toSource", "toLocaleString", "toString", "unwatch", "valueOf",
        "watch", "Function", "arguments", "arity", "caller", "name", "apply", "bind", "call",
        "String", "fromCharCode", "charAt", "charCodeAt", "concat", "indexOf", "lastIndexOf",
        "localCompare", "match", "quote", "replace", "search", "slice", "split", "substr",
        "substring", "toLocaleLowerCase", "toLocaleUpperCase", "toLowerCase", "toUpperCase",
        "trim", "trimLeft", "trimRight", "Array", "isArray", "input", "pop", "push", "reverse",
        "shift", "sort", "splice", "unshift", "join", "filter", "forEach", "every", "map", "some",
        "reduce", "reduceRight", "RegExp", "global", "ignoreCase", "lastIndex", "multiline",
        "exec", "test", "JSON", "parse", "stringify", "navigator", "userAgent", "XMLHttpRequest",
        "Qt", "event", "decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent",
        "isFinite", "isNaN", "parseFloat", "parseInt", "Infinity", "NaN", "undefined", "Math", "E",
        "LN2", "LN10", "LOG2E", "LOG10E", "PI", "SQRT1_2", "SQRT2", "abs", "acos", "asin", "atan",
        "atan2", "ceil", "cos", "exp", "floor", "log", "max", "min", "pow", "random", "round",
        "sin", "sqrt", "tan"};
    static const char *const qmlTypesWords[] = {
        "Date", "Number", "String", "Component", "QtObject", "Locale", "Binding", "Connections",
        "Instantiator", "Timer", "Item", "Rectangle", "Image", "BorderImage", "AnimatedImage",
        "AnimatedSprite", "SpriteSequence", "Text", "Accessible", "Gradient", "GradientStop",
        "SystemPalette", "Sprite", "FontLoader", "Repeater", "Loader", "Transform", "Scale",
        "Rotation", "Translate", "MouseArea", "Keys", "KeyNavigation", "FocusScope", "Flickable",
        "PinchArea", "MultiPointTouchArea", "Drag", "DropArea", "TextInput", "TextEdit",
        "IntValidator", "DoubleValidator", "RegExpValidator", "TouchPoint", "PinchEvent",
        "WheelEvent", "MouseEvent", "KeyEvent", "DragEvent", "Positioner", "Column", "Row", "Grid",
        "Flow", "LayoutMirroring", "State", "PropertyChanges", "StateGroup", "StateChangeScript",
        "ParentChange", "AnchorChanges", "Transition", "ViewTransition", "SequentialAnimation",
        "ParallelAnimation", "Behavior", "PropertyAction", "PauseAnimation", "SmoothedAnimation",
        "SpringAnimation", "ScriptAction", "Animation", "PropertyAnimation", "NumberAnimation",
        "Vector3dAnimation", "ColorAnimation", "RotationAnimation", "ParentAnimation",
        "AnchorAnimation", "PathAnimation", "PathInterpolator", "AnimationController", "Path",
        "PathLine", "PathQuad", "PathCubic", "PathArc", "PathCurve", "PathSvg", "PathAttribute",
        "PathPercent", "ListView", "GridView", "PathView", "Package", "Flipable", "ShaderEffect",
        "ShaderEffectSource", "GridMesh", "WorkerScript", "Canvas", "Context2D", "CanvasGradient",
        "CanvasPixelArray", "CanvasImageData", "TextMetrics", "BasicImage", "BasicText",
        "BasicVideo", "BasicRectangle", "Carousel", "CartaMenu", "DigitalClock", "GridOrganizer",
        "Item1", "KImage", "Fireworks", "LiveImage", "LiveText", "Schedule", "Slide", "Slideshow",
        "Weather", "WeatherForecast", "Twitter", "Flickr", "Rss", "MenuSlideshow", "BasicButton",
        "BasicWebView", "ActionButton", "Button", "CheckBox", "CustomBuzyInd", "FileBrowser",
        "FontAwesomeIcon", "ImageScope", "Input", "Label", "QMLTextArea", "Radio", "RadioGroup",
        "RoundedImage", "RoundedThumbnail", "TextArea", "TextToolBar", "Thumbnail", "Blend",
        "BrightnessContrast", "ColorOverlay", "Colorize", "ConicalGradient", "Desaturate",
        "DirectionalBlur", "Displace", "DropShadow", "FastBlur", "GammaAdjust", "GaussianBlur",
        "Glow", "HueSaturation", "InnerShadow", "LevelAdjust", "LinearGradient", "MaskedBlur",
        "OpacityMask", "RadialBlur", "RadialGradient", "RectangularGlow", "RecursiveBlur",
        "ThresholdMask", "ZoomBlur", "FolderListModel", "XmlListModel", "XmlRole", "DelegateModel",
        "DelegateModelGroup", "ListModel", "ListElement", "ObjectModel", "LocalStorage", "Screen",
        "Window", "CloseEvent", "Age", "AngleDirection", "CumulativeDirection", "CustomParticle",
        "Direction", "EllipseShape", "Friction", "Gravity", "GroupGoal", "ImageParticle",
        "ItemParticle", "LineShape", "MaskShape", "Affector", "Emitter", "Shape", "ParticleGroup",
        "ParticlePainter", "ParticleSystem", "Attractor", "PointDirection", "RectangleShape",
        "SpriteGoal", "TargetDirection", "TrailEmitter", "Turbulence", "Particle", "Wander",
        "ApplicationWindow", "ComboBox", "GroupBox", "Menu", "MenuBar", "ProgressBar",
        "RadioButton", "ScrollView", "Slider", "SpinBox", "SplitView", "StackView",
        "StackViewDelegate", "StatusBar", "Tab", "TabView", "TableView", "TableViewColumn",
        "TextField", "ToolBar", "ToolButton", "Action", "ExclusiveGroup", "MenuSeparator",
        "MenuItem", "Stack", "ButtonStyle", "CheckBoxStyle", "ComboBoxStyle", "ProgressBarStyle",
        "RadioButtonStyle", "ScrollViewStyle", "SliderStyle", "TabViewStyle", "TableViewStyle",
        "TextFieldStyle", "ColorDialog", "FileDialog", "Layout", "RowLayout", "ColumnLayout",
        "GridLayout", "Viewport", "Item3D", "Rotation3D", "Scale3D", "Sphere", "Cube", "Mesh",
        "Camera"};
    // "Keys" is also a QML type and is coloured as one, since types are tested before properties.
    static const char *const qmlPropertiesWords[] = {
        "id", "objectName", "anchors", "centerIn", "fill", "fillWidth", "fillHeight", "spacing",
        "left", "right", "top", "bottom", "leftMargin", "rightMargin", "topMargin", "bottomMargin",
        "margins", "minimumWidth", "maximumWidth", "minimumHeight", "maximumHeight", "x", "y", "z",
        "width", "height", "rotation", "gradient", "opacity", "visible", "clip", "antialiasing",
        "color", "scale", "from", "to", "duration", "loops", "radius", "running", "repeat",
        "interval", "source", "enabled", "active", "text", "font", "Keys", "onClicked",
        "onPressed", "onReleased", "onCompleted", "onTriggered", "onTouchUpdated", "onPaint",
        "triggeredOnStart", "model", "delegate", "horizontalAlignment", "verticalAlignment",
        "system", "group", "groups", "emitRate", "lifeSpan", "acceleration", "xVariation",
        "yVariation", "size", "sizeVariation", "endSize", "wrapMode", "wordWrap", "showDirs",
        "showDirsFirst", "showDotAndDotDot", "folder", "maximumTouchPoints", "transform",
        "hoverEnabled", "fragmentShader", "vertexShader", "status", "effect", "levelOfDetail",
        "angle", "axis", "mesh", "camera", "eye", "texture", "fillColor", "decal", "renderMode",
        "picking", "useLighting", "position", "sortChildren", "navigation", "scaleFactor",
        "transformOrigin", "fillMode", "border"};

    fill(keywords, keywordsWords);
    fill(knownIds, knownIdsWords);
    fill(qmlTypes, qmlTypesWords);
    fill(qmlProperties, qmlPropertiesWords);
}

QMLHighlighter::~QMLHighlighter() = default;

// Keeps the state in the low four bits and the depth above them, so a state value must stay within
// 0 to 15. Depth 3 with state s gives 48 + s; highlightBlock gets 3 back with >> 4 and s with &
// 15.
int QMLHighlighter::packState(int depth, int state)
{
    // Done in unsigned arithmetic: shifting a negative depth is undefined in C++17.
    return int((unsigned(depth) << 4) | unsigned(state));
}

void QMLHighlighter::colorRange(int start, int length, ColorRole role)
{
    // Zero lengths do occur: the scanner's extra step past the end of the line asks for an
    // operator of length 0.
    if (length > 0)
        setFormat(start, length, formats[role]);
}

void QMLHighlighter::colorWord(const QString &text, int start, int length)
{
    // Identifiers hold no blanks, so the word needs no trimming; a raw view
    // avoids a copy per word.
    const QString word = QString::fromRawData(text.constData() + start, length);
    // The raw view borrows the characters of text, so it may serve for these lookups but must not
    // be stored. The first set that holds the word wins; a word in none of them keeps the default
    // format.
    if (keywords.contains(word))
        colorRange(start, length, Keyword);
    else if (knownIds.contains(word))
        colorRange(start, length, KnownId);
    else if (qmlTypes.contains(word))
        colorRange(start, length, QmlType);
    else if (qmlProperties.contains(word))
        colorRange(start, length, QmlProperty);
}

// Scans one block from the state its predecessor left. Branches that use continue have either
// moved i themselves or want the same character examined again in the new state; all others reach
// the ++i at the bottom.
void QMLHighlighter::highlightBlock(const QString &text)
{
    const int previous = previousBlockState();
    int depth = 0;
    int state = Start;
    // Qt reports -1 when there is no previous block or it has no state yet, and scanning then
    // begins in Start at depth 0.
    if (previous >= 0) {
        depth = previous >> 4;
        state = previous & 15;
        // The switch has no default case, so an unknown value would let the whole line pass
        // uncoloured.
        if (state > InRegExp)
            state = Start;
    }

    const int len = text.length();
    const QChar *data = text.constData();
    // Zero is also the right start for a comment carried over from the previous block, which is
    // then coloured from the first column.
    int start = 0;
    int i = 0;
    // Runs one step past the last character, with a null character as sentinel, so a number or
    // word that ends the line is still closed. For "x1", i = 2 sees the sentinel and colorWord
    // gets start 0, length 2.
    while (i <= len) {
        const QChar ch = i < len ? data[i] : QChar(0);
        const QChar next = i + 1 < len ? data[i + 1] : QChar(0);
        switch (state) {
        case Start:
            if (isBlank(ch)) {
            } else if (isDigit(ch)) {
                start = i;
                state = InNumber;
            } else if (isLetter(ch) || ch == QLatin1Char('_')) {
                start = i;
                state = InIdentifier;
            } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                start = i;
                state = InString;
            } else if (ch == QLatin1Char('/') && next == QLatin1Char('*')) {
                start = i;
                state = InBlockComment;
                i += 2;
                continue;
            } else if (ch == QLatin1Char('/') && next == QLatin1Char('/')) {
                colorRange(i, len - i, Comment);
                // Moves past the sentinel step and ends the loop, leaving the state at Start, so a
                // line comment never reaches the next block.
                i = len + 1;
                continue;
            } else if (ch == QLatin1Char('/')) {
                start = i;
                state = InRegExp;
            } else {
                const ushort u = ch.unicode();
                // Brackets of all three kinds keep the default format; whatever else gets here is
                // coloured as an operator.
                if (u != '(' && u != ')' && u != '{' && u != '}' && u != '[' && u != ']')
                    colorRange(i, i < len ? 1 : 0, Operator);
                // Braces are counted only in Start, so those inside strings and comments leave the
                // depth alone.
                if (u == '{')
                    ++depth;
                else if (u == '}')
                    --depth;
            }
            break;
        case InNumber:
            if (isDigit(ch))
                break;
            colorRange(start, i - start, Number);
            state = Start;
            continue; // examine the same character again
        case InIdentifier:
            if (isWordChar(ch))
                break;
            // The current character is not part of the word, hence the length i - start; continue
            // then has Start examine it.
            colorWord(text, start, i - start);
            state = Start;
            continue;
        case InString:
            // Only the kind of quote that opened the string can close it, so the apostrophe in
            // "it's" is plain content. The test i < len keeps the sentinel from being taken for
            // text.
            if (i > start && i < len && ch == data[start] && data[i - 1] != QLatin1Char('\\')) {
                colorRange(start, i - start + 1, String);
                state = Start;
            }
            break;
        case InBlockComment:
            if (ch == QLatin1Char('*') && next == QLatin1Char('/')) {
                colorRange(start, i + 2 - start, Comment);
                state = Start;
                i += 2;
                continue;
            }
            break;
        case InRegExp:
            // A slash right after a backslash belongs to the expression: /a\/b/ is coloured as one
            // piece of length 6, in the string colour.
            if (ch == QLatin1Char('/') && (i == 0 || data[i - 1] != QLatin1Char('\\'))) {
                colorRange(start, i - start + 1, String);
                state = Start;
            }
            break;
        }
        ++i;
    }

    // Only a block comment may run on into the next block. A string or regular expression still
    // open here is dropped without colour, so a missing quote cannot affect the lines below.
    if (state == InBlockComment)
        colorRange(start, len - start, Comment);
    else
        state = Start;
    // When this value differs from the one stored before, Qt highlights the next block as well,
    // which is how opening or closing a comment recolours the lines after it.
    setCurrentBlockState(packState(depth, state));
}
