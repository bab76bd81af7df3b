/*
 * Turns version facts into the text the update check sends. OsName maps major*100+minor to a
 * release name and picks the server or workstation name by product type. OsDescription adds the
 * service pack when it is not zero, then the version, build and bitness in parentheses.
 */
#include "services/os_description.h"

#include "core/text.h"

namespace services {

std::u16string OsName(const OsVersionFacts& facts) {
    // One number for both parts: 6.1 gives 601 and 10.0 gives 1000. The guard below keeps minor
    // under 100, so two pairs never meet on the same number.
    const auto version = facts.major * 100 + facts.minor;
    if (facts.major > 10 || facts.minor > 99)
        return u"Windows";
    const bool server = !facts.workstation;
    switch (version) {
    case 500:
        return u"Windows 2000";
    case 501:
        return u"Windows XP";
    case 502:
        // A workstation that reports 5.2 on an x64 processor is named Windows XP, not a Server
        // 2003 release.
        if (!server && facts.nativeX64)
            return u"Windows XP";
        return facts.serverR2 ? u"Windows Server 2003 R2" : u"Windows Server 2003";
    case 600:
        return server ? u"Windows Server 2008" : u"Windows Vista";
    case 601:
        return server ? u"Windows Server 2008 R2" : u"Windows 7";
    case 602:
        return server ? u"Windows Server 2012" : u"Windows 8";
    case 603:
        return server ? u"Windows Server 2012 R2" : u"Windows 8.1";
    case 1000:
        return server ? u"Windows Server 2016" : u"Windows 10";
    default:
        return u"Windows";
    }
}

std::u16string OsDescription(const OsVersionFacts& facts) {
    std::u16string text = OsName(facts);
    if (facts.servicePackMajor != 0)
        text += u" Service Pack " + core::IntToText(facts.servicePackMajor);
    // For example, 6.1 build 7601 with SP1 on x64 gives "Windows 7 Service Pack 1 (Version 6.1,
    // Build 7601, 64-bit Edition)".
    text += u" (Version " + core::IntToText(facts.major) + u"." + core::IntToText(facts.minor) +
            u", Build " + core::IntToText(facts.build) + u", " +
            (facts.nativeX64 ? u"64-bit Edition" : u"32-bit Edition") + u")";
    return text;
}

} // namespace services
