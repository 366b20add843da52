varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp vec4 color;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    highp vec4 a = texture2D(from, uv);
    highp vec4 b = texture2D(to, uv);
    highp vec3 c = mix(a.rgb + p * color.rgb, b.rgb + (1.0 - p) * color.rgb, p);
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), mix(a.a, b.a, p)) * qt_Opacity;
}
