/*
 * Carries HTTP transfers on one worker thread and hands their outcome to the main thread through
 * the Dispatcher. Submit queues a transfer and wakes the loop, Start turns its setup into a curl
 * handle, the callbacks collect headers and body in a Running, and Finish builds the result that
 * PostResult posts. The mutex guards the queue and the stop flag, while the running list is left
 * to the worker alone. Aborting is a flag on the transfer, which the worker checks between steps.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Dispatcher.h"
#include "engine/net/Url.h"

namespace engine::detail {

namespace {

// One redirect more than this makes curl fail the transfer, which Finish reports as
// ConnectionError.
constexpr long kMaxRedirects = 10;

// What the worker keeps per running transfer.
struct Running {
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    // Curl uses this list without copying it, so it must outlive the easy handle.
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    std::vector<std::uint8_t> body;
    std::vector<WebRequest::Header> responseHeaders;
    std::string statusLine;
};

// The result of one transfer on its way to the main thread. When it is dropped
// undelivered (the dispatcher was cleared), the transfer lets go of its request, so
// the two do not keep each other alive.
struct Delivery {
    std::shared_ptr<HttpTransfer> transfer;
    HttpResult result;

    void Run() {
        // Taking the owner out breaks the cycle between request and transfer, and the local
        // pointer keeps the request alive while Complete runs, even if nobody else holds it.
        std::shared_ptr<WebRequest> owner = std::move(transfer->owner);
        if (owner) HttpClient::Complete(*owner, std::move(result));
    }
    ~Delivery() {
        if (transfer) transfer->owner.reset();
    }
};

// Narrows the range from both ends: " text/html\r\n" gives "text/html", and text of blanks alone
// gives an empty string.
std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n')) --e;
    return std::string(text.substr(b, e - b));
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* run = static_cast<Running*>(user);
    if (run->transfer->aborted.load()) return 0;  // ends the transfer
    // Curl treats a return value other than this byte count as a write error.
    const size_t n = size * count;
    run->body.insert(run->body.end(), data, data + n);
    // Stays -1 when the server states no length, as with a chunked response; the total is then
    // published as 0, meaning unknown.
    curl_off_t length = -1;
    curl_easy_getinfo(run->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    run->transfer->downloaded.store(run->body.size());
    run->transfer->total.store(length > 0 ? static_cast<std::uint64_t>(length) : 0);
    HttpClient::PostProgress(run->transfer);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* run = static_cast<Running*>(user);
    const size_t n = size * count;
    // The header data has no terminating NUL, so its length must come from the arguments.
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect or an interim 1xx) replaces the headers.
        run->responseHeaders.clear();
        run->statusLine = Trim(line);
        return n;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        run->responseHeaders.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return n;
}

class Worker {
public:
    static Worker& Instance() {
        static Worker worker;
        return worker;
    }

    void Submit(std::shared_ptr<HttpTransfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            // Started under the lock, so two threads submitting at once cannot both create the
            // worker thread.
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
            incoming_.push_back(std::move(transfer));
        }
        // The lock is released by now; Wake takes the same non-recursive mutex and would deadlock
        // inside the block.
        Wake();
    }

    void Wake() {
        std::lock_guard lock(mutex_);
        // A wakeup sent while the worker is not polling makes its next poll return at once, so it
        // is not lost.
        if (multi_) curl_multi_wakeup(multi_);
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            // Calls curl directly because Wake would lock the mutex again.
            if (multi_) curl_multi_wakeup(multi_);
        }
        // The loop still releases its easy handles through multi_ on the way out, so it must have
        // ended before the multi handle is cleaned up.
        if (thread_.joinable()) thread_.join();
        curl_multi_cleanup(multi_);
        curl_global_cleanup();
    }

private:
    Worker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }

    void Loop() {
        // Writes to a closed connection must fail, not raise SIGPIPE in the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // The mask covers this thread and the threads started from it; the other threads keep
        // their own.
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        for (;;) {
            std::vector<std::shared_ptr<HttpTransfer>> incoming;
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                // Swapping the queue out keeps the lock short: curl runs without it, so Submit
                // does not wait for network work.
                incoming.swap(incoming_);
            }
            for (auto& transfer : incoming) {
                if (transfer->aborted.load()) continue;
                Start(std::move(transfer));
            }
            // Comes before the perform call, so a transfer already aborted gets no further network
            // activity in this round.
            DropAborted();
            int active = 0;
            curl_multi_perform(multi_, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                // Finish removes the handle, which invalidates the message, so its fields are
                // passed by value and the message is not read afterwards.
                if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
            }
            // Sleeps until a socket is ready, a wakeup arrives or a second has passed.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Shutting down: whatever still runs ends as a failure.
        std::vector<std::shared_ptr<HttpTransfer>> leftover;
        {
            std::lock_guard lock(mutex_);
            // Transfers submitted after the last round never became a Running; they are collected
            // here so that they get a result too.
            leftover.swap(incoming_);
        }
        for (auto& run : running_) {
            leftover.push_back(run->transfer);
            Release(*run);
        }
        running_.clear();
        for (auto& transfer : leftover) {
            if (transfer->aborted.load()) continue;
            HttpResult result;
            result.error = "the HTTP client shut down";
            HttpClient::PostResult(transfer, std::move(result));
        }
    }

    void Start(std::shared_ptr<HttpTransfer> transfer) {
        // Curl keeps pointers to this object and its error buffer. On the heap it stays in place
        // when running_ grows or shifts.
        auto run = std::make_unique<Running>();
        run->transfer = std::move(transfer);
        const HttpRequestSetup& setup = run->transfer->setup;
        CURL* easy = curl_easy_init();
        if (!easy) {
            HttpResult result;
            result.error = "cannot create an HTTP transfer";
            HttpClient::PostResult(run->transfer, std::move(result));
            return;
        }
        run->easy = easy;
        const bool https = Url::Scheme(setup.url) == "https";
        curl_easy_setopt(easy, CURLOPT_URL, setup.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, run.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, run->errorText);
        // Keeps curl from using signals for its time-outs, which does not work well with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A request that began with https may not be redirected to plain http.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Certificate chain and host name are always checked.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // An empty proxy also keeps curl from taking one from the environment.
        curl_easy_setopt(easy, CURLOPT_PROXY, setup.proxy.c_str());
        // Zero leaves curl's default, which is no overall time limit.
        if (setup.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, setup.timeoutMs);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, run.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, run.get());

        bool hasContentType = false;
        for (const auto& [name, value] : setup.headers) {
            // Curl reads "Name:" as a request to remove that header; "Name;" is its form for
            // sending one with an empty value.
            std::string line = name + (value.empty() ? ";" : ": " + value);
            run->headers = curl_slist_append(run->headers, line.c_str());
            // Twelve letters plus the terminating NUL: the whole name has to match, so
            // "Content-Type-X" does not count.
            if (curl_strnequal(name.c_str(), "Content-Type", 13)) hasContentType = true;
        }
        // No interim "100 Continue" round trip before large bodies.
        run->headers = curl_slist_append(run->headers, "Expect:");
        // Removes the form content type that curl would otherwise add to a request with POST data.
        if (!hasContentType) run->headers = curl_slist_append(run->headers, "Content-Type:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, run->headers);

        if (setup.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (setup.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (setup.method == "POST" || !setup.body.empty()) {
                // The explicit size sends a body containing NUL bytes whole. For an empty POST it
                // is 0, so curl sends no data.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body.size()));
                // Curl stores only the pointer. The body stays valid because the Running holds the
                // transfer, whose setup is fixed once submitted.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, setup.body.data());
            }
            // Replaces just the method word: a PUT with a body goes out through curl's POST path
            // under the name PUT.
            if (setup.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, setup.method.c_str());
        }
        std::string range;
        if (setup.rangeFrom) {
            // An open-ended range: 500 becomes "500-", from byte 500 to the end.
            range = std::to_string(*setup.rangeFrom) + "-";
            curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // copied by curl
        }
        const CURLMcode added = curl_multi_add_handle(multi_, easy);
        if (added != CURLM_OK) {
            HttpResult result;
            result.error = std::string("cannot start the HTTP transfer: ") + curl_multi_strerror(added);
            HttpClient::PostResult(run->transfer, std::move(result));
            Release(*run);
            return;
        }
        running_.push_back(std::move(run));
    }

    // Detaches the handle, destroys it and only then frees the header list it refers to. The
    // fields are nulled, so a second call does nothing.
    void Release(Running& run) {
        if (run.easy) {
            curl_multi_remove_handle(multi_, run.easy);
            curl_easy_cleanup(run.easy);
            run.easy = nullptr;
        }
        curl_slist_free_all(run.headers);
        run.headers = nullptr;
    }

    // Frees aborted transfers without posting a result for them.
    void DropAborted() {
        for (auto it = running_.begin(); it != running_.end();) {
            if ((*it)->transfer->aborted.load()) {
                Release(**it);
                it = running_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Finish(CURL* easy, CURLcode code) {
        auto it = std::find_if(running_.begin(), running_.end(), [easy](const auto& r) { return r->easy == easy; });
        if (it == running_.end()) return;
        // Ownership leaves the list first, so the Running survives the erase and is freed when
        // this method returns.
        std::unique_ptr<Running> run = std::move(*it);
        running_.erase(it);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // The status and length had to be read before this, as the handle is gone afterwards.
        Release(*run);
        if (run->transfer->aborted.load()) return;

        HttpResult result;
        result.status = status;
        result.downloaded = run->body.size();
        // Never below what arrived: an unknown length with 300 bytes received gives 300, while a
        // HEAD response announcing 5000 gives 5000 with 0 downloaded.
        result.total = std::max<std::uint64_t>(length > 0 ? static_cast<std::uint64_t>(length) : 0, run->body.size());
        if (code != CURLE_OK) {
            result.result = WebRequestResult::ConnectionError;
            // Curl's error buffer has the more specific text but may be left empty; the general
            // text for the code then stands in.
            result.error = run->errorText[0] ? std::string(run->errorText) : std::string(curl_easy_strerror(code));
        } else if (status >= 400) {
            // The exchange itself worked, so the body and headers of a 404, for example, are still
            // delivered below.
            result.result = WebRequestResult::HttpError;
            result.error = run->statusLine.empty() ? "HTTP status " + std::to_string(status) : run->statusLine;
        } else {
            result.result = WebRequestResult::Success;
        }
        result.body = std::move(run->body);
        result.headers = std::move(run->responseHeaders);
        HttpClient::PostResult(run->transfer, std::move(result));
    }

    std::mutex mutex_;
    bool stop_ = false;                                       // mutex_
    std::vector<std::shared_ptr<HttpTransfer>> incoming_;     // mutex_
    std::thread thread_;                                      // mutex_
    CURLM* multi_ = nullptr;                                  // the worker uses it; wakeup is thread-safe
    std::vector<std::unique_ptr<Running>> running_;           // worker only
};

}  // namespace

void HttpClient::Submit(std::shared_ptr<HttpTransfer> transfer) {
    // The ticket must be in place before the worker sees the transfer. Otherwise a fast result
    // could call Done on an empty ticket, and the one stored later would stay pending.
    transfer->inFlight = NetworkWait::Begin();
    Worker::Instance().Submit(std::move(transfer));
}

void HttpClient::Wake() { Worker::Instance().Wake(); }

void HttpClient::PostProgress(const std::shared_ptr<HttpTransfer>& transfer) {
    // At most one progress post is queued per transfer, so a burst of body chunks leads to one
    // update with the latest numbers.
    if (transfer->progressQueued.exchange(true)) return;
    Dispatcher::Post([transfer] {
        // Cleared before the counters are read: a chunk arriving after this queues a new post, so
        // its numbers are not missed.
        transfer->progressQueued.store(false);
        if (transfer->owner) transfer->owner->ApplyProgress(transfer->downloaded.load(), transfer->total.load());
    });
}

void HttpClient::PostResult(const std::shared_ptr<HttpTransfer>& transfer, HttpResult&& result) {
    // Copies of the posted closure share this one Delivery, so its destructor runs once, when the
    // last copy is gone.
    auto delivery = std::make_shared<Delivery>();
    delivery->transfer = transfer;
    delivery->result = std::move(result);
    Dispatcher::Post([delivery = std::move(delivery)] { delivery->Run(); });
    transfer->inFlight.Done();  // after the post: whoever waited finds the result queued
}

}  // namespace engine::detail
