// The one-line description of the running Windows that the update check sends.
#pragma once

#include <cstdint>
#include <string>

namespace services {

struct OsVersionFacts {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t servicePackMajor = 0;
    bool workstation = true;
    bool serverR2 = false; // the system reports the R2 release of Server 2003
    bool nativeX64 = false;
};

// The name of the release by version and product type, "Windows" when it is none we know.
std::u16string OsName(const OsVersionFacts& facts);

// name [+ " Service Pack " n] + " (Version M.m, Build b, 64-bit Edition)".
std::u16string OsDescription(const OsVersionFacts& facts);

} // namespace services
