// The identity of an executable, read from its version resource.
#pragma once

#include <string>

namespace app {

struct TEXEVersionData {
    std::wstring CompanyName;
    std::wstring FileDescription;
    std::wstring FileVersion;
    std::wstring InternalName;
    std::wstring LegalCopyright;
    std::wstring LegalTrademarks;
    std::wstring OriginalFileName;
    std::wstring ProductName;
    std::wstring ProductVersion;
    std::wstring Comments;
    std::wstring PrivateBuild;
    std::wstring SpecialBuild;
};

// The string table of the first translation. Throws win32::Win32Error with the system's error
// when the file has no readable version resource or no translation table; a missing string
// leaves its field empty.
TEXEVersionData ReadVersionData(const std::wstring& fileName);

// "major.minor" of the file's numeric file version; empty when it has none.
std::wstring ReadVersionText(const std::wstring& fileName);

// The program-wide identity, set once at start.
struct ProgramIdentity {
    std::wstring CompanyName;
    std::wstring ProductName;
    std::wstring AppTitle;    // CompanyName + " - " + ProductName
    std::wstring VersionText; // "%d.%d"
};

ProgramIdentity& Identity();

// Reads the identity of `fileName` (the program's own executable).
ProgramIdentity ReadIdentity(const std::wstring& fileName);

} // namespace app
