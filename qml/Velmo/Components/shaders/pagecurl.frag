varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp vec2 dir = vec2(0.8660254, 0.5); // the fold runs at 30 degrees
    highp float reach = 1.3660254;
    highp float curl = 0.15;
    highp float fold = progress * (reach + curl) + (progress > 0.0 ? 0.0 : -0.001);
    highp float s = dot(uv, dir);
    highp vec4 c;
    if (s < fold) {
        highp float shadow = 1.0 - 0.5 * exp(-(fold - s) / 0.04) * step(0.0, progress) * (1.0 - progress);
        c = vec4(texture2D(to, uv).rgb * shadow, 1.0);
    } else {
        c = texture2D(from, uv);
        highp vec2 back = uv - 2.0 * (s - fold) * dir;
        if (s < fold + curl && all(greaterThanEqual(back, vec2(0.0))) && all(lessThanEqual(back, vec2(1.0)))) {
            highp float g = 0.55 + 0.3 * dot(texture2D(from, back).rgb, vec3(0.333));
            highp float lit = 1.0 - 0.4 * (s - fold) / curl;
            c = vec4(vec3(g * lit), 1.0);
        }
    }
    gl_FragColor = c * qt_Opacity;
}
