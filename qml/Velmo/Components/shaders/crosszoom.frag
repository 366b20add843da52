varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float strength;
highp float rnd(highp vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }
highp float easeInOutExpo(highp float t) {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    return t < 0.5 ? 0.5 * pow(2.0, 20.0 * t - 10.0) : 1.0 - 0.5 * pow(2.0, 10.0 - 20.0 * t);
}

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp vec2 centre = mix(vec2(0.25, 0.5), vec2(0.75, 0.5), progress);
    highp float blend = easeInOutExpo(progress);
    highp float blur = strength * (1.0 - cos(6.2831853 * progress)) * 0.5;
    highp vec2 towards = centre - uv;
    highp float r = rnd(uv);
    highp vec4 sum = vec4(0.0);
    highp float total = 0.0;
    for (int k = 0; k <= 40; ++k) {
        highp float f = (float(k) + r) / 40.0;
        highp float weight = 4.0 * (f - f * f);
        highp vec2 at = uv + towards * f * blur;
        sum += mix(texture2D(from, at), texture2D(to, at), blend) * weight;
        total += weight;
    }
    gl_FragColor = (sum / max(total, 0.0001)) * qt_Opacity;
}
