// The update check: what the checker thread does from reading its registry values to the
// decision whether the notice is shown, written against ports so that every branch is tested.
#pragma once

#include "services/service_port.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

inline constexpr char16_t kShowUpdateName[] = u"ShowUpdate";
inline constexpr char16_t kLastUpdateCheckName[] = u"LastUpdateCheck";
inline constexpr char16_t kLastUpdateCheckCountName[] = u"LastUpdateCheckCount";
inline constexpr char16_t kCurrentVersionName[] = u"CurrentVersion";
inline constexpr char16_t kCurrentUrlName[] = u"CurrentURL";

// Valid answers per calendar day; after this many no request is sent that day.
inline constexpr std::int32_t kDailyCheckLimitCount = 5;

// The checker's string values (in the "Settings" sub-key of the program's own key).
class UpdateSettings {
public:
    virtual ~UpdateSettings() = default;
    // Opens the key, creating it when missing; throws on failure.
    virtual void Open() = 0;
    // Empty when the value is missing or cannot be read.
    virtual std::optional<std::u16string> Read(std::u16string_view name) = 0;
    // Throws on failure.
    virtual void Write(std::u16string_view name, std::u16string_view value) = 0;
};

// What the checker needs from the system besides HTTP and its registry values.
class CheckerSystem {
public:
    virtual ~CheckerSystem() = default;
    // May throw: a value of the wrong type is an error.
    virtual std::u16string ReadMachineGuid() = 0;
    virtual std::u16string OsDescription() = 0;
    virtual std::u16string SystemLocaleName() = 0;
    // The current date in the user's short date format.
    virtual std::u16string Today() = 0;
    // Shows the service's important message and returns once the user has dismissed it.
    virtual void ShowImportant(std::u16string_view message) = 0;
};

struct CheckerIdentity {
    std::u16string appTitle;
    std::u16string versionText;
    std::u16string serviceHost;
    bool plainHttpRetry = false;
};

// The values the checker hands to the main thread.
struct CheckerResult {
    bool UpdateAvailable = false;
    std::u16string ServerVersion;
    std::u16string DownloadUrl;
    std::int32_t ShowUpdateValue = 0;
    bool CheckFailed = false;
    bool RequestSent = false;
};

struct CheckAnswer {
    std::u16string version;
    std::u16string url;
    std::optional<std::u16string> important; // present when the answer has a sixth line
};

// The answer's tagged lines; empty when it begins with "ERROR", has fewer than four lines, or
// line 4 is not <result>0</result> or <result>1</result>.
std::optional<CheckAnswer> ParseCheckAnswer(std::u16string_view answer);

// The update-check request's fields, in the order the service expects.
std::vector<std::u16string> BuildCheckFields(const CheckerIdentity& identity,
                                             std::u16string_view os, std::u16string_view locale,
                                             std::u16string_view guid);

// Five valid answers already arrived today.
bool DailyLimitReached(std::u16string_view lastDate, std::u16string_view today, std::int32_t count);

// Whether a valid answer raises the notice; countAfter is the day's count including it.
bool NoticeDue(std::u16string_view serverVersion, std::u16string_view versionText,
               std::int32_t showUpdateValue, std::u16string_view lastDate,
               std::u16string_view today, std::int32_t countAfter);

// The whole check, as the checker thread runs it.
CheckerResult RunUpdateCheck(const CheckerIdentity& identity, ServiceClient& client,
                             UpdateSettings& settings, CheckerSystem& system);

// A check that broke off: failed, with "ShowUpdate" as stored (1 when it cannot be read), so
// that the menu's check mark still says what the setting is.
CheckerResult FailedCheck(UpdateSettings& settings) noexcept;

// "Update Notifications": the new check state and the value written for it.
inline std::u16string_view ShowUpdateText(bool checked) {
    return checked ? u"1" : u"0";
}

// An http or https address with a host and no blank or control character: the only kind of
// address from the service that the program hands to the shell.
bool IsWebAddress(std::u16string_view text);

// What a click on the notice opens: the download address when it is a web address, else the
// maker's home page over https.
std::u16string NoticeLinkAddress(std::u16string_view downloadUrl, std::u16string_view webSite);

// One tick of the notice's close timer; true when the notice is to close now.
bool NoticeCountdownTick(std::int64_t& countdown);

} // namespace services
