/*
 * Builds the shell calls of the process, file and help commands as plain ShellCall values,
 * checking the given paths and process ids first and returning nothing when there is nothing to
 * call.
 */
#include "tools/shell_calls.h"

#include "core/text.h"

namespace tools {

namespace {

// Characters that Windows allows in no file name; a path holding one names no file.
bool IsPossiblePath(std::u16string_view path) {
    if (path.empty())
        return false;
    for (char16_t c : path) {
        // Colons, slashes and backslashes pass, since a full path holds them.
        if (c < 0x20 || c == u'"' || c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'|')
            return false;
    }
    return true;
}

std::u16string Quoted(std::u16string_view text) {
    std::u16string out = u"\"";
    out += text;
    out += u'"';
    return out;
}

} // namespace

std::optional<ShellCall> EndTaskCall(std::span<const std::uint32_t> processes) {
    std::u16string parameters = u"/F";
    std::size_t named = 0;
    for (std::uint32_t process : processes) {
        if (process == 0)
            continue;
        // Only ids actually named are counted, so at most kMaxEndedProcesses "/PID" pairs are
        // added; for example {0, 42, 7} gives "/F /PID 42 /PID 7".
        if (++named > kMaxEndedProcesses)
            break;
        parameters += u" /PID " + core::IntToText(static_cast<std::int64_t>(process));
    }
    if (named == 0)
        return std::nullopt;
    return ShellCall{
        u"open",          u"taskkill.exe",      std::move(parameters), u"", ShowCommand::Hidden,
        ShellOwner::None, ProgramFolder::System};
}

std::optional<ShellCall> OpenFileLocationCall(std::u16string_view executablePath) {
    if (!IsPossiblePath(executablePath))
        return std::nullopt;
    return ShellCall{u"OPEN",
                     u"explorer.exe",
                     u"/select, " + Quoted(executablePath),
                     u"",
                     ShowCommand::Normal,
                     ShellOwner::MainWindow,
                     ProgramFolder::Windows};
}

std::optional<ShellCall> RunCall(std::u16string_view executablePath) {
    if (executablePath.empty())
        return std::nullopt;
    // No verb runs the file's default action, and the file stays as given rather than being looked
    // up in a system folder.
    return ShellCall{
        u"", std::u16string(executablePath), u"", u"", ShowCommand::Normal, ShellOwner::MainWindow};
}

std::u16string_view WebSite() {
    // Concatenating with u"" turns the build's narrow string literal into a UTF-16 one.
    return u"" PANEWRIGHT_WEB_SITE;
}

std::u16string HelpAddress(std::u16string_view productName, std::u16string_view site) {
    std::u16string page;
    for (char16_t c : productName)
        page += c == u' ' ? u'-' : core::AsciiLower(c);
    return u"http://" + std::u16string(site) + u"/help/" + page + u"/";
}

ShellCall OnlineHelpCall(std::u16string_view productName, std::u16string_view site) {
    return ShellCall{u"open",
                     HelpAddress(productName, site),
                     u"",
                     u"",
                     ShowCommand::Hidden,
                     ShellOwner::Desktop};
}

} // namespace tools
