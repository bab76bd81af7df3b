/*
 * Runs the update check against its ports. RunUpdateCheck reads the machine identifier, opens the
 * settings key and reads the stored values. It stops early when notices are off or the day's limit
 * is reached. Otherwise it posts the request https-first and parses the answer. It writes back
 * date, count, version and scrambled address, shows any important message, and lets NoticeDue
 * decide on the notice. FailedCheck builds the result of a run that broke off; the other helpers
 * check addresses and tick the notice's countdown.
 */
#include "services/update_check.h"

#include "core/text.h"
#include "services/service_text.h"

#include <exception>

namespace services {
namespace {

std::int32_t ReadInteger(UpdateSettings& settings, std::u16string_view name,
                         std::int32_t fallback) {
    const auto text = settings.Read(name);
    if (!text)
        return fallback;
    // A missing value, or text that is no 32-bit integer, gives the fallback.
    return core::ParseInt32(*text).value_or(fallback);
}

// Every registry write of a valid answer stands alone: one failing does not stop the others.
void WriteIgnoringErrors(UpdateSettings& settings, std::u16string_view name,
                         std::u16string_view value) {
    try {
        settings.Write(name, value);
    } catch (const std::exception&) {
    }
}

// An optional sign and decimal digits only, within the signed 32-bit range.
bool IsInt32Text(std::u16string_view text) {
    // A leading space or tab is refused here, whatever ParseInt32 itself accepts.
    if (text.empty() || text.front() == u' ' || text.front() == u'\t')
        return false;
    return core::ParseInt32(text).has_value();
}

} // namespace

std::optional<CheckAnswer> ParseCheckAnswer(std::u16string_view answer) {
    // An answer starting with ERROR is refused before any line is read.
    if (answer.starts_with(u"ERROR"))
        return std::nullopt;
    const std::vector<std::u16string> lines = core::SplitLines(answer);
    if (lines.size() < 4)
        return std::nullopt;
    const std::u16string result = ReadTag(lines[3], u"result");
    if (result != u"0" && result != u"1")
        return std::nullopt;
    CheckAnswer parsed;
    parsed.version = ReadTag(lines[0], u"version");
    parsed.url = ReadTag(lines[1], u"url");
    // With five lines there is still no message; important stays empty unless a sixth line exists.
    if (lines.size() >= 6)
        parsed.important = ReadTag(lines[5], u"important");
    return parsed;
}

std::vector<std::u16string> BuildCheckFields(const CheckerIdentity& identity,
                                             std::u16string_view os, std::u16string_view locale,
                                             std::u16string_view guid) {
    return {u"cmd=check",
            u"appname=" + identity.appTitle,
            u"version=" + identity.versionText,
            u"os=" + std::u16string(os),
            u"local=" + std::u16string(locale),
            u"guid=" + std::u16string(guid)};
}

bool DailyLimitReached(std::u16string_view lastDate, std::u16string_view today,
                       std::int32_t count) {
    // The count matters only on the same date, so a new date always allows a request. Same date
    // with count 5 stops; count 4 does not.
    return lastDate == today && count >= kDailyCheckLimitCount;
}

bool NoticeDue(std::u16string_view serverVersion, std::u16string_view versionText,
               std::int32_t showUpdateValue, std::u16string_view lastDate,
               std::u16string_view today, std::int32_t countAfter) {
    // Dots are stripped, so "1.2.3" becomes "123" and must parse as a 32-bit integer; "1.2b"
    // fails.
    std::u16string digits;
    for (char16_t c : serverVersion)
        if (c != u'.')
            digits.push_back(c);
    // On the same day, the fifth valid answer brings countAfter to 5, so it raises no notice. On a
    // new day countAfter is 1, and the notice is due when the other conditions hold.
    return serverVersion != versionText && IsInt32Text(digits) && showUpdateValue == 1 &&
           (lastDate != today || countAfter < kDailyCheckLimitCount);
}

CheckerResult FailedCheck(UpdateSettings& settings) noexcept {
    CheckerResult result;
    result.CheckFailed = true;
    // 1 stands until the stored value is read, so a failing Open leaves notices on.
    result.ShowUpdateValue = 1;
    try {
        settings.Open();
        // Any exception is swallowed to keep the noexcept promise.
        result.ShowUpdateValue = ReadInteger(settings, kShowUpdateName, 1);
    } catch (...) {
    }
    return result;
}

CheckerResult RunUpdateCheck(const CheckerIdentity& identity, ServiceClient& client,
                             UpdateSettings& settings, CheckerSystem& system) {
    CheckerResult result;
    // A machine identifier or registry key that could not be had fails the run whichever
    // attempt answers: the key is where the day's count lives.
    bool setupFailed = false;
    std::u16string guid;
    try {
        guid = system.ReadMachineGuid();
    } catch (const std::exception&) {
        // An unreadable identifier is sent empty; the run still fails after the request.
        guid.clear();
        setupFailed = true;
    }
    try {
        settings.Open();
    } catch (const std::exception&) {
        setupFailed = true;
    }

    // Reads continue after a failed Open; by the Read contract they then give nothing and the
    // defaults stand.
    const std::u16string lastDate = settings.Read(kLastUpdateCheckName).value_or(u"");
    std::int32_t count = ReadInteger(settings, kLastUpdateCheckCountName, 0);
    const std::u16string stored = settings.Read(kCurrentUrlName).value_or(u"");
    // The last stored address is handed back even when no request is sent.
    if (!stored.empty())
        result.DownloadUrl = UnscrambleText(stored);
    result.ShowUpdateValue = ReadInteger(settings, kShowUpdateName, 1);
    result.CheckFailed = setupFailed;
    // With notices off, no request goes out, and CheckFailed reflects setup alone.
    if (result.ShowUpdateValue == 0)
        return result;

    const std::u16string today = system.Today();
    if (DailyLimitReached(lastDate, today, count))
        return result;

    const auto fields =
        BuildCheckFields(identity, system.OsDescription(), system.SystemLocaleName(), guid);
    std::u16string answer;
    // Set before posting, so the caller knows a request went out even when it fails.
    result.RequestSent = true;
    try {
        answer = PostWithFallback(client, identity.serviceHost, kCheckPath, fields, kCheckTimeoutMs,
                                  identity.plainHttpRetry)
                     .answer;
    } catch (const std::exception&) {
        result.CheckFailed = true;
        return result;
    }
    const auto parsed = ParseCheckAnswer(answer);
    // Even a valid answer is dropped when setup failed, so nothing is written or counted without
    // the key and identifier.
    if (!parsed || setupFailed) {
        result.CheckFailed = true;
        return result;
    }

    // Same date with count 2 gives 3; a new day restarts at 1.
    count = lastDate == today ? count + 1 : 1;
    WriteIgnoringErrors(settings, kLastUpdateCheckName, today);
    WriteIgnoringErrors(settings, kLastUpdateCheckCountName, core::IntToText(count));
    result.ServerVersion = parsed->version;
    WriteIgnoringErrors(settings, kCurrentVersionName, result.ServerVersion);
    result.DownloadUrl = parsed->url;
    // Stored scrambled; the next run reads it back through UnscrambleText.
    WriteIgnoringErrors(settings, kCurrentUrlName, ScrambleText(result.DownloadUrl));

    // A blank or whitespace-only message is not shown. ShowImportant returns only when dismissed,
    // so the result waits for the user.
    if (parsed->important && !core::Trim(*parsed->important).empty())
        system.ShowImportant(*parsed->important);

    result.UpdateAvailable = NoticeDue(result.ServerVersion, identity.versionText,
                                       result.ShowUpdateValue, lastDate, today, count);
    return result;
}

bool IsWebAddress(std::u16string_view text) {
    std::u16string lowered;
    for (char16_t c : text) {
        // Any control character, space, DEL or double quote rejects the whole text.
        if (c <= u' ' || c == 0x7F || c == u'"')
            return false;
        // Only ASCII letters are lowered, for the scheme test; NoticeLinkAddress returns the text
        // unlowered.
        lowered.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
    }
    std::u16string_view rest(lowered);
    if (rest.starts_with(u"https://"))
        rest.remove_prefix(8);
    else if (rest.starts_with(u"http://"))
        rest.remove_prefix(7);
    else
        return false;
    return !rest.empty() && rest.front() != u'/';
}

std::u16string NoticeLinkAddress(std::u16string_view downloadUrl, std::u16string_view webSite) {
    if (IsWebAddress(downloadUrl))
        return std::u16string(downloadUrl);
    return u"https://" + std::u16string(webSite);
}

bool NoticeCountdownTick(std::int64_t& countdown) {
    // Starting from 11, the eleventh tick reaches 0 and closes. A count already at zero or below
    // reports true on its next tick.
    --countdown;
    return countdown <= 0;
}

} // namespace services
