// The text fields of a layout record, for the layout targets' round trips.
#pragma once

#include "fuzz_input.h"
#include "layout/layout_csv.h"

namespace fuzz {

// The record as it reads back from the writer's UTF-8: every unpaired surrogate as U+FFFD.
inline layout::LayoutRecord WithReplacedSurrogates(layout::LayoutRecord r) {
    for (std::u16string* field : {&r.title, &r.filename, &r.left, &r.top, &r.width, &r.height,
                                  &r.extras.arguments, &r.extras.folder, &r.extras.desktopId})
        *field = WithReplacedSurrogates(*field);
    if (r.extras.monitor)
        r.extras.monitor->device = WithReplacedSurrogates(r.extras.monitor->device);
    return r;
}

} // namespace fuzz
