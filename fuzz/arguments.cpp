// The command line on any arguments: a good parse of "apply", "load" or "save" holds what the
// command needs, and a command word is what decides whether a command runs at all.
#include "cli/arguments.h"
#include "fuzz_input.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::u16string> arguments;
    while (arguments.size() < 12 && input.remaining_bytes() > 0)
        arguments.push_back(fuzz::ConsumeText(input, 32));

    const cli::ParseResult result = cli::ParseArguments(arguments);
    const cli::Arguments& parsed = result.arguments;
    if (!cli::NamesCommand(arguments))
        fuzz::Check(parsed.command == cli::CommandKind::Window, "no command word, no command");
    if (!result.error.empty())
        return 0;
    switch (parsed.command) {
    case cli::CommandKind::Apply:
        fuzz::Check(parsed.title || parsed.exe, "apply names its windows");
        fuzz::Check(parsed.left || parsed.top || parsed.width || parsed.height,
                    "apply has a number");
        break;
    case cli::CommandKind::Load:
    case cli::CommandKind::Save:
        fuzz::Check(!parsed.file.empty(), "load and save name a file");
        break;
    default:
        break;
    }
    return 0;
}
