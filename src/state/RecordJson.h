#pragma once
// Reading and writing the stored records' members.
//
// A RecordReader reads the members of one JSON object into fields. Missing members and
// members of null value leave the field as it is (its default); members it is not asked for
// are ignored; a member of the wrong type, or an enumeration value that names no member,
// leaves the field as it is and is noted as a fault that names the member's path
// ("gameHexTiles[2].godName: ..."). The caller decides what faults mean: the saved game is
// dropped on any, the player's records keep what could be read.
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "platform/JsonText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tessmoor {

using Json = nlohmann::json;

// How a record writes its enumerations: the saved game by member name, the player's records
// as integers. Readers take both.
enum class EnumForm { names, integers };

class RecordReader {
public:
    RecordReader(const Json& object, std::string path, std::vector<std::string>& faults);

    // False (and a fault) when the value read is not an object at all.
    bool IsObject() const { return object_.is_object(); }

    void Int(const char* key, int32_t& out);
    void Int64(const char* key, int64_t& out);
    void Bool(const char* key, bool& out);
    void Float(const char* key, float& out);
    void Double(const char* key, double& out);
    // Null leaves the text absent.
    void Text(const char* key, std::optional<std::string>& out);
    template <GameEnum E> void Enum(const char* key, E& out) {
        if (const Json* v = Find(key)) {
            if (const auto value = ReadEnumValue(*v, EnumTraits<E>::names))
                out = static_cast<E>(*value);
            else
                Fault(key, "not a member of " + std::string(EnumName<E>()));
        }
    }
    // An optional member kept apart from its default, so that its absence can be told.
    void OptionalInt(const char* key, std::optional<int32_t>& out);
    // A list read item by item; an item that is not right is left out and noted.
    template <typename T>
    void List(const char* key, std::vector<T>& out,
              const std::function<std::optional<T>(const Json&, const std::string&)>& readItem) {
        const Json* v = Find(key);
        if (!v)
            return;
        if (!v->is_array()) {
            Fault(key, "not a list");
            return;
        }
        out.clear();
        for (std::size_t i = 0; i < v->size(); ++i)
            if (auto item = readItem((*v)[i], path_ + key + "[" + std::to_string(i) + "]"))
                out.push_back(std::move(*item));
    }
    // A member that holds an object or null; read is called for an object.
    void Object(const char* key, const std::function<void(RecordReader&)>& read);

    std::vector<std::string>& Faults() { return faults_; }
    const std::string& Path() const { return path_; }

    // The value of an enumeration written as a member name (any letter case) or an integer.
    static std::optional<int32_t> ReadEnumValue(const Json& value, std::span<const std::string_view> names);

private:
    template <GameEnum E> static constexpr const char* EnumName() {
        if constexpr (std::is_same_v<E, KingdomType>)
            return "KingdomType";
        else if constexpr (std::is_same_v<E, CardName>)
            return "CardName";
        else if constexpr (std::is_same_v<E, CardAblilty>)
            return "CardAblilty";
        else if constexpr (std::is_same_v<E, GodName>)
            return "GodName";
        else if constexpr (std::is_same_v<E, GameMode>)
            return "GameMode";
        else
            return "its enumeration";
    }
    const Json* Find(const char* key) const;
    void Fault(const char* key, const std::string& what);

    const Json& object_;
    std::string path_;
    std::vector<std::string>& faults_;
};

// Reads one item of a list of integers.
std::optional<int32_t> ReadIntItem(const Json& value, const std::string& path,
                                   std::vector<std::string>& faults);

// The member's name as the JSON string it is written as, made once for all of E's members: the
// records write the same few names over and over.
template <GameEnum E> std::string_view QuotedName(E value) {
    static const auto quoted = [] {
        std::array<std::string, EnumTraits<E>::names.size()> names;
        for (std::size_t i = 0; i < names.size(); ++i)
            AppendEscaped(names[i], EnumTraits<E>::names[i]);
        return names;
    }();
    return quoted[static_cast<std::size_t>(value)];
}

// An enumeration member in the given form.
template <GameEnum E> void WriteEnum(JsonWriter& out, E value, EnumForm form) {
    if (form == EnumForm::names && IsDeclared(value))
        out.RawValue(QuotedName(value));
    else
        out.Int(static_cast<int32_t>(value));
}

// The card record, members in declaration order.
void WriteCardData(JsonWriter& out, const CardData& card, EnumForm form);
// Null for an empty reference.
void WriteCardRef(JsonWriter& out, const CardRef& card, EnumForm form);
// A card record, or null for a JSON null; a value that is not an object is a fault.
CardRef ReadCardData(const Json& value, const std::string& path, std::vector<std::string>& faults);

} // namespace tessmoor
