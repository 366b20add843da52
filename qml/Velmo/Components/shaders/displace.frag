varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
highp float easeInOutExpo(highp float t) {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    return t < 0.5 ? 0.5 * pow(2.0, 20.0 * t - 10.0) : 1.0 - 0.5 * pow(2.0, 10.0 - 20.0 * t);
}

highp float easeOutExpo(highp float t) { return t >= 1.0 ? 1.0 : 1.0 - pow(2.0, -10.0 * t); }
highp float luma(highp vec4 c) { return dot(c.rgb, vec3(0.299, 0.587, 0.114)); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float e = easeInOutExpo(progress);
    highp float out_ = easeOutExpo(progress);
    highp vec4 f0 = texture2D(from, uv);
    highp vec4 t0 = texture2D(to, uv);
    // Each slide pushes the other one's sampling point by its own colours.
    highp vec2 atTo = uv + (f0.rg - 0.5) * vec2(0.33, 0.7) * (1.0 - e);
    highp vec2 atFrom = uv + (t0.rg - 0.5) * vec2(0.33, 0.5) * out_;
    highp vec4 f = texture2D(from, atFrom);
    highp vec4 t = texture2D(to, atTo);
    highp float darker = min(luma(f), luma(t));
    highp vec4 outgoing = mix(f, vec4(vec3(darker), f.a), e);
    highp vec4 incoming = mix(vec4(f.rgb * 0.5 + t.rgb * 0.5, t.a), t, e);
    gl_FragColor = mix(outgoing, incoming, e) * qt_Opacity;
}
