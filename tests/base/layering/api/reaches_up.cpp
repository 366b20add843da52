#include "app/startup.h"
#include <quazip.h>
