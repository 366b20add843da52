varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float size;
uniform highp float zoom;
uniform highp float colorSeparation;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    highp vec2 d = size * vec2(cos(zoom * uv.x), sin(zoom * uv.y));
    highp vec4 t = texture2D(to, uv + (1.0 - p) * d);
    highp vec4 g = texture2D(from, uv + p * d);
    highp float red = texture2D(from, uv + p * d * (1.0 - colorSeparation)).r;
    highp float blue = texture2D(from, uv + p * d * (1.0 + colorSeparation)).b;
    highp vec4 f = vec4(red, g.g, blue, g.a);
    gl_FragColor = (t * p + f * (1.0 - p)) * qt_Opacity;
}
