#pragma once
// A network that answers every request at once from a table of paths under the web
// service's address, as the service would; a path not in the table gets 404. And the
// repository's own files, read for the answers.
#include "platform/Http.h"
#include "weekly/InternetUtility.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tessmoor {

// A file of the repository, by its path from the repository's top.
inline std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(TESSMOOR_ASSET_DIR) + "/../" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class TableHttp : public HttpBackend {
public:
    explicit TableHttp(std::map<std::string, std::string> answers) : answers_(std::move(answers)) {}
    void Begin(std::shared_ptr<HttpRequest> request) override { pending_.push_back(std::move(request)); }
    void Advance() override {
        for (auto& r : pending_) {
            const std::string path = r->url.substr(InternetUtility::BaseAddress().size());
            auto it = answers_.find(path);
            r->transferred = true;
            r->status = it == answers_.end() ? 404 : 200;
            r->response = it == answers_.end() ? "" : it->second;
            r->done = true;
        }
        pending_.clear();
    }

private:
    std::map<std::string, std::string> answers_;
    std::vector<std::shared_ptr<HttpRequest>> pending_;
};

} // namespace tessmoor
