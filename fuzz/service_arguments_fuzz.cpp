// Any JSON as the arguments of the dialog and notification requests, through the real services:
// each request is answered exactly once; a refused one gets a short error naming what is wrong;
// an accepted one shows exactly the texts that were sent, within their limits.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.hpp"
#include "shell/services/dialog_request.hpp"
#include "shell/services/dialog_service.hpp"
#include "shell/services/notification_request.hpp"
#include "shell/services/notification_service.hpp"
#include "tests/support/recording_shell.hpp"

namespace {

using namespace vornika;
using fuzzing::require;
using nlohmann::json;

// Services and parsers are given this same title, so a request without one has a single expected
// result.
constexpr std::string_view kDefaultTitle = "Vornika";

// Stores each dialog with its callback instead of answering, so the dialog stays open until the
// check calls that callback itself.
class Presented final : public DialogPresenter {
public:
    std::vector<std::pair<DialogSpec, DialogDone>> dialogs;
    void present(DialogSpec details, std::optional<WindowHandle>, DialogDone done) override {
        dialogs.emplace_back(std::move(details), std::move(done));
    }
};

// Drops what it is given; the texts of a notification are checked on the parser's result instead.
class SilentNotifier final : public Notifier {
public:
    void show(const Notification&) override {}
};

// A text the page sent, read back as the service must have taken it; nothing when absent.
std::optional<std::string> sentText(const json& record, const char* field) {
    if (!record.is_object()) return std::nullopt;
    const auto found = record.find(field);
    // A field of another type counts as absent: for {"title": 5} an accepted request would have to
    // show the default title.
    if (found == record.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// The limit counts bytes, not characters, so "é" uses up two.
bool shownAsPlainText(const std::string& text, std::size_t limit) {
    if (text.size() > limit || !fuzzing::isValidUtf8(text)) return false;
    // The bytes are read as unsigned because, where char is signed, those from 0x80 up would be
    // negative and be taken for control characters.
    for (const unsigned char c : text) {
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
    }
    return true;
}

// An error names the field at fault (in backquotes) or the record itself, and stays short
// whatever the page sent.
void checkRefusal(const std::string& text, std::string_view prefix) {
    require(text.starts_with(prefix), "a refusal says which request it was");
    // At most 159 bytes may follow the prefix, so a long value sent by the page cannot be echoed
    // whole.
    require(text.size() < prefix.size() + 160, "a refusal is short");
    require(fuzzing::isValidUtf8(text), "a refusal is valid UTF-8");
    require(text.find('`') != std::string::npos || text.find("record") != std::string::npos,
            "a refusal names what is wrong");
}

// Replies are counted apart from the stored one, since a second reply would overwrite the first
// and go unnoticed.
struct Outcome {
    int replies = 0;
    std::optional<Result<json>> reply;
};

// The returned function refers to the outcome, which must therefore outlive the last reply; for a
// dialog that comes after handle has returned.
ReplyFn recordInto(Outcome& outcome) {
    return [&outcome](Result<json> reply) {
        ++outcome.replies;
        outcome.reply = std::move(reply);
    };
}

void checkDialog(const json& args, DesktopShell& shell) {
    auto presenter = std::make_unique<Presented>();
    // Taken before the pointer is moved into the service; the move changes the owner, not the
    // object's address.
    Presented& presented = *presenter;
    DialogService service(std::string(kDefaultTitle), std::move(presenter));
    Outcome outcome;
    // The returned true only means that the service took the request. A refusal also returns true
    // and arrives through the reply.
    require(service.handle(shell, ServiceRequest{"message", args, "main", WindowHandle{7}},
                           recordInto(outcome)),
            "the dialog service takes every message request");
    // The count right after handle tells the two outcomes apart: 1 is a refusal, 0 a dialog still
    // waiting for its answer.
    if (outcome.replies == 1) {
        require(presented.dialogs.empty(), "a refused dialog is not shown");
        require(!outcome.reply->ok(), "only a refusal is answered before the dialog closes");
        checkRefusal(outcome.reply->error().message, "invalid message dialog request: ");
        require(!parseDialogRequest(args, kDefaultTitle).ok(), "the parser refuses it too");
        return;
    }
    require(outcome.replies == 0 && presented.dialogs.size() == 1, "one dialog per request");
    const DialogSpec& shown = presented.dialogs[0].first;
    // A string never equals an empty optional, so a dialog accepted without a message text fails
    // here too.
    require(shown.message == sentText(args, "message"), "the dialog shows the message sent");
    require(shownAsPlainText(shown.message, kMaxDialogMessageBytes), "the message is plain text");
    const auto title = sentText(args, "title");
    require(shown.title == title.value_or(std::string(kDefaultTitle)), "the title sent, or ours");
    require(shownAsPlainText(shown.title, kMaxDialogTitleBytes), "the title is plain text");
    // Both sides are optional, so a label that was not sent must also be absent from the dialog.
    require(shown.okButtonLabel == sentText(args, "okButtonLabel"), "the button label sent");
    require(!shown.okButtonLabel || !shown.okButtonLabel->empty(), "a button label is never empty");
    // Closes the dialog with false, which must come back as JSON false and raise the count from 0
    // to exactly 1.
    presented.dialogs[0].second(false);
    require(outcome.replies == 1 && outcome.reply->ok() && outcome.reply->value() == json(false),
            "the dialog's answer is the reply, once");
}

void checkNotification(const json& args, DesktopShell& shell) {
    // One service lasts the whole run, as its notifier keeps nothing; the dialog service is built
    // anew for each input, so its list starts empty.
    static NotificationService service(std::string(kDefaultTitle),
                                       std::make_shared<SilentNotifier>());
    Outcome outcome;
    require(service.handle(shell, ServiceRequest{"notify", args, "main", WindowHandle{7}},
                           recordInto(outcome)),
            "the notification service takes every notify request");
    require(outcome.replies == 1, "a notify request is answered at once");
    // Parses the same arguments a second time, to compare the verdict with the service's and to
    // get at the texts.
    const auto parsed = parseNotifyRequest(args, kDefaultTitle);
    if (!outcome.reply->ok()) {
        checkRefusal(outcome.reply->error().message, "invalid notify request: ");
        require(!parsed.ok(), "the parser refuses it too");
        return;
    }
    require(outcome.reply->value().is_null(), "an accepted notification is answered null");
    require(parsed.ok(), "the parser accepts it too");
    // Read only after acceptance, because at throws when "options" is missing; an accepted request
    // without it would end the run here.
    const json options = args.at("options");
    require(parsed->summary == sentText(options, "title").value_or(std::string(kDefaultTitle)),
            "the summary is the title sent, or ours");
    require(shownAsPlainText(parsed->summary, kMaxNotificationTitleBytes),
            "the summary is plain text");
    // An absent body must stay absent; unlike the title, it has no default.
    require(parsed->body == sentText(options, "body"), "the body is the one sent");
    require(!parsed->body || shownAsPlainText(*parsed->body, kMaxNotificationBodyBytes),
            "the body is plain text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testing::RecordingShell shell;
    // With exceptions off, malformed JSON comes back as a discarded value instead of throwing. Any
    // other value goes on, including arrays, numbers and null.
    json args = json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) return 0;  // the request channel refuses it before any service
    // Both services get the same arguments, so a record that suits one also tries the other's
    // refusal.
    checkDialog(args, shell);
    checkNotification(args, shell);
    return 0;
}
