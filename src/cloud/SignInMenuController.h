#pragma once
// The sign-in dialog of the games service: a name and a password (shown as dots), "Sign in"
// for an existing account and "Create account" for a new one. The service's refusals are
// shown in the dialog in the player's language (wrong name or password, a lockout with the
// time it still lasts, a name that is taken, a name or password the service does not take,
// no connection), and the player can try again; the dialog answers its caller once, with the account or with the
// player closing it. Closing it while a sign-in is on its way gives that sign-in up: the
// player stays signed out whatever the service answers later.
#include "cloud/GamesService.h"
#include "protocol/AccountLimits.h"
#include "shell/MenuPanel.h"

#include <string>
#include <string_view>

namespace tessmoor {

class Node;
class TextInputField;

class SignInMenuController : public MenuPanel {
public:
    static constexpr const char* kPanelName = "SignInMenu";
    // Above the settings and the result screen, below alerts.
    static constexpr int kLayer = 800;
    static constexpr std::size_t kMaxNameLength = protocol::maxAccountNameLength;
    static constexpr std::size_t kMinPasswordBytes = protocol::minPasswordBytes;
    static constexpr std::size_t kMaxPasswordBytes = protocol::maxPasswordBytes;

    Node* canvas = nullptr;
    Node* messageText = nullptr;
    TextInputField* nameInput = nullptr;
    TextInputField* passwordInput = nullptr;

    // Builds the dialog under the active scene's root and shows it; `done` hears the outcome.
    static SignInMenuController& Open(ServiceCallback<AccountData> done);

    void SignIn();
    void CreateAccount();
    void Close();
    void Back() override { Close(); }
    // Counts a lockout's wait down in the message while the dialog is open.
    void Update(float deltaTime) override;
    void OnDestroy() override;

    // The term that explains a refusal of the service to the player.
    static std::string_view TermOf(const ServiceError& error);
    // The term of what is wrong with a name or password before anything is sent; empty when
    // both may be sent. A new account's password must have kMinPasswordBytes.
    static std::string_view CheckInput(std::string_view name, std::string_view password, bool creating);
    // How long a lockout still lasts, as the message says it: "29 s", or "15 min" from two
    // minutes on.
    static std::string WaitText(int seconds);

private:
    void Submit(bool creating);
    void Finish(ServiceResult<AccountData> result);
    void GiveUpSignIn();
    // Says how long the service refuses sign-ins, from its Retry-After, and counts down.
    void ShowLockout(int seconds);
    void FocusField(TextInputField& field);
    ServiceCallback<AccountData> done_;
    // The engine time the lockout ends, 0 when none is counted down, and the wait shown.
    double lockedUntil_ = 0;
    int shownWait_ = 0;
    bool busy_ = false;
    bool finished_ = false;
};

} // namespace tessmoor
