varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float barWidth;
uniform highp float amplitude;
uniform highp float noise;
uniform highp float frequency;
uniform highp vec2 texSize;
highp float rnd(highp vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float bar = floor(uv.x * texSize.x / barWidth);
    highp float wave = 0.5 + 0.5 * sin(bar * frequency * 0.35);
    highp float speed = mix(wave, rnd(vec2(bar, 3.7)), noise);
    highp float offset = progress * (1.0 + amplitude * speed);
    highp float y = uv.y - offset;
    gl_FragColor = (y < 0.0 ? texture2D(to, uv) : texture2D(from, vec2(uv.x, y))) * qt_Opacity;
}
