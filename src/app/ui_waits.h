// The desktop's waits as the program runs them: with its message loop turning.
#pragma once

#include "inventory/desktop_win32.h"
#include "ui/message_loop.h"

namespace app {

inline inventory::Win32Desktop::Waits UiWaits() {
    return {[](int ms) { return ui::Delay(static_cast<DWORD>(ms)); },
            [] { return ui::ProcessMessages(); },
            [](int ms) { return ui::WaitForMessage(static_cast<DWORD>(ms)); }};
}

} // namespace app
