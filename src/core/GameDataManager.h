#pragma once
// The card catalogue of the app run. Built once from the data asset over two frames when
// the manager is created, then never changed; it outlives scene changes.
#include <string>

#include "core/CardCatalogue.h"
#include "platform/Manager.h"

namespace tessmoor {

class GameDataManager : public SingleInstance<GameDataManager> {
public:
    // The asset below the asset root that holds the catalogue.
    static constexpr const char* kAssetPath = "data/GameData.json";

    std::string gameDataJson;
    CardList cardDatabase;
    bool dataIsLoaded = false;
    // Why the catalogue could not be built; empty while it is fine.
    std::string loadError;

    // The first catalogue record of that name, or null.
    CardRef FindCard(CardName cardName) const;

    Co CoBuildDatabase();

protected:
    void OnInstanceAwake() override;
};

} // namespace tessmoor
