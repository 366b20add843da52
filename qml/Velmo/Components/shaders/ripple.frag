varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float amplitude;
uniform highp float speed;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp vec2 dir = uv - vec2(0.5);
    highp float dist = length(dir);
    highp vec2 offset = dir * (sin(progress * dist * amplitude - progress * speed) + 0.5) / 30.0;
    gl_FragColor = mix(texture2D(from, uv + offset), texture2D(to, uv), smoothstep(0.2, 1.0, progress)) * qt_Opacity;
}
