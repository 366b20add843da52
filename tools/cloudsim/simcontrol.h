#pragma once

#include "simhttp.h"

namespace cloudsim {

class SimFeeds;
class SimServer;

// The control API under /__control: what tests and developers use to seed,
// inspect and disturb the stand-in. It acts through the server's own calls.
HttpResponse controlResponse(SimServer &server, SimFeeds &feeds, const HttpRequest &r);

} // namespace cloudsim
