varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float grayPhase;
// smoothstep that also accepts falling edges
highp float ss(highp float e0, highp float e1, highp float x) { highp float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0); return t * t * (3.0 - 2.0 * t); }

highp vec4 grey(highp vec4 c) {
    highp float g = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    return vec4(vec3(g), c.a);
}

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    highp vec4 f = texture2D(from, uv);
    highp vec4 t = texture2D(to, uv);
    highp vec4 a = mix(grey(f), f, ss(1.0 - grayPhase, 0.0, p));
    highp vec4 b = mix(grey(t), t, ss(grayPhase, 1.0, p));
    gl_FragColor = mix(a, b, p) * qt_Opacity;
}
