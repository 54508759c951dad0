/*
 * Builds the sign-in dialog, checks what was typed, sends it to the games service and hands the
 * caller one result. Both buttons and the password field's submit lead to Submit, whose answer
 * either ends the dialog through Finish or shows a refusal and leaves it open for another try. Two
 * flags steer this: busy_ while a request is under way, finished_ once the outcome is settled. A
 * lockout's countdown lives in lockedUntil_ and shownWait_, which Update works from; code that
 * puts up another message sets lockedUntil_ to 0 first, or the countdown would overwrite it.
 */
#include "cloud/SignInMenuController.h"

#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/TextInput.h"
#include "shell/TextUtility.h"
#include "ui/Button.h"
#include "ui/LocalizedText.h"
#include "ui/TextInputField.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

#include <cmath>

namespace tessmoor {

namespace {

constexpr Color kRefusalInk{1, 0.55f, 0.45f, 1};

// Strips spaces and tabs from the two ends only. Text made of nothing else gives an empty string,
// which CheckInput refuses as a name.
std::string Trimmed(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(start, end - start + 1));
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        // A plain char may be signed, and the bytes of non-ASCII UTF-8 letters would then be
        // negative and count as below 0x20. As unsigned values they are 0x80 or more and pass.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

} // namespace

// Codes without a branch of their own, such as "no_service", get the general failure term at the
// end.
std::string_view SignInMenuController::TermOf(const ServiceError& error) {
    if (error.code == "wrong_credentials")
        return "account.error.wrongCredentials";
    if (error.code == "locked")
        return "account.error.locked";
    if (error.code == "name_taken")
        return "account.error.nameTaken";
    if (error.code == "no_connection")
        return "error.nointernet";
    if (error.code == "busy")
        return "account.error.busy";
    return "error.authFailed";
}

// For example, 119 gives "119 s", 120 gives (120 + 59) / 60 = 2 and so "2 min", and 121 gives 180
// / 60 = 3 and so "3 min".
std::string SignInMenuController::WaitText(int seconds) {
    // Short waits count in seconds; the longer locks (up to a quarter of an hour) in whole
    // minutes, rounded up so that the player is never told to try too early.
    return seconds < 120 ? std::to_string(seconds) + " s" : std::to_string((seconds + 59) / 60) + " min";
}

void SignInMenuController::ShowLockout(int seconds) {
    // The end is kept as a point in engine time, so the countdown does not add up errors from
    // frame to frame.
    lockedUntil_ = Engine::Get().time().time + seconds;
    shownWait_ = seconds;
    // The text is passed as a function rather than a fixed string, so that a Refresh from Update
    // builds it anew from the current shownWait_.
    LocalizedText::Show(*messageText, [this] {
        return TextUtility::ReplaceFirst(Localization::Get("account.error.lockedFor"), "{time}", WaitText(shownWait_));
    });
}

void SignInMenuController::Update(float) {
    if (lockedUntil_ <= 0)
        return;
    const double left = lockedUntil_ - Engine::Get().time().time;
    if (left <= 0) {
        // Clearing the end time makes this a one-time change: later calls return at the top and
        // leave the message alone.
        lockedUntil_ = 0;
        LocalizedText::Show(*messageText, "account.lockOver");
        messageText->color = widgets::kTextSoft;
        return;
    }
    // Rounded up, so 28.3 seconds left read as 29, and the count shows 1 rather than 0 until the
    // lock ends. The text is rebuilt only when this whole number changes.
    const int wait = static_cast<int>(std::ceil(left));
    if (wait != shownWait_) {
        shownWait_ = wait;
        messageText->GetComponent<LocalizedText>()->Refresh();
    }
}

std::string_view SignInMenuController::CheckInput(std::string_view name, std::string_view password, bool creating) {
    const std::string trimmed = Trimmed(name);
    // The name is measured in code points but the password in bytes: an "é" typed as one code
    // point counts once in a name and twice in a password.
    if (trimmed.empty() || CodePointCount(trimmed) > kMaxNameLength || HasControlCharacter(trimmed))
        return "account.error.name";
    // The minimum binds new accounts only; whether a shorter password fits an existing account is
    // left to the service. Spaces around a password count, as it is not trimmed.
    if (password.empty() || password.size() > kMaxPasswordBytes || (creating && password.size() < kMinPasswordBytes))
        return "account.error.password";
    return {};
}

SignInMenuController& SignInMenuController::Open(ServiceCallback<AccountData> done) {
    Node& root = Engine::Get().scenes().SceneRoot();
    const int L = kLayer;
    Node& panel = widgets::Panel(root, kPanelName, {1240, 1100}, L);
    panel.localPosition = {0, UIUtility::kMenuParkedY, 0};
    SignInMenuController& menu = panel.AddComponent<SignInMenuController>();
    menu.canvas = &panel;
    menu.done_ = std::move(done);

    widgets::TermText(panel, "headline", {0, 440}, 80, "account.headline", L + 3, {900, 120});
    widgets::IconButton(
        panel, "closeButton", {500, 440}, "closeIcon", [&menu] { menu.Close(); }, L + 3, 120);
    widgets::TermText(panel, "nameCaption", {0, 300}, 46, "account.name", L + 3, {1000, 70}).color = widgets::kTextSoft;
    menu.nameInput = &TextInputField::Build(panel, {1000, 120}, L + 3);
    menu.nameInput->node().SetName("nameInput");
    menu.nameInput->node().localPosition = {0, 210};
    menu.nameInput->maxLength = kMaxNameLength;
    widgets::TermText(panel, "passwordCaption", {0, 90}, 46, "account.password", L + 3, {1000, 70}).color =
        widgets::kTextSoft;
    menu.passwordInput = &TextInputField::Build(panel, {1000, 120}, L + 3);
    menu.passwordInput->node().SetName("passwordInput");
    menu.passwordInput->node().localPosition = {0, 0};
    menu.passwordInput->masked = true;
    menu.passwordInput->maxLength = kMaxPasswordBytes;
    // One field listens at a time: pressing a field takes the focus from the other.
    menu.nameInput->node().GetComponent<Button>()->onClick = [&menu] { menu.FocusField(*menu.nameInput); };
    menu.passwordInput->node().GetComponent<Button>()->onClick = [&menu] { menu.FocusField(*menu.passwordInput); };
    // Submitting the name only moves on to the password. Submitting the password signs in; an
    // account is created by its button alone.
    menu.nameInput->onSubmit = [&menu] { menu.FocusField(*menu.passwordInput); };
    menu.passwordInput->onSubmit = [&menu] { menu.SignIn(); };

    menu.messageText = &widgets::TermText(panel, "messageText", {0, -150}, 40, "account.hint", L + 3, {1080, 150});
    menu.messageText->color = widgets::kTextSoft;
    widgets::ButtonLook look;
    look.size = {520, 140};
    look.fontSize = 50;
    widgets::LabelButton(
        panel, "signInButton", {-280, -360}, "account.signin", [&menu] { menu.SignIn(); }, L + 3, look);
    // The look is reused, so this sprite applies to the second button only.
    look.sprite = "menuButtonBlue";
    widgets::LabelButton(
        panel, "createAccountButton", {280, -360}, "account.create", [&menu] { menu.CreateAccount(); }, L + 3, look);
    menu.FocusField(*menu.nameInput);
    menu.Start(UIUtility::CoToggleDisplay(panel, true, true));
    return menu;
}

void SignInMenuController::FocusField(TextInputField& field) {
    TextInputField& other = &field == nameInput ? *passwordInput : *nameInput;
    other.Blur();
    field.Focus();
}

void SignInMenuController::SignIn() { Submit(false); }

void SignInMenuController::CreateAccount() { Submit(true); }

void SignInMenuController::Submit(bool creating) {
    // Presses while a request is out, or after the dialog has ended, do nothing, which keeps the
    // dialog to one request at a time.
    if (busy_ || finished_)
        return;
    const std::string_view fault = CheckInput(nameInput->text, passwordInput->text, creating);
    if (!fault.empty()) {
        lockedUntil_ = 0;
        LocalizedText::Show(*messageText, std::string(fault));
        messageText->color = kRefusalInk;
        return;
    }
    GamesService* service = GamesService::Current();
    if (!service) {
        Finish(ServiceError{0, "no_service", "no games service", 0});
        return;
    }
    busy_ = true;
    lockedUntil_ = 0;
    LocalizedText::Show(*messageText, "account.signingIn");
    messageText->color = widgets::kTextSoft;
    // CheckInput judged the trimmed name, so the trimmed name is also what gets sent.
    const std::string name = Trimmed(nameInput->text);
    Log::Write(std::string(creating ? "Creating the account " : "Signing in as ") + name);
    // The answer may arrive after the dialog is gone or closed. The handle then reads as empty or
    // finished_ is set, and the answer is dropped, because the caller has already had its result.
    auto answer = [self = Handle<SignInMenuController>(this)](ServiceResult<AccountData> result) {
        if (!self || self->finished_)
            return;
        self->busy_ = false;
        if (result) {
            self->Finish(std::move(result));
            return;
        }
        // The player may correct the entry and try again; the password is typed anew.
        Log::Write("Sign-in refused: " + result.error().FullMessage());
        const ServiceError& error = result.error();
        // A countdown needs a positive wait. Without one, "locked" falls back to its fixed term
        // and "too_many_requests" to the general one.
        if ((error.code == "locked" || error.code == "too_many_requests") && error.retryAfterSeconds > 0)
            self->ShowLockout(error.retryAfterSeconds);
        else
            LocalizedText::Show(*self->messageText, std::string(TermOf(error)));
        self->messageText->color = kRefusalInk;
        self->passwordInput->text.clear();
        self->FocusField(*self->passwordInput);
    };
    if (creating)
        service->CreateAccount(name, passwordInput->text, std::move(answer));
    else
        service->SignIn(name, passwordInput->text, std::move(answer));
}

void SignInMenuController::Finish(ServiceResult<AccountData> result) {
    if (finished_)
        return;
    // Set before the rest so that a nested call, for instance from the callback, returns at once.
    finished_ = true;
    nameInput->Blur();
    passwordInput->Blur();
    passwordInput->text.clear();
    MarkClosing();
    Start(UIUtility::CoToggleDisplay(node(), false, MenuPanel::TopPanel() == nullptr));
    // The callback is moved out before it runs, so it cannot run twice, and it runs last, when the
    // password is cleared and the dialog is already closing.
    if (ServiceCallback<AccountData> done = std::move(done_))
        done(std::move(result));
}

void SignInMenuController::Close() {
    // Must come before Finish: once finished_ is set, GiveUpSignIn returns without cancelling
    // anything.
    GiveUpSignIn();
    Finish(ServiceError{0, "cancelled", "the player closed the sign-in", 0});
}

void SignInMenuController::GiveUpSignIn() {
    // A closed dialog signs nobody in: a sign-in still on its way is given up, so that a late
    // success cannot sign the player in behind the screens that were told "cancelled".
    if (!busy_ || finished_)
        return;
    busy_ = false;
    if (GamesService* service = GamesService::Current())
        service->CancelSignIn();
}

} // namespace tessmoor

namespace tessmoor {

void SignInMenuController::OnDestroy() {
    // Gone with its scene before the player answered: the caller still hears of it.
    if (!finished_) {
        // Cancelling comes before finished_ is set, as in Close. Finish itself is not used, since
        // it would blur the fields and start the closing animation on nodes that are going away.
        GiveUpSignIn();
        finished_ = true;
        if (ServiceCallback<AccountData> done = std::move(done_))
            done(ServiceError{0, "cancelled", "the sign-in was closed with its scene", 0});
    }
    MenuPanel::OnDestroy();
}

} // namespace tessmoor
