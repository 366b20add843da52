#pragma once

class QQuickView;

// Before a share-down swaps a project's files in: empties the loader
// "thePlayer" of the view's page and drops the engine's cached components,
// so nothing keeps reading the old files. GUI thread only.
namespace PlayerReset {
void reset(QQuickView *view);
}
