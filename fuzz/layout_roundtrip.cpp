// What the layout writer writes, the reader reads back equal.
#include "fuzz_input.h"
#include "layout/layout_csv.h"

#include <cstdint>

namespace {

// Values the file format cannot carry, each for a reason of its own:
// - a line break is written unquoted and cuts the record in two;
// - a double quote at either end is taken off by the reader's last step;
// - an unpaired surrogate has no UTF-8 form.
bool Carried(std::u16string_view value) {
    if (fuzz::HasLineBreak(value) || fuzz::HasUnpairedSurrogate(value))
        return false;
    return value.empty() || (value.front() != u'"' && value.back() != u'"');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<layout::LayoutRecord> records(input.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (layout::LayoutRecord& r : records) {
        for (std::u16string* field :
             {&r.title, &r.filename, &r.left, &r.top, &r.width, &r.height}) {
            *field = fuzz::ConsumeText(input);
            if (!Carried(*field))
                return -1; // not worth keeping in the corpus
        }
    }
    const std::string file = layout::WriteLayout(records);
    const auto read = layout::ReadLayout(file, [](std::string_view) -> std::u16string {
        fuzz::Fail("the writer's own UTF-8 fell back to the code page");
    });
    fuzz::Check(read == records, "records read back equal");
    return 0;
}
