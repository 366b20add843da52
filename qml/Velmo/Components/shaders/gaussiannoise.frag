varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
highp float rnd(highp vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }

highp float bell(highp float x, highp float m, highp float w) { highp float z = (x - m) / w; return 0.75 * exp(-z * z); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    highp float k = cos(bell(p * (1.0 + bell(p * rnd(uv), 0.5, 0.5)), 0.5, 0.25));
    highp vec2 at = uv * k;
    gl_FragColor = mix(texture2D(from, at), texture2D(to, at), p) * qt_Opacity;
}
