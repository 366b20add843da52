varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float perspective;
uniform highp float depth;
uniform highp float reflection;
uniform highp float floating;

// One slide as a card centred at cx, scaled by s and tilted by k.
bool card(sampler2D tex, highp vec2 uv, highp float cx, highp float s, highp float k, out highp vec4 colour) {
    highp float lx = (uv.x - cx) / s + 0.5;
    if (lx < 0.0 || lx > 1.0)
        return false;
    highp float ly = (uv.y - 0.5) / (s * (1.0 + k * (lx - 0.5))) + 0.5;
    if (ly >= 0.0 && ly <= 1.0) {
        colour = texture2D(tex, vec2(lx, ly));
        return true;
    }
    highp float fl = floating / 100.0;
    if (ly > 1.0 + fl && ly < 2.0 + fl) {
        highp float fade = 1.0 - (ly - 1.0 - fl);
        colour = vec4(texture2D(tex, vec2(lx, 2.0 + fl - ly)).rgb * reflection * fade, 1.0);
        return true;
    }
    return false;
}

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float lift = sin(3.1415926 * progress);
    highp float back = 1.0 / max(depth, 1.0);
    highp float k = perspective * lift * 0.5;
    highp vec4 a, b;
    bool hasA = card(from, uv, 0.5 - 0.4 * lift, mix(1.0, back, progress), k, a);
    bool hasB = card(to, uv, 0.5 + 0.4 * lift, mix(back, 1.0, progress), -k, b);
    highp vec4 c = vec4(0.0, 0.0, 0.0, 1.0);
    if (progress < 0.5) {
        if (hasA) c = a; else if (hasB) c = b;
    } else {
        if (hasB) c = b; else if (hasA) c = a;
    }
    gl_FragColor = c * qt_Opacity;
}
