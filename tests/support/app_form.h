// The real main window, created inside a test.
#pragma once

#include "app/main_window.h"

#include <memory>
#include <string>

namespace testing_support {

// A main window whose identity comes from panewright.exe beside the test; closing it does not
// end the test's message loop.
std::unique_ptr<app::TAppForm> CreateTestForm();

// The first row whose title is exactly `title`, or -1.
int FindRow(app::TAppForm& form, const std::wstring& title);

// Selects exactly these rows.
void SelectRows(app::TAppForm& form, std::initializer_list<int> rows);

} // namespace testing_support
