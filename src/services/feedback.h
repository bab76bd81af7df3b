// The feedback message: its text, the request's fields, the checks before sending and the
// reading of the answer.
#pragma once

#include "services/service_port.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

inline constexpr char16_t kLikeText[] = u"I like it!";
inline constexpr char16_t kDislikeText[] = u"I dislike it!";
inline constexpr int kFeedbackLimitLength = 10000;
inline constexpr int kEmailLimitLength = 100;

enum class FeedbackChoice { None, Like, Dislike };

// The English choice, with the shown caption in parentheses when a language changed it, so the
// maker always reads the English word.
std::u16string FeedbackChoiceText(std::u16string_view english, std::u16string_view caption);

// The choice text and a CR when a choice is made, then the trimmed message.
std::u16string BuildFeedbackMessage(FeedbackChoice choice, std::u16string_view likeCaption,
                                    std::u16string_view dislikeCaption,
                                    std::u16string_view memoText);

// cmd, appname, version, feedback, and email only when an address was given.
std::vector<std::u16string> BuildFeedbackFields(std::u16string_view appTitle,
                                                std::u16string_view versionText,
                                                std::u16string_view message,
                                                std::u16string_view email);

enum class FeedbackProblem { None, EmptyMessage, InvalidEmail };

// Why the form cannot be sent yet: a message of only blanks, or an address that fails isValid.
FeedbackProblem CheckFeedbackForm(std::u16string_view memoText, std::u16string_view emailText,
                                  const std::function<bool(std::u16string_view)>& isValidEmail);

// The answer's lines joined with CR LF and trimmed are exactly "OK".
bool IsFeedbackAccepted(std::u16string_view answer);

// Sends the fields (https first, see PostWithFallback); any failure is a false.
bool SendFeedback(ServiceClient& client, std::u16string_view host,
                  const std::vector<std::u16string>& fields, bool plainHttpRetry);

} // namespace services
