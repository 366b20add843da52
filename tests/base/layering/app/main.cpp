#include "api/vapi.h"
#include "video/transparentvideo.h"
#include <tomcrypt.h>
