#pragma once
// Reported to VAPI.
#include <private/qqmljsast_p.h>
