varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float smoothness;
uniform bool opening;
// smoothstep that also accepts falling edges
highp float ss(highp float e0, highp float e1, highp float x) { highp float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0); return t * t * (3.0 - 2.0 * t); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = opening ? progress : 1.0 - progress;
    highp float m = ss(-smoothness, 0.0, 1.4142136 * distance(vec2(0.5), uv) - p * (1.0 + smoothness));
    highp vec4 f = texture2D(from, uv);
    highp vec4 t = texture2D(to, uv);
    gl_FragColor = (opening ? mix(f, t, 1.0 - m) : mix(f, t, m)) * qt_Opacity;
}
