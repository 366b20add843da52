varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    highp vec2 a = uv + vec2(0.0, 0.03 * p * cos(10.0 * (p + uv.x)));
    highp vec2 b = uv + vec2(0.0, 0.03 * (1.0 - p) * cos(10.0 * (1.0 - p + uv.x)));
    gl_FragColor = mix(texture2D(from, a), texture2D(to, b), p) * qt_Opacity;
}
