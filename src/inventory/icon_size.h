// Which of a program's icon pictures the window list draws its rows' icons from.
#pragma once

namespace inventory {

// The picture size to take from a program's icon for a list of `wanted`-pixel icons: the
// smallest of the sizes every program ships (16, 32, 48, 256) that is not smaller. A size
// between them (24 at 150 % scaling) is drawn down from the larger picture; asking the system
// for it directly has it stretch whichever picture it finds nearest, often the small or the
// low-colour one, and the icon comes out garbled.
constexpr int IconSourceSize(int wanted) {
    for (int size : {16, 32, 48, 256})
        if (wanted <= size)
            return size;
    return wanted;
}

} // namespace inventory
