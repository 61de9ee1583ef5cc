#pragma once
// The transport controls' state lives below the layers that read it (the
// locators, the display tick): media/transport_controls_state.h. This name
// stays for the running order's own files.

#include "media/transport_controls_state.h"
