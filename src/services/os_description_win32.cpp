/*
 * Gathers the running system's version facts: the version query's numbers, product type and R2
 * flag, then the native processor architecture. From 6.2 on, major, minor and build are replaced
 * by kernel32.dll's product version. When that read fails, the workstation service supplies major
 * and minor only. OsDescription formats the facts once and keeps the text in a function-local
 * static.
 */
#include "services/os_description_win32.h"

#include "win32/module.h"

#include <windows.h>
#include <lm.h>

#include <vector>

namespace services {
namespace {

bool ReadKernel32Version(OsVersionFacts& facts) {
    const std::wstring path = win32::SystemProgramPath(L"kernel32.dll");
    DWORD ignored = 0;
    // A size of zero means the file gives no version resource, so the caller falls back.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return false;
    std::vector<BYTE> data(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    // The root block "\\" gives the fixed file info; the size check stops a short block from being
    // read past its end.
    if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) ||
        info == nullptr || infoSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    facts.major = HIWORD(info->dwProductVersionMS);
    facts.minor = LOWORD(info->dwProductVersionMS);
    // The build is the third part of the product version, the high word of its low half.
    facts.build = HIWORD(info->dwProductVersionLS);
    return true;
}

void ReadWorkstationVersion(OsVersionFacts& facts) {
    LPBYTE buffer = nullptr;
    // Level 100 gives only major and minor, so the build keeps the version query's value. The
    // buffer is freed whenever one was handed back, whatever the call returned.
    if (::NetWkstaGetInfo(nullptr, 100, &buffer) == NERR_Success && buffer != nullptr) {
        const auto* info = reinterpret_cast<const WKSTA_INFO_100*>(buffer);
        facts.major = info->wki100_ver_major;
        facts.minor = info->wki100_ver_minor;
    }
    if (buffer != nullptr)
        ::NetApiBufferFree(buffer);
}

} // namespace

OsVersionFacts ReadOsVersionFacts() {
    OsVersionFacts facts;
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
    facts.major = version.dwMajorVersion;
    facts.minor = version.dwMinorVersion;
    facts.build = version.dwBuildNumber;
    facts.servicePackMajor = version.wServicePackMajor;
    facts.workstation = version.wProductType == VER_NT_WORKSTATION;
    facts.serverR2 = ::GetSystemMetrics(SM_SERVERR2) != 0;
    // Applies to 6.2, 10.0 and the like: kernel32 first, the workstation info only when that
    // fails.
    if (facts.major > 6 || (facts.major == 6 && facts.minor >= 2)) {
        if (!ReadKernel32Version(facts))
            ReadWorkstationVersion(facts);
    }
    SYSTEM_INFO system{};
    ::GetNativeSystemInfo(&system);
    // Only AMD64 counts as 64-bit; every other architecture is described as 32-bit.
    facts.nativeX64 = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    return facts;
}

std::u16string OsDescription() {
    // Initialised on the first call only, under the language's rule for local statics; every call
    // returns a copy.
    static const std::u16string description = OsDescription(ReadOsVersionFacts());
    return description;
}

} // namespace services
