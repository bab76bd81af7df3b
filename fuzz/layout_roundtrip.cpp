// What the layout writer writes, the reader reads back equal: line breaks included, an unpaired
// surrogate as U+FFFD (it has no UTF-8 form of its own), and every column after the sixth that
// the writer was given whole; arguments or a folder holding a NUL are never read as such.
#include "fuzz_input.h"
#include "layout/layout_csv.h"
#include "layout_fields.h"

#include <cstdint>

namespace {

// Builds a braced id of 32 hex digits with a hyphen before digits 8, 12, 16 and 20, giving groups
// of 8-4-4-4-12 and 38 characters in all; any mix of upper and lower case can come out.
std::u16string ConsumeDesktopId(FuzzedDataProvider& input) {
    static constexpr char16_t kHex[] = u"0123456789abcdefABCDEF";
    std::u16string id = u"{";
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            id += u'-';
        // Indices 0 to 21 cover the 22 hex characters; index 22 would be the array's terminating
        // null.
        id += kHex[input.ConsumeIntegralInRange<int>(0, 21)];
    }
    return id + u"}";
}

// Each optional part is drawn only when a consumed bool asks for it, so absent extras stay at
// their defaults.
layout::LayoutExtras ConsumeExtras(FuzzedDataProvider& input) {
    layout::LayoutExtras x;
    if (input.ConsumeBool())
        x.state = static_cast<inventory::ShowState>(input.ConsumeIntegralInRange<int>(0, 2));
    if (input.ConsumeBool())
        x.stackRank = input.ConsumeIntegralInRange<std::int32_t>(0, INT32_MAX);
    x.arguments = fuzz::ConsumeText(input);
    x.folder = fuzz::ConsumeText(input);
    if (input.ConsumeBool()) {
        layout::SavedMonitor m;
        m.device = fuzz::ConsumeText(input);
        m.position = input.ConsumeIntegralInRange<std::int32_t>(0, INT32_MAX);
        // Left and top stop one below INT32_MAX so that left + 1 and top + 1 cannot overflow and
        // right > left, bottom > top always hold; for example, left = INT32_MAX - 1 leaves right
        // only INT32_MAX.
        m.rect.left = input.ConsumeIntegralInRange<std::int32_t>(INT32_MIN, INT32_MAX - 1);
        m.rect.top = input.ConsumeIntegralInRange<std::int32_t>(INT32_MIN, INT32_MAX - 1);
        m.rect.right = input.ConsumeIntegralInRange<std::int32_t>(m.rect.left + 1, INT32_MAX);
        m.rect.bottom = input.ConsumeIntegralInRange<std::int32_t>(m.rect.top + 1, INT32_MAX);
        x.monitor = m;
        // The placement stays within ±kFar, and width and height are at least 1.
        constexpr std::int32_t kFar = 1000 * layout::kWholeArea - 1;
        x.place.left = input.ConsumeIntegralInRange<std::int32_t>(-kFar, kFar);
        x.place.top = input.ConsumeIntegralInRange<std::int32_t>(-kFar, kFar);
        x.place.width = input.ConsumeIntegralInRange<std::int32_t>(1, kFar);
        x.place.height = input.ConsumeIntegralInRange<std::int32_t>(1, kFar);
    }
    if (input.ConsumeBool())
        x.desktopId = ConsumeDesktopId(input);
    return x;
}

// What the reader keeps of the extras it is given.
layout::LayoutExtras Kept(layout::LayoutExtras x) {
    // A NUL in either string clears both arguments and folder together, matching what the reader
    // keeps.
    if (x.arguments.find(u'\0') != x.arguments.npos || x.folder.find(u'\0') != x.folder.npos)
        x.arguments.clear(), x.folder.clear();
    // A monitor whose device is empty or holds a NUL is dropped, and its placement goes with it.
    if (x.monitor &&
        (x.monitor->device.empty() || x.monitor->device.find(u'\0') != x.monitor->device.npos))
        x.monitor.reset(), x.place = {};
    return x;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // From zero to six records, so both an empty file and several records are tried.
    std::vector<layout::LayoutRecord> records(input.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (layout::LayoutRecord& r : records) {
        for (std::u16string* field :
             {&r.title, &r.filename, &r.left, &r.top, &r.width, &r.height}) {
            *field = fuzz::ConsumeText(input);
        }
        if (input.ConsumeBool())
            r.extras = ConsumeExtras(input);
    }
    const std::string file = layout::WriteLayout(records);
    // The writer's output must be UTF-8 the reader accepts, so reaching the code-page fallback
    // fails the run.
    const auto read = layout::ReadLayout(file, [](std::string_view) -> std::u16string {
        fuzz::Fail("the writer's own UTF-8 fell back to the code page");
    });
    std::vector<layout::LayoutRecord> expected = records;
    // The expected records come from the input: first what the reader keeps of the extras, then
    // unpaired surrogates replaced.
    for (layout::LayoutRecord& r : expected) {
        r.extras = Kept(r.extras);
        r = fuzz::WithReplacedSurrogates(r);
    }
    fuzz::Check(read == expected, "records read back equal");
    return 0;
}
