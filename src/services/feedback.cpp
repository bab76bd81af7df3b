/*
 * Builds and sends the feedback request. The like or dislike text and the trimmed memo form one
 * message. That message goes into name=value fields together with the optional e-mail. The
 * server's reply counts as accepted only when it reads "OK". CheckFeedbackForm is the gate the
 * form passes before anything is built.
 */
#include "services/feedback.h"

#include "core/text.h"
#include "services/service_text.h"

#include <exception>

namespace services {

std::u16string FeedbackChoiceText(std::u16string_view english, std::u16string_view caption) {
    std::u16string text(english);
    if (caption != english)
        text += u" (" + std::u16string(caption) + u")";
    return text;
}

std::u16string BuildFeedbackMessage(FeedbackChoice choice, std::u16string_view likeCaption,
                                    std::u16string_view dislikeCaption,
                                    std::u16string_view memoText) {
    std::u16string message;
    // With no choice made, the message is only the trimmed memo, with no leading CR.
    if (choice == FeedbackChoice::Like)
        message = FeedbackChoiceText(kLikeText, likeCaption) + u"\r";
    else if (choice == FeedbackChoice::Dislike)
        message = FeedbackChoiceText(kDislikeText, dislikeCaption) + u"\r";
    return message + core::Trim(memoText);
}

std::vector<std::u16string> BuildFeedbackFields(std::u16string_view appTitle,
                                                std::u16string_view versionText,
                                                std::u16string_view message,
                                                std::u16string_view email) {
    std::vector<std::u16string> fields{u"cmd=feedback", u"appname=" + std::u16string(appTitle),
                                       u"version=" + std::u16string(versionText),
                                       u"feedback=" + std::u16string(message)};
    // An address of only blanks trims to empty, so the email field is left out altogether.
    const std::u16string trimmed = core::Trim(email);
    if (!trimmed.empty())
        fields.push_back(u"email=" + trimmed);
    return fields;
}

FeedbackProblem CheckFeedbackForm(std::u16string_view memoText, std::u16string_view emailText,
                                  const std::function<bool(std::u16string_view)>& isValidEmail) {
    if (core::Trim(memoText).empty())
        return FeedbackProblem::EmptyMessage;
    const std::u16string email = core::Trim(emailText);
    // The validator sees the trimmed address, so surrounding blanks never make it invalid.
    if (!email.empty() && !isValidEmail(email))
        return FeedbackProblem::InvalidEmail;
    return FeedbackProblem::None;
}

bool IsFeedbackAccepted(std::u16string_view answer) {
    std::u16string joined;
    // The lines are rejoined with CR LF before trimming, so anything still standing on a further
    // line keeps the answer from equalling "OK".
    for (const std::u16string& line : core::SplitLines(answer)) {
        if (!joined.empty())
            joined += u"\r\n";
        joined += line;
    }
    return core::Trim(joined) == u"OK";
}

bool SendFeedback(ServiceClient& client, std::u16string_view host,
                  const std::vector<std::u16string>& fields, bool plainHttpRetry) {
    // Any std::exception from the client or from PostWithFallback ends as false, the same as a
    // rejected answer.
    try {
        return IsFeedbackAccepted(PostWithFallback(client, host, kFeedbackPath, fields,
                                                   kFeedbackTimeoutMs, plainHttpRetry)
                                      .answer);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace services
