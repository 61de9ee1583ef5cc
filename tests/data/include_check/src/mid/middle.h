#pragma once
#include "mid/extra/x.h"
