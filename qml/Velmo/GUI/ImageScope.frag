varying highp vec2 qt_TexCoord0;
uniform sampler2D _image;
uniform lowp float qt_Opacity;
uniform highp float _rX;
uniform highp float _rY;
uniform highp float _w;
uniform highp float _h;
uniform highp float _cX;
uniform highp float _cY;

highp float sq(highp float a) { return a * a; }

// 0 inside a corner box but outside that corner's ellipse, else 1.
highp float corner(highp vec2 p)
{
    if (p.x <= _rX && p.y <= _rY
            && sq(p.x - _rX) / sq(_rX) + sq(p.y - _rY) / sq(_rY) > 1.0)
        return 0.0;
    if (p.x <= _rX && p.y >= 1.0 - _rY
            && sq(p.x - _rX) / sq(_rX) + sq(p.y - 1.0 + _rY) / sq(_rY) > 1.0)
        return 0.0;
    if (p.x >= 1.0 - _rX && p.y <= _rY
            && sq(p.x - 1.0 + _rX) / sq(_rX) + sq(p.y - _rY) / sq(_rY) > 1.0)
        return 0.0;
    if (p.x >= 1.0 - _rX && p.y >= 1.0 - _rY
            && sq(p.x - 1.0 + _rX) / sq(_rX) + sq(p.y - 1.0 + _rY) / sq(_rY) > 1.0)
        return 0.0;
    return 1.0;
}

void main()
{
    highp float opacity = qt_Opacity * corner(qt_TexCoord0);
    // Map the window onto the magnified image; nothing beyond its edges.
    highp vec2 q = vec2(qt_TexCoord0.x * _w + _cX, qt_TexCoord0.y * _h + _cY);
    if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0)
        opacity = 0.0;
    gl_FragColor = texture2D(_image, q) * opacity;
}
