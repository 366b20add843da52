varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float persp;
uniform highp float unzoom;
uniform highp float reflection;
uniform highp float floating;

// Ray cast against a unit cube turning about the vertical axis: the front face
// carries the outgoing slide, the right face the incoming one.
bool face(highp vec3 ro, highp vec3 rd, out highp vec4 colour) {
    highp float best = 1e9;
    bool hit = false;
    if (abs(rd.z) > 1e-6) {
        highp float t = (-1.0 - ro.z) / rd.z;
        highp vec3 h = ro + rd * t;
        if (t > 0.0 && abs(h.x) <= 1.0 && abs(h.y) <= 1.0) {
            best = t;
            hit = true;
            colour = texture2D(from, (h.xy + 1.0) * 0.5);
        }
    }
    if (abs(rd.x) > 1e-6) {
        highp float t = (1.0 - ro.x) / rd.x;
        highp vec3 h = ro + rd * t;
        if (t > 0.0 && t < best && abs(h.z) <= 1.0 && abs(h.y) <= 1.0) {
            hit = true;
            colour = texture2D(to, vec2(h.z + 1.0, h.y + 1.0) * 0.5);
        }
    }
    return hit;
}

void main() {
    highp vec2 q = qt_TexCoord0 * 2.0 - 1.0;
    highp float camDist = 1.0 + 2.0 / max(persp, 0.05);
    highp float zoom = 1.0 + unzoom * 2.0 * (0.5 - abs(progress - 0.5));
    // While unzoomed the cube rises a little, so that its reflection shows below it.
    highp vec3 o = vec3(0.0, 0.0, -camDist);
    highp vec3 d = vec3(q.x, q.y + (zoom - 1.0) * 0.3, (camDist - 1.0) / zoom);
    highp float a = progress * 1.5707963;
    highp float ca = cos(a);
    highp float sa = sin(a);
    highp vec3 ro = vec3(o.x * ca - o.z * sa, o.y, o.x * sa + o.z * ca);
    highp vec3 rd = vec3(d.x * ca - d.z * sa, d.y, d.x * sa + d.z * ca);
    highp vec4 c = vec4(0.0, 0.0, 0.0, 1.0);
    highp vec4 f;
    if (face(ro, rd, f)) {
        c = f;
    } else if (rd.y > 1e-6) {
        // The floor lies below the cube (y grows downwards), lowered by floating.
        highp float floorY = 1.0 + floating / 100.0;
        highp float t = (floorY - ro.y) / rd.y;
        highp vec3 p = ro + rd * t;
        highp vec3 r = vec3(rd.x, -rd.y, rd.z);
        if (t > 0.0 && face(p, r, f)) {
            c = vec4(f.rgb * reflection, 1.0);
        }
    }
    gl_FragColor = c * qt_Opacity;
}
