varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp vec2 r = 2.0 * uv - 1.0;
    highp float a = atan(r.y, r.x);
    highp float w = progress * 2.5 * 3.1415926 - 1.25 * 3.1415926;
    highp vec4 f = texture2D(from, uv);
    highp vec4 t = texture2D(to, uv);
    gl_FragColor = (a <= w ? t : mix(t, f, smoothstep(0.0, 1.0, a - w))) * qt_Opacity;
}
