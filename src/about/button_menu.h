// The rule of ShowButtonMenu: a click on a button whose menu has just closed, because that very
// click closed it, must not open the menu again at once.
#pragma once

#include <cstdint>

namespace about {

inline constexpr std::uint32_t kButtonMenuReopenMs = 100;

// The button and menu of the last showing and the tick count (milliseconds since the system
// started) when that showing ended. Buttons and menus are compared by their handles.
struct ButtonMenuMemory {
    std::uintptr_t button = 0;
    std::uintptr_t menu = 0;
    std::uint32_t closedTick = 0;
};

// Whether the menu is to be shown now. When it is not, the memory is forgotten, so the next
// click opens the menu again. The tick counter wraps after 49.7 days, so ticks are subtracted
// as unsigned 32-bit numbers.
bool ShouldShowButtonMenu(ButtonMenuMemory& memory, std::uintptr_t button, std::uintptr_t menu,
                          std::uint32_t nowTick);

// Notes a showing that has just ended.
void RememberButtonMenu(ButtonMenuMemory& memory, std::uintptr_t button, std::uintptr_t menu,
                        std::uint32_t closedTick);

} // namespace about
