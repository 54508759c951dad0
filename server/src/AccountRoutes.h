#pragma once
// The service's JSON requests under /api/: accounts and their sessions, the global
// leaderboards and the saved games of each account. Every answer is JSON; every refusal has a
// status and {"error": code, "message": text}. A request that needs an account carries
// "Authorization: Bearer <token>"; only the SHA-256 of a token is stored.
#include "AccountStore.h"
#include "PasswordHash.h"
#include "RateLimiter.h"
#include "SignInGuard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessmoor::server {

struct ServiceRequest;
struct ServiceResponse;

struct AccountOptions {
    PasswordCost passwordCost = PasswordCost::Interactive;
    // New accounts a minute per client address, and score submissions a minute per account;
    // 0 turns a limit off.
    int accountsPerMinute = 60;
    int scoresPerMinute = 60;
    // Saved games one account may keep.
    int maxSavedGames = 20;
    SignInPolicy signIn;
};

// Requests under this path are the ones answered here.
inline constexpr std::string_view accountApiPath = "/api/";

// Which requests hash or verify a password (slow on purpose): they run apart from the others.
bool HashesPassword(const std::string& method, const std::string& path);
// The largest body the HTTP layer reads for a request: larger for a saved game's write.
std::size_t AccountBodyLimit(const std::string& method, const std::string& target, std::size_t usual);
// The refusals the HTTP layer gives on its own, in the API's form.
ServiceResponse AccountBusy();
ServiceResponse AccountBodyTooLarge(std::size_t limit);
// The answers of a request that met a store failure, or failed otherwise: nothing was stored.
ServiceResponse AccountStoreUnavailable();
ServiceResponse AccountFailed();
// The answer under accountApiPath of a service that keeps no accounts.
ServiceResponse AccountsOff();

class AccountRoutes {
public:
    // `weekly` holds the weekly players an account may link; `clock` gives seconds since the
    // epoch, UTC.
    AccountRoutes(Store& weekly, AccountStore& store, AccountOptions options, std::function<int64_t()> clock);
    // A request whose path begins with accountApiPath.
    ServiceResponse Handle(const ServiceRequest& request);

private:
    struct Route;
    ServiceResponse CreateAccount(const ServiceRequest& request);
    ServiceResponse SignIn(const ServiceRequest& request);
    ServiceResponse SignOut(const ServiceRequest& request);
    ServiceResponse ShowAccount(const AccountData& account);
    ServiceResponse LinkWeeklyPlayer(const ServiceRequest& request, const AccountData& account);
    ServiceResponse SubmitScore(const ServiceRequest& request, const AccountData& account, const std::string& board);
    ServiceResponse TopLines(const std::string& query, const std::string& board);
    ServiceResponse AroundMe(const std::string& query, const AccountData& account, const std::string& board);
    ServiceResponse ListSavedGames(const AccountData& account);
    ServiceResponse ReadSavedGame(const std::string& query, const AccountData& account, const std::string& name);
    ServiceResponse ReadCover(const AccountData& account, const std::string& name);
    ServiceResponse WriteSavedGame(const ServiceRequest& request, const AccountData& account, const std::string& name);

    // The signed-in account of the request, or nothing (the token is missing, unknown,
    // expired or signed out).
    std::optional<AccountData> Bearer(const ServiceRequest& request);
    // A new session for the account: the answer of a sign-in or a new account.
    ServiceResponse NewSession(const AccountData& account, unsigned status);

    Store& weekly_;
    AccountStore& store_;
    AccountOptions options_;
    std::function<int64_t()> clock_;
    PasswordHasher hasher_;
    SignInGuard guard_;
    RateLimiter accountLimiter_;
    RateLimiter scoreLimiter_;
};

} // namespace tessmoor::server
