#pragma once
// The list of the maker's other games that the cross-promotion panel shows, as the web
// service sends it: {"crossPromoGameData": [ {game record}, ... ]}, all values strings.
#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

struct CrossPromoGameData {
    std::string gameName;
    std::string gameDesc;
    std::string gameIconURL;
    std::string storeURLiOS;     // read, not used on the desktop
    std::string storeURLAndroid; // the page an entry opens
};

struct CrossPromoGameInfo {
    std::vector<CrossPromoGameData> crossPromoGameData;
};

// Reads the list. Text that is not a JSON object, or a "crossPromoGameData" that is not an
// array, is an error; a missing member reads as an empty list. A record that is not an
// object, has no name, or holds a value that is not a string is skipped and named in
// `skipped`, so that one bad record does not hide the others.
Result<CrossPromoGameInfo> ParseCrossPromoGameInfo(std::string_view text, std::vector<std::string>* skipped = nullptr);

} // namespace tessmoor
