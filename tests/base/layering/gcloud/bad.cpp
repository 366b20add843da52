#include "base/safefile.h"
#include "api/vapi.h"
#include "../api/vapi.h"
