varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float dots;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float d = distance(fract(uv * dots), vec2(0.5));
    highp float corner = distance(uv, vec2(0.0));
    bool shown = progress > 0.0 && (corner <= 0.0 || d < progress / corner);
    gl_FragColor = (shown ? texture2D(to, uv) : texture2D(from, uv)) * qt_Opacity;
}
