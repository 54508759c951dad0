#pragma once
// The player's identity towards the web service: the player id, the secret the service
// issued with it, and the user name. They belong in the general save data; until that is
// wired in, an in-memory identity stands in.
#include <memory>
#include <string>

namespace tessmoor {

class PlayerIdentity {
public:
    virtual ~PlayerIdentity() = default;
    virtual std::string userID() const = 0;
    virtual void SetUserID(std::string id) = 0;
    virtual std::string userSecret() const = 0;
    virtual void SetUserSecret(std::string secret) = 0;
    virtual std::string userName() const = 0;
    virtual void SetUserName(std::string name) = 0;
    // Makes the values stored.
    virtual void Save() = 0;

    // The installed identity; an in-memory one until another is installed.
    static PlayerIdentity& Current();
    // Null puts a fresh in-memory identity in place.
    static void Install(std::unique_ptr<PlayerIdentity> identity);
};

class InMemoryPlayerIdentity final : public PlayerIdentity {
public:
    std::string userID() const override { return userID_; }
    void SetUserID(std::string id) override { userID_ = std::move(id); }
    std::string userSecret() const override { return userSecret_; }
    void SetUserSecret(std::string secret) override { userSecret_ = std::move(secret); }
    std::string userName() const override { return userName_; }
    void SetUserName(std::string name) override { userName_ = std::move(name); }
    void Save() override { ++saveCount; }

    int saveCount = 0;

private:
    std::string userID_, userSecret_, userName_;
};

} // namespace tessmoor
