#pragma once
// Who a request comes from. Behind a reverse proxy every request arrives from the proxy's
// address, so the client's own address is read from X-Forwarded-For, but only when the peer
// is a proxy the operator named: from anyone else the header is a claim anybody can make.
#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor::server {

// An address with a prefix length: "10.0.0.0/8", "::1" (a single address), "fd00::/8".
struct AddressRange {
    boost::asio::ip::address network;
    int prefix = 0;
    bool Contains(const boost::asio::ip::address& address) const;
};
// Nothing when the text is no address or range; IPv4-mapped IPv6 addresses count as IPv4.
std::optional<AddressRange> ParseAddressRange(std::string_view text);

class TrustedProxies {
public:
    TrustedProxies() = default;
    explicit TrustedProxies(std::vector<AddressRange> ranges) : ranges_(std::move(ranges)) {}
    // Reads "ADDR[/BITS],ADDR[/BITS],..."; the error names the item that is no range.
    static std::optional<TrustedProxies> Parse(std::string_view list, std::string& error);

    bool Empty() const { return ranges_.empty(); }
    bool Trusts(const boost::asio::ip::address& address) const;
    // The client's address: the peer itself unless it is trusted; then X-Forwarded-For is read
    // from its right end, past every trusted proxy, to the first address that is not one. A
    // header that does not read as addresses leaves the peer.
    std::string ClientOf(const boost::asio::ip::address& peer, std::string_view forwardedFor) const;

private:
    std::vector<AddressRange> ranges_;
};

// The key a client is counted under: an IPv4 address as it is, an IPv6 address by its /64,
// the block one subscriber usually holds whole.
std::string ClientBucket(const std::string& address);

} // namespace tessmoor::server
