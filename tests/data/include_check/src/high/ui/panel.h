#pragma once
#include "high/top.h"
#include "app/wiring.h"
