varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float endx;
uniform highp float endy;
highp float rnd(highp vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    highp float scale = 3.0 - 2.0 * (2.0 * p - 1.0) * (2.0 * p - 1.0);
    highp float c = cos(p * 1.5707963);
    highp vec2 end = vec2(endx, endy);
    highp vec2 pos = (uv - 0.5) * scale + 0.5 + end * (1.0 - c * c);
    highp vec2 tile = floor(pos);
    highp vec2 local = fract(pos);
    highp vec4 col;
    if (tile == vec2(0.0)) {
        col = texture2D(from, local);
    } else if (tile == end) {
        col = texture2D(to, local);
    } else {
        highp float turns = floor(rnd(tile) * 4.0);
        highp vec2 l = local;
        if (turns > 2.5) l = vec2(l.y, 1.0 - l.x);
        else if (turns > 1.5) l = 1.0 - l;
        else if (turns > 0.5) l = vec2(1.0 - l.y, l.x);
        col = rnd(tile + vec2(1.7, 9.3)) > 0.5 ? texture2D(to, l) : texture2D(from, l);
    }
    gl_FragColor = col * qt_Opacity;
}
