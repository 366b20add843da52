varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float sizeX;
uniform highp float sizeY;
uniform highp float smoothness;
highp float rnd(highp vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }
// smoothstep that also accepts falling edges
highp float ss(highp float e0, highp float e1, highp float x) { highp float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0); return t * t * (3.0 - 2.0 * t); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float r = rnd(floor(uv * vec2(sizeX, sizeY)));
    highp float m = ss(0.0, -smoothness, r - progress * (1.0 + smoothness));
    gl_FragColor = mix(texture2D(from, uv), texture2D(to, uv), m) * qt_Opacity;
}
