varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float size;

highp vec4 blurred(sampler2D tex, highp vec2 uv, highp float radius) {
    highp vec4 sum = vec4(0.0);
    for (int k = 0; k < 32; ++k) {
        highp float fk = float(k);
        highp float r = radius * sqrt((fk + 0.5) / 32.0);
        highp float a = fk * 2.3999632; // golden angle
        sum += texture2D(tex, uv + r * vec2(cos(a), sin(a)));
    }
    return sum / 32.0;
}

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    gl_FragColor = mix(blurred(from, uv, p * size), blurred(to, uv, (1.0 - p) * size), p) * qt_Opacity;
}
