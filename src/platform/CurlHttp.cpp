// The HTTP backend on libcurl's multi interface: transfers progress only inside Advance,
// which never blocks. Every transfer has a connect and a whole-transfer time-out.
#include "platform/Http.h"

#include <curl/curl.h>
#include <map>

namespace tessmoor {

namespace {

// A body can arrive in several pieces, so each one is appended. The result must equal size *
// count: libcurl takes a smaller number as a write error and aborts the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* target) {
    static_cast<HttpRequest*>(target)->response.append(data, size * count);
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
    Http::ReadHeaderLine(std::string_view(data, size * count),
                         static_cast<HttpRequest*>(target)->responseHeaders);
    return size * count;
}

class CurlHttpBackend final : public HttpBackend {
public:
    CurlHttpBackend() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }
    // Each easy handle leaves the multi handle before it is freed, and its header list goes after
    // it, because the handle points at that list without owning it.
    ~CurlHttpBackend() override {
        for (auto& [easy, transfer] : transfers_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(transfer.headers);
        }
        curl_multi_cleanup(multi_);
    }

    void Begin(std::shared_ptr<HttpRequest> request) override {
        CURL* easy = curl_easy_init();
        if (easy == nullptr) {
            // Ending the request here, with transferred still false, lets a caller that polls done
            // stop waiting for a transfer that never began.
            request->done = true;
            request->error = "the HTTP client cannot start a transfer";
            return;
        }
        curl_slist* headers = nullptr;
        for (const std::string& header : request->headers) {
            headers = curl_slist_append(headers, header.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
        // This raw pointer stays valid because the shared_ptr stored in transfers_ holds the
        // request until its handle is cleaned up, even if the caller drops its own.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, CollectHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kHttpConnectSeconds);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, kHttpTransferSeconds);
        if (request->method == "POST" || request->method == "PUT") {
            // The size must be set before COPYPOSTFIELDS, which then copies exactly that many
            // bytes; without it libcurl would measure the body as a C string and stop at a zero
            // byte.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request->body.c_str());
        }
        // COPYPOSTFIELDS switches the handle to POST, so a PUT needs its own verb put back. A
        // DELETE starts from libcurl's default GET and changes only the verb.
        if (request->method != "GET" && request->method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request->method.c_str());
        transfers_[easy] = {std::move(request), headers};
        curl_multi_add_handle(multi_, easy);
    }

    void Advance() override {
        if (transfers_.empty()) {
            return;
        }
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            // The message does not survive curl_multi_remove_handle, so the handle and the result
            // are read from it first.
            CURL* easy = message->easy_handle;
            const auto it = transfers_.find(easy);
            if (it == transfers_.end()) {
                continue;
            }
            HttpRequest& request = *it->second.request;
            if (message->data.result == CURLE_OK) {
                // CURLE_OK means only that the exchange completed: a 404 also lands here, with
                // transferred true and status 404.
                request.transferred = true;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &request.status);
            } else {
                request.error = curl_easy_strerror(message->data.result);
            }
            request.done = true;
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(it->second.headers);
            // Erased last, since `request` refers to the object this entry keeps alive.
            transfers_.erase(it);
        }
    }

private:
    struct Transfer {
        std::shared_ptr<HttpRequest> request;
        curl_slist* headers = nullptr;
    };
    CURLM* multi_ = nullptr;
    std::map<CURL*, Transfer> transfers_;
};

} // namespace

std::unique_ptr<HttpBackend> MakeCurlHttpBackend() {
    return std::make_unique<CurlHttpBackend>();
}

} // namespace tessmoor
