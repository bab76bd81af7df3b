// The Win32 tests run on one apartment thread with the common controls ready, as the program.
#include "support/harness.h"
#include "app/main_window.h"
#include "services/registry_win32.h"
#include "ui/message_loop.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ui::InitializeUiThread(app::kApplicationTitle);
    // The programs these tests start ask the maker's service nothing: update notices are off in
    // the test prefix's own key. Windows created in-process have a scripted service instead.
    HKEY key = nullptr;
    const std::wstring settings =
        std::wstring(services::kUpdateKeyPath) + L"\\" + services::kUpdateSettingsSubkey;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, settings.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                          nullptr, &key, nullptr) == ERROR_SUCCESS) {
        ::RegSetValueExW(key, L"ShowUpdate", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"),
                         2 * sizeof(wchar_t));
        ::RegCloseKey(key);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
