#include "app/settings.h"

#include "win32/file.h"

#include <windows.h>
#include <shlobj.h>

namespace app {

namespace {

// Far more than any settings file; a larger one is not ours.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

std::wstring WithBackslash(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

} // namespace

bool IsFolderWritable(const std::wstring& folder) {
    const std::wstring probe = WithBackslash(folder) + L"chk.tmp";
    HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

std::wstring SettleDataFolder(const std::wstring& exeFolder, const std::wstring& appDataFolder,
                              const std::wstring& company, const std::wstring& product) {
    if (IsFolderWritable(exeFolder))
        return WithBackslash(exeFolder);
    const std::wstring companyFolder = WithBackslash(appDataFolder) + company;
    ::CreateDirectoryW(companyFolder.c_str(), nullptr);
    const std::wstring productFolder = companyFolder + L"\\" + product;
    ::CreateDirectoryW(productFolder.c_str(), nullptr);
    return productFolder + L"\\";
}

std::wstring RoamingAppDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

void SettingsFile::Open(const std::wstring& path) {
    path_ = path;
    store_ = core::IniStore();
    if (!win32::FileExists(path))
        return;
    try {
        if (auto parsed = core::IniStore::Parse(win32::ReadWholeFile(path, kMaxSettingsBytes))) {
            store_ = std::move(*parsed);
            return;
        }
    } catch (const std::exception&) {
    }
    ::DeleteFileW(path.c_str());
}

void SettingsFile::UpdateFile() const {
    win32::WriteFileAtomically(path_, store_.Serialize());
}

} // namespace app
