#include "mid/middle.h"
#include "low/ok.h"
