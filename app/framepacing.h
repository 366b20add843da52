#pragma once

class QQuickWindow;

// Qt's threaded render loop (and the "windows" one) steps animations and QML
// timers by one assumed refresh interval per frame. Where a swap does not
// wait for the display (virtual and remote displays, software GL, vsync off)
// frames come faster than that and everything timed runs fast. These hold
// each frame to the step, so time on screen follows the wall clock.
namespace FramePacing {

// From now on every Qt Quick window is paced from its first show; logs once
// what was chosen and why. Call after the application object exists.
void install();

// Paces one window (install() does this for every window it sees).
void attach(QQuickWindow *window);

// The render loop's animation step in ms, 0 when its animations already
// follow the wall clock (the basic loop) and frames are left alone.
double animationStepMs();

}
