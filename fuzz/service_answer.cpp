// What the maker's service sends: the update answer's tagged lines, gzip bodies and the
// declared charset. Nothing it sends may fault, grow past the answer limit, or make the notice
// open anything but a web address.
#include "core/text.h"
#include "fuzz_input.h"
#include "services/http_body.h"
#include "services/service_text.h"
#include "services/update_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::u16string answer = fuzz::ConsumeText(input, 512);
    for (const std::u16string_view line : core::Lines(answer))
        services::ReadTag(line, u"version");
    if (const auto parsed = services::ParseCheckAnswer(answer)) {
        const std::u16string address =
            services::NoticeLinkAddress(parsed->url, u"www.panewright.example");
        fuzz::Check(services::IsWebAddress(address), "the notice opens only web addresses");
    }
    services::AnswerCodePage(fuzz::ConsumeText(input, 64));
    services::UnscrambleText(fuzz::ConsumeText(input, 64));

    const std::string body = input.ConsumeRemainingBytesAsString();
    const services::GunzipResult unzipped = services::Gunzip(body, 4096);
    fuzz::Check(unzipped.bytes.size() <= 4096, "a gzip body stays within the limit");
    return 0;
}
