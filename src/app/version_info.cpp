/*
 * Reads an executable's version resource: the strings of its first translation, the major and
 * minor numbers of its fixed file version, and from both the program's identity. ReadVersionData
 * throws on a missing resource or translation table, while ReadVersionText answers empty instead.
 * ReadIdentity calls both on the same file, and Identity holds the one shared copy the program
 * fills at start.
 */
#include "app/version_info.h"

#include "win32/error.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace app {

namespace {

// Asks for the resource's size first and reads into a buffer of exactly that size; a size of zero
// means no readable resource and is thrown with the system's error.
std::vector<BYTE> ReadVersionBlock(const std::wstring& fileName) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(fileName.c_str(), &ignored);
    if (size == 0)
        win32::ThrowLastError(L"GetFileVersionInfoSize(" + fileName + L")");
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(fileName.c_str(), 0, size, block.data()))
        win32::ThrowLastError(L"GetFileVersionInfo(" + fileName + L")");
    return block;
}

} // namespace

TEXEVersionData ReadVersionData(const std::wstring& fileName) {
    std::vector<BYTE> block = ReadVersionBlock(fileName);

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation\\",
                          reinterpret_cast<void**>(&translations), &length))
        win32::ThrowLastError(L"VerQueryValue(" + fileName + L")");
    // A call that succeeds with an empty table sets no error of its own, so one is set before the
    // throw.
    if (translations == nullptr || length < sizeof(Translation)) {
        ::SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        win32::ThrowLastError(L"VerQueryValue(" + fileName + L")");
    }

    wchar_t blockName[16];
    // The string table's name is the first pair as eight hex digits, language then code page, each
    // padded to four.
    std::swprintf(blockName, std::size(blockName), L"%.4X%.4X", translations[0].language,
                  translations[0].codePage);

    TEXEVersionData data;
    const struct {
        std::wstring TEXEVersionData::*field;
        const wchar_t* name;
    } fields[] = {
        {&TEXEVersionData::CompanyName, L"\\CompanyName"},
        {&TEXEVersionData::FileDescription, L"\\FileDescription"},
        {&TEXEVersionData::FileVersion, L"\\FileVersion"},
        {&TEXEVersionData::InternalName, L"\\InternalName"},
        {&TEXEVersionData::LegalCopyright, L"\\LegalCopyright"},
        {&TEXEVersionData::LegalTrademarks, L"\\LegalTrademarks"},
        {&TEXEVersionData::OriginalFileName, L"\\OriginalFileName"},
        {&TEXEVersionData::ProductName, L"\\ProductName"},
        {&TEXEVersionData::ProductVersion, L"\\ProductVersion"},
        {&TEXEVersionData::Comments, L"\\Comments"},
        {&TEXEVersionData::PrivateBuild, L"\\PrivateBuild"},
        {&TEXEVersionData::SpecialBuild, L"\\SpecialBuild"},
    };
    for (const auto& f : fields) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\") + blockName + f.name;
        wchar_t* value = nullptr;
        UINT valueLength = 0;
        // A string the table lacks leaves its field empty rather than failing the read.
        if (::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value),
                             &valueLength) &&
            value != nullptr)
            data.*f.field = value; // up to the terminating zero
    }
    return data;
}

std::wstring ReadVersionText(const std::wstring& fileName) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(fileName.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!::GetFileVersionInfoW(fileName.c_str(), 0, size, block.data()) ||
        !::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
        fixed == nullptr)
        return {};
    // Major is the high word and minor the low word of the most significant half, so 0x00030002
    // gives "3.2"; the build numbers are not part of the text.
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionMS));
}

ProgramIdentity& Identity() {
    // Built on the first call and shared by every caller after it.
    static ProgramIdentity identity;
    return identity;
}

// Throws as ReadVersionData does; with both names empty the title is still " - ".
ProgramIdentity ReadIdentity(const std::wstring& fileName) {
    const TEXEVersionData data = ReadVersionData(fileName);
    ProgramIdentity identity;
    identity.CompanyName = data.CompanyName;
    identity.ProductName = data.ProductName;
    identity.VersionText = ReadVersionText(fileName);
    identity.AppTitle = identity.CompanyName + L" - " + identity.ProductName;
    return identity;
}

} // namespace app
