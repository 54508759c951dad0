#pragma once
// The player's identity towards the web service, kept in the general save data of the
// player's stored data: the player id, the secret issued with it and the user name.
#include "weekly/PlayerIdentity.h"

namespace tessmoor {

class SaveDataPlayerIdentity final : public PlayerIdentity {
public:
    std::string userID() const override;
    void SetUserID(std::string id) override;
    std::string userSecret() const override;
    void SetUserSecret(std::string secret) override;
    std::string userName() const override;
    void SetUserName(std::string name) override;
    // Stores the player's data; nothing happens while it is not loaded.
    void Save() override;
};

} // namespace tessmoor
