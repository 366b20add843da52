varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float directionX;
uniform highp float directionY;
uniform highp float smoothness;
// smoothstep that also accepts falling edges
highp float ss(highp float e0, highp float e1, highp float x) { highp float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0); return t * t * (3.0 - 2.0 * t); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp vec2 dir = vec2(directionX, directionY);
    highp vec2 v = dir / (abs(dir.x) + abs(dir.y));
    highp float d = dot(v, uv) - (dot(v, vec2(0.5)) - 0.5 + progress * (1.0 + smoothness));
    highp float m = ss(-smoothness, 0.0, d);
    gl_FragColor = mix(texture2D(to, uv), texture2D(from, uv), m) * qt_Opacity;
}
