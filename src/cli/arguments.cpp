/*
 * Turns a command line, already split into words, into an Arguments record or one error text. The
 * first word picks the command regardless of ASCII letter case; Parser then walks the rest once,
 * sending words that start with "--" to that command's options and others to the file slot of load
 * and save, and stops at the first error. finish checks what a command cannot do without, and
 * UsageText describes the same grammar for the user.
 */
#include "cli/arguments.h"

#include "core/text.h"

#include <algorithm>

namespace cli {

namespace {

// Only ASCII A to Z are lowered, so "APPLY" matches but letters outside ASCII keep their case.
std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char16_t c) {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    });
    return lower;
}

std::optional<CommandKind> CommandOf(std::u16string_view word) {
    const std::u16string lower = Lower(word);
    if (lower == u"list")
        return CommandKind::List;
    if (lower == u"apply")
        return CommandKind::Apply;
    if (lower == u"load")
        return CommandKind::Load;
    if (lower == u"save")
        return CommandKind::Save;
    if (lower == u"monitors")
        return CommandKind::Monitors;
    if (lower == u"restore")
        return CommandKind::Restore;
    if (lower == u"rescue")
        return CommandKind::Rescue;
    // Four spellings ask for help; --version has one.
    if (lower == u"--help" || lower == u"-h" || lower == u"/?" || lower == u"help")
        return CommandKind::Help;
    if (lower == u"--version")
        return CommandKind::Version;
    return std::nullopt;
}

// Walks the arguments after the command word.
class Parser {
public:
    Parser(const std::vector<std::u16string>& arguments, Arguments& out)
        : arguments_(arguments), out_(out) {}

    std::u16string run() {
        // Starts past the command word; value() can move index_ forward, and the increment then
        // steps past the value it took.
        for (index_ = 1; index_ < arguments_.size(); ++index_) {
            const std::u16string& argument = arguments_[index_];
            // Anything not starting with "--" is positional, so a lone "-5" is an unexpected
            // argument for apply.
            std::u16string error =
                argument.starts_with(u"--") ? option(argument) : positional(argument);
            if (!error.empty())
                return error;
        }
        return finish();
    }

private:
    std::u16string positional(const std::u16string& argument) {
        const bool takesFile =
            out_.command == CommandKind::Load || out_.command == CommandKind::Save;
        // Only load and save take a file, and only one: "load a b" fails on "b".
        if (!takesFile || fileSeen_)
            return u"unexpected argument " + Quoted(argument);
        out_.file = argument;
        fileSeen_ = true;
        return {};
    }

    std::u16string option(const std::u16string& argument) {
        std::u16string name = Lower(argument);
        std::optional<std::u16string> inlineValue;
        // The name before '=' is lowered but the value keeps its case: "--Title=Foo" sets the
        // title "Foo".
        if (const auto equals = argument.find(u'='); equals != argument.npos) {
            name = Lower(argument.substr(0, equals));
            inlineValue = argument.substr(equals + 1);
        }
        const CommandKind command = out_.command;
        // Flags take no value: "--forcibly=yes" is refused rather than read.
        const auto flag = [&](std::optional<bool>& target, bool value) -> std::u16string {
            if (inlineValue)
                return name + u" takes no value";
            // "--forcibly --not-forcibly" is as wrong as "--forcibly" twice.
            if (target)
                return name + u" conflicts with an earlier option";
            target = value;
            return {};
        };
        const auto text = [&](std::optional<std::u16string>& target) -> std::u16string {
            if (target)
                return name + u" given twice";
            const auto value = this->value(inlineValue);
            if (!value)
                return name + u" needs a value";
            target = *value;
            return {};
        };
        // The value must parse with core::ParseInt32; "--left abc" gives needs a whole number, not
        // "abc".
        const auto number = [&](std::optional<std::int32_t>& target) -> std::u16string {
            if (target)
                return name + u" given twice";
            const auto value = this->value(inlineValue);
            if (!value)
                return name + u" needs a value";
            const auto parsed = core::ParseInt32(*value);
            if (!parsed)
                return name + u" needs a whole number, not " + Quoted(*value);
            target = *parsed;
            return {};
        };

        // An option is known only for the commands it belongs to; otherwise it falls through to
        // the unknown-option error below, so "--csv" with apply is unknown.
        if (command == CommandKind::List && name == u"--csv") {
            if (inlineValue)
                return name + u" takes no value";
            if (out_.csv)
                return name + u" given twice";
            out_.csv = true;
            return {};
        }
        if (command == CommandKind::Apply) {
            if (name == u"--title")
                return text(out_.title);
            if (name == u"--exe")
                return text(out_.exe);
            if (name == u"--left")
                return number(out_.left);
            if (name == u"--top")
                return number(out_.top);
            if (name == u"--width")
                return number(out_.width);
            if (name == u"--height")
                return number(out_.height);
            if (name == u"--client") {
                if (inlineValue)
                    return name + u" takes no value";
                if (out_.client)
                    return name + u" given twice";
                out_.client = true;
                return {};
            }
        }
        // The forcibly pair belongs to both apply and load.
        if (command == CommandKind::Apply || command == CommandKind::Load) {
            if (name == u"--forcibly")
                return flag(out_.forcibly, true);
            if (name == u"--not-forcibly")
                return flag(out_.forcibly, false);
        }
        if (command == CommandKind::Load) {
            if (name == u"--run-missing")
                return flag(out_.runMissing, true);
            if (name == u"--no-run-missing")
                return flag(out_.runMissing, false);
            if (name == u"--find-by-program")
                return flag(out_.findByProgram, true);
            if (name == u"--no-find-by-program")
                return flag(out_.findByProgram, false);
        }
        // The error quotes the argument as typed, value included.
        return u"unknown option " + Quoted(argument);
    }

