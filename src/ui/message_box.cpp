#include "ui/message_box.h"

namespace ui {

int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

} // namespace ui
