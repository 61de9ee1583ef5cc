#include "low/ok.h"

#include "high/top.h"
  #  include "low/ui/window.h"
#include "zv_paths.h"
#include <vector>
// #include is only text here: "high/top.h"