    // The value after '=' or the next argument, whatever it looks like: "-5" is a number and
    // "--x--" may be a title.
    std::optional<std::u16string> value(const std::optional<std::u16string>& inlineValue) {
        if (inlineValue)
            return inlineValue;
        // A value-taking option as the last word has no value; one followed by another option
        // takes it as its value, so "--title --exe" sets the title "--exe".
        if (index_ + 1 >= arguments_.size())
            return std::nullopt;
        return arguments_[++index_];
    }

    std::u16string finish() {
        switch (out_.command) {
        case CommandKind::Apply:
            // Apply needs a window to find and something to change about it.
            if (!out_.title && !out_.exe)
                return u"apply needs --title or --exe";
            if (!out_.left && !out_.top && !out_.width && !out_.height)
                return u"apply needs at least one of --left, --top, --width and --height";
            break;
        case CommandKind::Load:
        case CommandKind::Save:
            // An empty file name counts as none: load "" fails here.
            if (!fileSeen_ || out_.file.empty())
                return (out_.command == CommandKind::Load ? u"load" : u"save") +
                       std::u16string(u" needs a file name");
            break;
        default:
            break;
        }
        return {};
    }

    const std::vector<std::u16string>& arguments_;
    Arguments& out_;
    std::size_t index_ = 1;
    bool fileSeen_ = false;
};

} // namespace

// The text goes between double quotes as it is; quotes inside it are not escaped.
std::u16string Quoted(std::u16string_view text) {
    std::u16string quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    quoted += text;
    quoted += u'"';
    return quoted;
}

bool NamesCommand(const std::vector<std::u16string>& arguments) {
    // True only when the first word is a command word, help and version included; "/auto" is not
    // one.
    return !arguments.empty() && CommandOf(arguments.front()).has_value();
}

ParseResult ParseArguments(const std::vector<std::u16string>& arguments) {
    ParseResult result;
    // No words at all parse to the default arguments without an error.
    if (arguments.empty())
        return result;
    const auto command = CommandOf(arguments.front());
    if (!command) {
        // /auto, in any ASCII case, is no command yet no error: it parses like an empty line,
        // whatever follows it.
        if (Lower(arguments.front()) == u"/auto")
            return result;
        result.error = u"unknown command " + Quoted(arguments.front());
        return result;
    }
    result.arguments.command = *command;
    // Help and version take nothing more; the first extra word is named in the error.
    if (*command == CommandKind::Help || *command == CommandKind::Version) {
        if (arguments.size() > 1)
            result.error = u"unexpected argument " + Quoted(arguments[1]);
        return result;
    }
    // The parser writes into result.arguments directly, so an error can leave some fields already
    // set.
    result.error = Parser(arguments, result.arguments).run();
    return result;
}

std::u16string UsageText() {
    return uR"(Usage:
  panewright                      open the window
  panewright list [--csv]         list the windows: title, executable, left, top, width,
                                  height (tab-separated); --csv writes a layout file
  panewright apply (--title TEXT | --exe PATH | both) [--left N] [--top N] [--width N]
                   [--height N] [--client] [--forcibly | --not-forcibly]
                                  place every listed window with exactly this title (or of
                                  this executable); a number left out keeps the window's own;
                                  --client: width and height are the client area's
  panewright load FILE [--run-missing | --no-run-missing] [--forcibly | --not-forcibly]
                       [--find-by-program | --no-find-by-program]
                                  place the windows of a layout file, one report line each
  panewright save FILE            write the listed windows to a layout file
  panewright monitors             the monitor configuration now and the saved ones, one line
                                  each: key, windows kept, name ("now" marks the present one)
  panewright restore              put the windows back as kept for the configuration now
  panewright rescue               bring windows that are off every screen back onto one
  panewright --help | --version

Options left out take their value from settings.ini, which is never written.
Exit codes: 0 done, 1 nothing matched, 2 bad arguments or file, 3 placed but not as asked.
)";
}

} // namespace cli
