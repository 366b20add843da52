varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float smoothness;
// smoothstep that also accepts falling edges
highp float ss(highp float e0, highp float e1, highp float x) { highp float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0); return t * t * (3.0 - 2.0 * t); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    highp vec2 r = uv - vec2(0.5);
    highp float wave = 0.03 * p * (1.0 - p) * 4.0 * sin(atan(r.y, r.x) * 12.0 + p * 20.0);
    highp float radius = p * (0.7072 + 0.05 + smoothness);
    highp float m = ss(radius - smoothness, radius, length(r) + wave);
    highp vec4 c = mix(texture2D(to, uv), texture2D(from, uv), m);
    c.rgb *= 1.0 - 2.0 * m * (1.0 - m);
    gl_FragColor = c * qt_Opacity;
}
