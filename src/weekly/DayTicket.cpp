/*
 * Reads the JSON answer that brings a day ticket and gives a result only once each check has
 * passed, so a caller gets either a ticket with its seed or nothing. The answer holds no day, so
 * weekDate and weekdayIndex keep their defaults.
 */
#include "weekly/DayTicket.h"

#include "protocol/DayTicket.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace tessmoor {

std::optional<DayTicketData> ReadDayTicketAnswer(std::string_view answer) {
    const nlohmann::json doc = nlohmann::json::parse(answer, nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    const auto ticket = doc.find(protocol::ticketMember);
    const auto seed = doc.find(protocol::seedMember);
    if (ticket == doc.end() || seed == doc.end() || !ticket->is_string() || !seed->is_string())
        return std::nullopt;
    const std::string& id = ticket->get_ref<const std::string&>();
    if (id.size() != protocol::dayTicketLength ||
        id.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    const std::string& seedText = seed->get_ref<const std::string&>();
    DayTicketData data;
    data.ticket = id;
    // from_chars stops at the first character that does not fit: "12x" gives 12 with `end` at the
    // x, which the comparison below turns away. A number beyond int32_t sets `fault`.
    const auto [end, fault] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), data.seed);
    if (fault != std::errc{} || end != seedText.data() + seedText.size() || seedText.empty())
        return std::nullopt;
    return data;
}

} // namespace tessmoor
