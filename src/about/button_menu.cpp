/*
 * Decides whether a button's menu may open on a click. The caller notes each showing with
 * RememberButtonMenu when it ends, then asks ShouldShowButtonMenu on the next click.
 */
#include "about/button_menu.h"

namespace about {

bool ShouldShowButtonMenu(ButtonMenuMemory& memory, std::uintptr_t button, std::uintptr_t menu,
                          std::uint32_t nowTick) {
    // The subtraction is unsigned, so it survives a wrap. Closed at 4294967290 and now 4 gives 10,
    // which is under 100.
    const std::uint32_t elapsed = nowTick - memory.closedTick;
    if (memory.button == button && memory.menu == menu && elapsed < kButtonMenuReopenMs) {
        memory.button = 0;
        memory.menu = 0;
        return false;
    }
    return true;
}

void RememberButtonMenu(ButtonMenuMemory& memory, std::uintptr_t button, std::uintptr_t menu,
                        std::uint32_t closedTick) {
    memory = {button, menu, closedTick};
}

} // namespace about
