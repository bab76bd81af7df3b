// The running system's version facts and their description.
#pragma once

#include "services/os_description.h"

#include <string>

namespace services {

// The version query's numbers; from 6.2 on, major, minor and build come from kernel32.dll's
// product version instead, since the query stops telling the truth there.
OsVersionFacts ReadOsVersionFacts();

// OsDescription of this system, read once per process.
std::u16string OsDescription();

} // namespace services
