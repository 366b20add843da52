varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float perspective;
uniform highp float depth;
uniform highp float reflection;
uniform highp float floating;

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp float p = progress;
    if (p >= 1.0) {
        gl_FragColor = texture2D(to, uv) * qt_Opacity;
        return;
    }
    // The two doors, hinged at the outer edges, narrowing as they swing open.
    highp float open = 1.0 - p;
    highp float half_ = 0.5 * open;
    highp float lx = -1.0;
    highp float edge = 0.0;
    if (uv.x < half_) {
        lx = uv.x / open;
        edge = uv.x / half_;
    } else if (uv.x > 1.0 - half_) {
        lx = 1.0 - (1.0 - uv.x) / open;
        edge = (1.0 - uv.x) / half_;
    }
    if (lx >= 0.0) {
        highp float ly = (uv.y - 0.5) / (1.0 + perspective * p * edge * 0.5) + 0.5;
        if (ly >= 0.0 && ly <= 1.0) {
            gl_FragColor = texture2D(from, vec2(lx, ly)) * qt_Opacity;
            return;
        }
    }
    // The incoming slide comes forward from the depth, over black with its reflection.
    highp float s = mix(1.0 / max(depth, 1.0), 1.0, p);
    highp vec2 q = (uv - 0.5) / s + 0.5;
    highp vec4 col = vec4(0.0, 0.0, 0.0, 1.0);
    highp float fl = floating / 100.0;
    if (q.x >= 0.0 && q.x <= 1.0) {
        if (q.y >= 0.0 && q.y <= 1.0)
            col = texture2D(to, q);
        else if (q.y > 1.0 + fl && q.y < 2.0 + fl)
            col = vec4(texture2D(to, vec2(q.x, 2.0 + fl - q.y)).rgb * reflection * (1.0 - (q.y - 1.0 - fl)), 1.0);
    }
    gl_FragColor = col * qt_Opacity;
}
