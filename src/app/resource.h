// The program's resource identifiers live with the window layer, where every window can use
// them; panewright.rc and the application include them from here.
#pragma once

#include "ui/resource.h"
