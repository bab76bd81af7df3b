// What the layout writer writes, the reader reads back equal: line breaks included, an unpaired
// surrogate as U+FFFD (it has no UTF-8 form of its own).
#include "fuzz_input.h"
#include "layout/layout_csv.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<layout::LayoutRecord> records(input.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (layout::LayoutRecord& r : records) {
        for (std::u16string* field :
             {&r.title, &r.filename, &r.left, &r.top, &r.width, &r.height}) {
            *field = fuzz::ConsumeText(input);
        }
    }
    const std::string file = layout::WriteLayout(records);
    const auto read = layout::ReadLayout(file, [](std::string_view) -> std::u16string {
        fuzz::Fail("the writer's own UTF-8 fell back to the code page");
    });
    std::vector<layout::LayoutRecord> expected = records;
    for (layout::LayoutRecord& r : expected)
        for (std::u16string* field : {&r.title, &r.filename, &r.left, &r.top, &r.width, &r.height})
            *field = fuzz::WithReplacedSurrogates(*field);
    fuzz::Check(read == expected, "records read back equal");
    return 0;
}
