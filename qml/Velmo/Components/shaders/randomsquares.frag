varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp vec2 texSize;
highp float rnd(highp vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float d = min(progress, 1.0 - progress);
    highp vec2 seed = floor(uv * texSize / 20.0) + vec2(floor(60.0 * d));
    highp vec4 c = mix(texture2D(from, uv), texture2D(to, uv), progress);
    c.rgb += vec3(rnd(seed) * d * 0.5);
    gl_FragColor = c * qt_Opacity;
}
