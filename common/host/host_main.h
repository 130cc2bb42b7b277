// Running a program on the real machine: the terminal console, the current
// directory as the data folder, LPT1 there as the printer, the host's date
// and PATH. Restores the terminal before anything is printed or another
// program is started.
#pragma once

#include <functional>

#include "platform/machine.h"

namespace air {

// Returns the process exit status.
int RunOnHost(const std::function<void(Machine&)>& program);

}  // namespace air
