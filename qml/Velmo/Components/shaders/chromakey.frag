varying highp vec2 qt_TexCoord0;
uniform sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float th;
uniform highp float a2;
uniform highp float amt;
uniform highp float plus;
uniform highp vec4 bg;

void main() {
    highp vec4 c = texture2D(source, qt_TexCoord0);
    highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    highp float alpha = clamp(1.0 - th * (rgb.g - a2 * max(rgb.r, rgb.b)), 0.0, 1.0);
    highp float sub = max(rgb.g - (rgb.b + 0.45 * (rgb.r - rgb.b)), 0.0);
    rgb.g -= sub;
    alpha = clamp(alpha - smoothstep(amt, amt + 0.25, sub * alpha), 0.0, 1.0);
    highp float luma = dot(rgb, bg.rgb);
    // A black pixel (or a black bg) has no luminance to restore: dividing by
    // it would give 0/0 and paint garbage where the picture is simply black.
    if (luma > 1e-5)
        rgb += sub * rgb * 2.0 * bg.rgb / luma;
    rgb = clamp(rgb + vec3(plus), 0.0, 1.0);
    gl_FragColor = vec4(rgb * alpha, alpha) * qt_Opacity;
}
