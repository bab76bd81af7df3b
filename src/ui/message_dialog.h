#pragma once

#include "core/dialog_buttons.h"

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

enum class DialogKind { Warning, Error, Information, Confirmation, Custom };

// A modal message dialog with the caller's button captions. Returns the result of the button
// pressed; closing the dialog without a button gives kResultCancel, never kResultYes.
int CustomMessageDialog(HWND owner, const std::wstring& message, DialogKind kind, unsigned buttons,
                        const std::vector<std::u16string>& captions, const std::wstring& caption);

} // namespace ui
