/*
 * Builds a preset's caption from its width and height, joined by " x ".
 */
#include "placement/presets.h"

#include "core/text.h"

namespace placement {

std::u16string PresetCaption(PresetSize size) {
    return core::IntToText(size.width) + u" x " + core::IntToText(size.height);
}

} // namespace placement
