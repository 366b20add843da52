varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;

void main() {
    gl_FragColor = mix(texture2D(from, qt_TexCoord0), texture2D(to, qt_TexCoord0), progress) * qt_Opacity;
}
