varying highp vec2 qt_TexCoord0;
uniform sampler2D _image;
uniform lowp float qt_Opacity;
uniform highp float _rX;
uniform highp float _rY;

highp float sq(highp float a) { return a * a; }

// 0 inside a corner box but outside that corner's ellipse, else 1. The box
// tests come first so a zero radius never reaches the division.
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
    gl_FragColor = texture2D(_image, qt_TexCoord0) * (qt_Opacity * corner(qt_TexCoord0));
}
