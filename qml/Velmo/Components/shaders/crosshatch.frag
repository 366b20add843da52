varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
highp float rnd(highp vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp vec4 a = texture2D(from, uv);
    highp vec4 b = texture2D(to, uv);
    highp vec4 c;
    if (progress <= 0.0)
        c = a;
    else if (progress >= 1.0)
        c = b;
    else {
        highp float limit = progress - min(rnd(vec2(uv.y, 0.0)), rnd(vec2(0.0, uv.x)));
        c = distance(vec2(0.5), uv) <= limit ? b : a;
    }
    gl_FragColor = c * qt_Opacity;
}
