varying highp vec2 qt_TexCoord0;
uniform sampler2D from;
uniform sampler2D to;
uniform highp float progress;
uniform lowp float qt_Opacity;
uniform highp float squaresX;
uniform highp float squaresY;
uniform highp float directionX;
uniform highp float directionY;
uniform highp float smoothness;
// smoothstep that also accepts falling edges
highp float ss(highp float e0, highp float e1, highp float x) { highp float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0); return t * t * (3.0 - 2.0 * t); }

void main() {
    highp vec2 uv = qt_TexCoord0;
    highp vec2 dir = normalize(vec2(directionX, directionY));
    highp float lo = min(dir.x, 0.0) + min(dir.y, 0.0);
    highp float hi = max(dir.x, 0.0) + max(dir.y, 0.0);
    highp float along = (dot(uv, dir) - lo) / (hi - lo);
    highp float grown = 1.0 - ss(-smoothness, 0.0, along - progress * (1.0 + smoothness));
    highp vec2 cell = fract(uv * vec2(squaresX, squaresY));
    bool inside = all(lessThanEqual(abs(cell - 0.5), vec2(grown * 0.5))) && grown > 0.0;
    gl_FragColor = (inside ? texture2D(to, uv) : texture2D(from, uv)) * qt_Opacity;
}
