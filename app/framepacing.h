#pragma once

// Qt's threaded render loop (and the "windows" one) steps animations and QML
// timers by one assumed refresh interval per frame. Where a swap does not
// wait for the display (virtual and remote displays, software GL, vsync off)
// frames come faster than that and everything timed runs fast; where frames
// come late, it falls behind. Here the scene graph's animation clock keeps
// those even steps while they match the wall clock and keeps to the wall
// clock where they do not, and frames are held to the step.
namespace FramePacing {

// Call after the application object exists and before the first window:
// from then on every Qt Quick window runs on that clock and is paced from
// its first show. Logs once what was chosen and why. A user's own choice of
// render loop (QSG_RENDER_LOOP) or scene graph backend is kept.
void install();

} // namespace FramePacing
