varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float power;
uniform bool powerDest;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float amount = 0.5 - abs(progress - 0.5);
    highp vec2 at = mix(uv, pow(uv, vec2(power)), amount);
    highp vec2 atTo = powerDest ? at : uv;
    gl_FragColor = mix(texture2D(from, at), texture2D(to, atTo), progress) * qt_Opacity;
}
