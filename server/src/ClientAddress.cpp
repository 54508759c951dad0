/*
 * Works out the address a request is counted under. Parsing turns the list of proxies into ranges,
 * ClientOf walks the forwarded header against them, and ClientBucket turns an address into a
 * counting key. IPv4-mapped IPv6 addresses are reduced to IPv4 before they are compared, so that
 * one host matches the same ranges in either form.
 */
#include "ClientAddress.h"

#include <charconv>

namespace tessmoor::server {

namespace ip = boost::asio::ip;

namespace {

ip::address Plain(const ip::address& address) {
    // Without this an IPv4 range would miss a peer reported in mapped form, because Contains
    // matches only addresses of one family.
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    }
    return address;
}

std::optional<ip::address> ReadAddress(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // "[2001:db8::1]" as some proxies write it.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    boost::system::error_code ec;
    const ip::address address = ip::make_address(std::string(text), ec);
    if (ec) {
        return std::nullopt;
    }
    return Plain(address);
}

template <class Bytes> bool SamePrefix(const Bytes& a, const Bytes& b, int prefix) {
    for (std::size_t i = 0; i < a.size() && prefix > 0; ++i, prefix -= 8) {
        // The last byte may count in part: a prefix of 12 compares the first byte under 0xFF and
        // the second under 0xF0. A prefix of 0 compares nothing and so matches every address of
        // its family.
        const unsigned mask = prefix >= 8 ? 0xFFu : (0xFFu << (8 - prefix)) & 0xFFu;
        if ((a[i] & mask) != (b[i] & mask)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool AddressRange::Contains(const ip::address& address) const {
    const ip::address plain = Plain(address);
    // The families must agree before the conversions below, which throw for an address of the
    // other family.
    if (plain.is_v4() != network.is_v4()) {
        return false;
    }
    return plain.is_v4() ? SamePrefix(plain.to_v4().to_bytes(), network.to_v4().to_bytes(), prefix)
                         : SamePrefix(plain.to_v6().to_bytes(), network.to_v6().to_bytes(), prefix);
}

std::optional<AddressRange> ParseAddressRange(std::string_view text) {
    const auto slash = text.find('/');
    const auto address = ReadAddress(text.substr(0, slash));
    if (!address) {
        return std::nullopt;
    }
    const int width = address->is_v4() ? 32 : 128;
    // Without a slash the full width stands, so the range is a single address. A mapped address is
    // already IPv4 here and takes at most 32 bits.
    int prefix = width;
    if (slash != std::string_view::npos) {
        const std::string_view bits = text.substr(slash + 1);
        const auto [end, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
        if (ec != std::errc() || end != bits.data() + bits.size() || bits.empty() || prefix < 0 ||
            prefix > width) {
            return std::nullopt;
        }
    }
    return AddressRange{*address, prefix};
}

std::optional<TrustedProxies> TrustedProxies::Parse(std::string_view list, std::string& error) {
    std::vector<AddressRange> ranges;
    std::size_t start = 0;
    // An empty list gives no ranges, while an empty item is an error. Letting start equal the size
    // catches the one after a trailing comma.
    while (start <= list.size() && !list.empty()) {
        auto comma = list.find(',', start);
        if (comma == std::string_view::npos) {
            comma = list.size();
        }
        const std::string_view item = list.substr(start, comma - start);
        const auto range = ParseAddressRange(item);
        if (!range) {
            error = "\"" + std::string(item) + "\" is no address or ADDRESS/BITS range";
            return std::nullopt;
        }
        ranges.push_back(*range);
        start = comma + 1;
    }
    return TrustedProxies(std::move(ranges));
}

bool TrustedProxies::Trusts(const ip::address& address) const {
    for (const AddressRange& range : ranges_) {
        if (range.Contains(address)) {
            return true;
        }
    }
    return false;
}

std::string TrustedProxies::ClientOf(const ip::address& peer, std::string_view forwardedFor) const {
    const ip::address plainPeer = Plain(peer);
    if (!Trusts(plainPeer) || forwardedFor.empty()) {
        return plainPeer.to_string();
    }
    // From the right: each trusted hop vouches for the one to its left. What a client wrote
    // itself stands further left and is never reached while a proxy of ours stands between.
    std::string nearest = plainPeer.to_string();
    std::size_t end = forwardedFor.size();
    while (true) {
        // At end 0 the subtraction would wrap round and search the whole header again, so both the
        // search and begin are pinned to 0.
        const auto comma = forwardedFor.rfind(',', end == 0 ? 0 : end - 1);
        const std::size_t begin = comma == std::string_view::npos || end == 0 ? 0 : comma + 1;
        // An unreadable hop ends the walk at the last trusted proxy. With "A, B, C" and only C
        // trusted, B is the answer and A is never read.
        const auto hop = ReadAddress(forwardedFor.substr(begin, end - begin));
        if (!hop) {
            return nearest;
        }
        if (!Trusts(*hop)) {
            return hop->to_string();
        }
        nearest = hop->to_string();
        if (begin == 0) {
            return nearest;
        }
        end = begin - 1;
    }
}

std::string ClientBucket(const std::string& address) {
    boost::system::error_code ec;
    const ip::address parsed = ip::make_address(address, ec);
    if (ec || !parsed.is_v6()) {
        return address;
    }
    ip::address_v6::bytes_type bytes = parsed.to_v6().to_bytes();
    // The first eight bytes, 64 bits, stay, so hosts of one block share a key. Mapped addresses
    // must already be IPv4, as ClientOf returns them: their first eight bytes are zero, so they
    // would all fall under one key.
    for (std::size_t i = 8; i < bytes.size(); ++i) {
        bytes[i] = 0;
    }
    return ip::address_v6(bytes).to_string() + "/64";
}

} // namespace tessmoor::server
