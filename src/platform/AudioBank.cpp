/*
 * Turns the JSON text of an audio bank into checked event records and looks them up by path.
 * ParseAudioBank checks the frame of the document, then hands each member of the list to
 * ParseEvent; a faulty or repeated event becomes a line in `problems` while the rest go on. The
 * bank comes back without its folder and without an index, so the caller sets the first and calls
 * Index once the list is final.
 */
#include "platform/AudioBank.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tessmoor {
namespace {
// The order follows the values of AudioBusId, as BusPath and BusByPath convert between enum and
// position by a plain cast.
constexpr std::array<std::string_view, kAudioBusCount> kBusPaths = {"bus:/Master", "bus:/Master/Music",
                                                                    "bus:/Master/Sound"};

bool NonNegativeNumber(const nlohmann::json& value) {
    return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0;
}

// The event described by one member of "events", or what is wrong with it.
Result<AudioEventData> ParseEvent(const nlohmann::json& e) {
    if (!e.is_object())
        return Error{"an event that is not an object"};
    AudioEventData event;
    // Each `contains` check has to come before the access: operator[] on a const JSON object with
    // a missing key is undefined behaviour.
    if (!e.contains("path") || !e["path"].is_string())
        return Error{"an event without a \"path\""};
    event.path = e["path"].get<std::string>();
    // Holds `event` by reference and so names the path read just above in every later message.
    auto fault = [&event](const std::string& what) { return Error{"event \"" + event.path + "\": " + what}; };
    if (event.path.rfind("event:/", 0) != 0)
        return fault("the path does not begin with \"event:/\"");
    if (!e.contains("bus") || !e["bus"].is_string() || !BusByPath(e["bus"].get<std::string>(), event.bus))
        return fault("\"bus\" is not one of the three buses");
    // A missing key counts as success and leaves the default of AudioEventData, such as volume 1.
    // There is no upper bound: a volume of 1.5 passes.
    auto number = [&e](const char* key, float& out) {
        if (!e.contains(key))
            return true;
        if (!NonNegativeNumber(e[key]))
            return false;
        out = e[key].get<float>();
        return true;
    };
    if (!number("length", event.length) || !number("volume", event.volume) ||
        !number("barSeconds", event.barSeconds) || !number("crossfadeSeconds", event.crossfadeSeconds) ||
        !number("resetSeconds", event.resetSeconds))
        return fault("\"length\", \"volume\", \"barSeconds\", \"crossfadeSeconds\" and \"resetSeconds\" are "
                     "numbers of 0 or more");
    // "Music/Menu.ogg" passes; "/Menu.ogg" and "../Menu.ogg" do not, nor does "a..b.ogg", since
    // two dots in a row are refused anywhere in the name.
    auto safeFile = [](const nlohmann::json& f) {
        if (!f.is_string())
            return false;
        const std::string name = f.get<std::string>();
        // Files stay inside the bank's folder.
        return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos;
    };
    // "sections" is looked for first, so an event that also has "steps" or "file" is music and
    // those two are ignored.
    if (e.contains("sections")) {
        event.isMusic = true;
        if (!e["sections"].is_array() || e["sections"].empty())
            return fault("\"sections\" is not a list of files");
        for (const auto& f : e["sections"]) {
            if (!safeFile(f))
                return fault("a section is not a file name inside the bank's folder");
            event.files.push_back(f.get<std::string>());
        }
        if (!e.contains("parameter") || !e["parameter"].is_string())
            return fault("music without a \"parameter\"");
        event.parameter = e["parameter"].get<std::string>();
        // The default is 0, so music that leaves the bar length out ends here as well.
        if (event.barSeconds <= 0)
            return fault("music needs \"barSeconds\" above 0");
    } else if (e.contains("steps")) {
        if (!e["steps"].is_array() || e["steps"].empty())
            return fault("\"steps\" is not a list of files");
        for (const auto& f : e["steps"]) {
            if (!safeFile(f))
                return fault("a step is not a file name inside the bank's folder");
            event.files.push_back(f.get<std::string>());
        }
        if (event.resetSeconds <= 0)
            return fault("steps need \"resetSeconds\" above 0");
    } else {
        if (!e.contains("file") || !safeFile(e["file"]))
            return fault("\"file\" is not a file name inside the bank's folder");
        event.files.push_back(e["file"].get<std::string>());
    }
    return event;
}
} // namespace

// The index holds positions in `events`, so it must be built again after the list changes. For a
// repeated path emplace keeps the first position, the same one the linear search in Find would
// give.
void AudioBankData::Index() {
    index_.clear();
    for (std::size_t i = 0; i < events.size(); ++i)
        index_.emplace(events[i].path, i);
}

// The pointer leads into `events` and lasts only until that vector is changed or replaced.
const AudioEventData* AudioBankData::Find(std::string_view path) const {
    if (!index_.empty()) {
        const auto it = index_.find(path);
        return it == index_.end() ? nullptr : &events[it->second];
    }
    for (const AudioEventData& e : events)
        if (e.path == path)
            return &e;
    return nullptr;
}

std::string_view BusPath(AudioBusId bus) { return kBusPaths[static_cast<std::size_t>(bus)]; }

// `bus` is written only on success.
bool BusByPath(std::string_view path, AudioBusId& bus) {
    for (std::size_t i = 0; i < kBusPaths.size(); ++i)
        if (kBusPaths[i] == path) {
            bus = static_cast<AudioBusId>(i);
            return true;
        }
    return false;
}

Result<AudioBankData> ParseAudioBank(std::string_view text, std::string_view source,
                                     std::vector<std::string>& problems) {
    // With exceptions turned off, a syntax error gives a discarded value, which the check below
    // turns into an Error.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    const std::string where(source);
    if (doc.is_discarded() || !doc.is_object())
        return Error{where + ": not a JSON object"};
    if (!doc.contains("name") || !doc["name"].is_string())
        return Error{where + ": missing member \"name\""};
    if (!doc.contains("events") || !doc["events"].is_array())
        return Error{where + ": missing list \"events\""};
    AudioBankData bank;
    bank.name = doc["name"].get<std::string>();
    for (const auto& e : doc["events"]) {
        Result<AudioEventData> event = ParseEvent(e);
        if (!event) {
            problems.push_back(where + ": " + event.error());
            continue;
        }
        // No index exists yet, so Find walks the events accepted so far. A faulty event was never
        // added and does not block a later good one of the same path.
        if (bank.Find(event.value().path)) {
            problems.push_back(where + ": event \"" + event.value().path + "\" is given twice; the first is kept");
            continue;
        }
        bank.events.push_back(std::move(event).value());
    }
    return bank;
}

} // namespace tessmoor
