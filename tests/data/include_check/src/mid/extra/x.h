#pragma once
#include "missing/none.h"
#include "low/sub/nothing_here.h"
