#include "SetupWalkthroughTestSupport.h"
