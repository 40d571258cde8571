/*
 * Runs HTTP requests on one worker thread with libcurl's multi interface and brings the answers
 * back to the main thread. Send checks a request, starts the worker if none is running and queues
 * a Job. The worker sets it up in Start, drives all transfers together in Run and turns the
 * outcome into an HttpResponse in Finish. Deliver posts that to MainThreadDispatcher, where the
 * caller's completion runs. Stop joins the worker and moves the generation on, so late answers are
 * dropped.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"
#include "engine/settings/Settings.h"

namespace engine {
namespace {

// The comma expression declares the three settings during static initialization; the bool exists
// only to give it a place to run.
const bool gDeclared = (Settings::Declare(HttpClient::kConnectTimeoutSetting, Settings::Kind::WholeNumber),
                        Settings::Declare(HttpClient::kTimeoutSetting, Settings::Kind::WholeNumber),
                        Settings::Declare(HttpClient::kCaFileSetting, Settings::Kind::Text), true);

// One request as the worker runs it. The worker alone creates and frees its handle.
struct Job {
  // Holds the URL and body for as long as the transfer lasts; curl does not copy the body it is
  // given.
  HttpRequest request;
  HttpClient::Completion done;
  uint64_t generation = 0;
  long connectTimeoutMs = 0;
  long timeoutMs = 0;
  std::string caFile;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string received;
  bool tooLarge = false;
  // curl writes its message here during the transfer, so it must live as long as the handle.
  char errorText[CURL_ERROR_SIZE] = {};
};

// Shared by the two threads. The mutex guards `incoming` and `stopping`. While the thread runs,
// the main thread touches `multi` only through curl_multi_wakeup, which curl allows from any
// thread.
struct Worker {
  std::mutex mutex;
  std::vector<std::unique_ptr<Job>> incoming;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::thread thread;
};

// Main-thread bookkeeping. `generation` moves on with every Stop, so a completion the old worker
// posted after the dispatcher was cleared is dropped when it runs.
struct ClientState {
  std::unique_ptr<Worker> worker;
  std::atomic<uint64_t> generation{1};
  // Requests sent whose completion has not come up yet, including refused ones whose failure is
  // still on its way.
  size_t inFlight = 0;
  // The dispatcher the worker posts to is made first, so it outlives this at process exit.
  ClientState() { MainThreadDispatcher::pendingCount(); }
  ~ClientState() {
    try {
      Stop();
    } catch (...) {
      // Process exit: nothing is left to report to.
    }
  }
  // Order matters: the flag is set under the lock, the wakeup ends a poll that could last a
  // second, and the join lets the worker free its handles before the multi handle goes. Jobs still
  // in `incoming` are destroyed with the worker. Without a worker it does nothing.
  void Stop() {
    if (!worker) return;
    {
      std::lock_guard lock(worker->mutex);
      worker->stopping = true;
    }
    curl_multi_wakeup(worker->multi);
    if (worker->thread.joinable()) worker->thread.join();
    curl_multi_cleanup(worker->multi);
    worker.reset();
  }
};

ClientState& State() {
  static ClientState s;
  return s;
}

StateRegistrar reset(StateScope::Run, "HttpClient", [] { HttpClient::Stop(); });

// Called by curl on the worker thread for each piece of the body. The size is checked before
// appending, so `received` never passes the limit; a body of exactly the limit is accepted. The
// flag lets Finish tell this abort from other write errors.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const size_t n = size * count;
  if (job->received.size() + n > HttpClient::kMaximumBodyBytes) {
    job->tooLarge = true;
    return 0;  // curl ends the transfer with a write error
  }
  job->received.append(data, n);
  return n;
}

// The fallback is clamped too, so the result always lies within the timeout limits.
long ClampedSetting(const char* key, int64_t fallback) {
  const int64_t v = Settings::Get<int64_t>(key, fallback);
  return static_cast<long>(std::clamp(v, HttpClient::kMinimumTimeoutMs, HttpClient::kMaximumTimeoutMs));
}

// Called from either thread; the posted lambda does the counting on the main thread.
void Deliver(uint64_t generation, HttpClient::Completion done, HttpResponse response) {
  MainThreadDispatcher::Post([generation, done = std::move(done), response = std::move(response)]() mutable {
    auto& s = State();
    if (generation != s.generation.load()) return;
    // Counted down before the completion runs, so a request sent from inside it finds the place
    // free.
    if (s.inFlight > 0) --s.inFlight;
    if (done) done(std::move(response));
  });
}

void Fail(uint64_t generation, HttpClient::Completion done, std::string why) {
  HttpResponse r;
  r.error = std::move(why);
  Deliver(generation, std::move(done), std::move(r));
}

// Sets up one transfer and adds it to the multi handle. On false, Run frees whatever was already
// made, which is why the handle is stored in the job at once.
bool Start(CURLM* multi, Job& job) {
  CURL* e = curl_easy_init();
  if (!e) return false;
  job.easy = e;
  const auto& rq = job.request;
  // Lets Run find the job again from a finished handle. This pointer, the error buffer and the
  // write target need the Job to stay at one address, which its unique_ptr ensures while the
  // vectors grow.
  curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
  curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
  // Keeps curl from using signals for timeouts, which do not suit a process with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.errorText);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  const std::string scheme(HttpClient::SchemeOf(rq.url));
  // A redirect must keep the scheme of the first address, so an https request cannot be sent on to
  // http, nor an http one to https.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, HttpClient::kMaximumRedirects);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job.timeoutMs);
#if LIBCURL_VERSION_NUM >= 0x075700
  // A transfer that times out or is cancelled during a name lookup would otherwise wait for the
  // lookup thread's getaddrinfo, for as long as a broken DNS takes: the worker, every other request
  // and a run reset (which joins the worker) would wait with it. The thread is let go instead and
  // frees itself when its lookup ends.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 makes curl check that the certificate names the host.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!job.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, job.caFile.c_str());
  // Ends a transfer early when the server announces a larger size; OnBody covers answers that
  // announce none.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::kMaximumBodyBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);

  bool hasContentType = false;
  for (const auto& [name, value] : rq.headers) {
    std::string line = name + ": " + value;
    job.headers = curl_slist_append(job.headers, line.c_str());
    // Header names ignore case, so "content-type" from the caller must count as well.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    hasContentType = hasContentType || lower == "content-type";
  }
  // curl would add a form Content-Type of its own to a POST, and an "Expect" wait to a larger body.
  if (!hasContentType) job.headers = curl_slist_append(job.headers, "Content-Type:");
  job.headers = curl_slist_append(job.headers, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, job.headers);

  if (rq.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (rq.method == "HEAD") {
    // Tells curl not to wait for a body, which a HEAD answer does not have.
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, rq.method.c_str());
  }
  if (!rq.body.empty() || rq.method == "POST" || rq.method == "PUT") {
    // An empty POST still says "Content-Length: 0", and carries no body.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, rq.body.c_str());
  }
  return curl_multi_add_handle(multi, e) == CURLM_OK;
}

// Frees the transfer and delivers its outcome. The status and error text are read first, while the
// handle and its buffer still exist, and the header list goes after the handle that uses it. An
// HTTP status such as 404 is a completed transfer: it arrives with a status and no error.
void Finish(CURLM* multi, std::unique_ptr<Job> job, CURLcode result) {
  HttpResponse r;
  if (job->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    r.error = fmt::format("answer larger than {} bytes", HttpClient::kMaximumBodyBytes);
  } else if (result != CURLE_OK) {
    r.error = job->errorText[0] ? std::string(job->errorText) : std::string(curl_easy_strerror(result));
  } else {
    long status = 0;
    curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    r.body = std::move(job->received);
  }
  curl_multi_remove_handle(multi, job->easy);
  curl_easy_cleanup(job->easy);
  curl_slist_free_all(job->headers);
  Deliver(job->generation, std::move(job->done), std::move(r));
}

// The worker's loop: take new jobs, advance the transfers, hand over finished ones, then sleep
// until there is something to do. `running` belongs to this thread alone, so no lock is held
// during transfers.
void Run(Worker* w) {
  std::vector<std::unique_ptr<Job>> running;
  for (;;) {
    std::vector<std::unique_ptr<Job>> fresh;
    {
      std::lock_guard lock(w->mutex);
      if (w->stopping) break;
      // Takes the whole queue in one step, so Send waits on the lock only briefly.
      fresh.swap(w->incoming);
    }
    for (auto& job : fresh) {
      if (!Start(w->multi, *job)) {
        if (job->easy) curl_easy_cleanup(job->easy);
        curl_slist_free_all(job->headers);
        Fail(job->generation, std::move(job->done), "the request could not be set up");
        continue;
      }
      running.push_back(std::move(job));
    }
    int active = 0;
    curl_multi_perform(w->multi, &active);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(w->multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      Job* raw = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
      // Copied now because the message is no longer valid once Finish removes the handle.
      const CURLcode result = m->data.result;
      auto it = std::find_if(running.begin(), running.end(), [raw](const auto& j) { return j.get() == raw; });
      if (it == running.end()) continue;
      std::unique_ptr<Job> job = std::move(*it);
      running.erase(it);
      Finish(w->multi, std::move(job), result);
    }
    // Returns early on socket activity or a wakeup. A wakeup sent before this call still counts,
    // so a job queued since the swap does not wait out the second.
    curl_multi_poll(w->multi, nullptr, 0, 1000, nullptr);
  }
  // Stopped: what still runs is dropped without a word, as the run it belonged to is over.
  for (auto& job : running) {
    curl_multi_remove_handle(w->multi, job->easy);
    curl_easy_cleanup(job->easy);
    curl_slist_free_all(job->headers);
  }
}

}  // namespace

std::string_view HttpClient::SchemeOf(std::string_view url) {
  auto startsWith = [url](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (startsWith("https://")) return "https";
  if (startsWith("http://")) return "http";
  return {};
}

// For the main thread, as the count is unguarded. Each refusal goes through Fail, so the caller
// hears of it through the completion just like an answer.
void HttpClient::Send(HttpRequest request, Completion done) {
  static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  auto& s = State();
  // Counted before the checks because Deliver counts down for refusals too.
  ++s.inFlight;
  const uint64_t generation = s.generation.load();
  if (!curlReady) return Fail(generation, std::move(done), "the HTTP library could not start");
  if (SchemeOf(request.url).empty())
    return Fail(generation, std::move(done),
                fmt::format("not an http or https address: {}", Log::Address(request.url)));
  if (request.url.size() > kMaximumUrlBytes)
    return Fail(generation, std::move(done), fmt::format("address longer than {} bytes", kMaximumUrlBytes));
  // The explicit length of 4 is needed: the literal begins with a null character, which would
  // otherwise end it at once.
  if (request.url.find_first_of(std::string_view("\0\r\n ", 4)) != std::string::npos)
    return Fail(generation, std::move(done), "the address holds spaces or control characters");
  // This request is already in the count, so exactly kMaximumInFlight are let through.
  if (s.inFlight > kMaximumInFlight) return Fail(generation, std::move(done), "too many requests in flight");

  // Made on first use, and again by the first request after a Stop.
  if (!s.worker) {
    auto w = std::make_unique<Worker>();
    w->multi = curl_multi_init();
    if (!w->multi) return Fail(generation, std::move(done), "the HTTP library could not start");
    w->thread = std::thread(Run, w.get());
    s.worker = std::move(w);
  }
  auto job = std::make_unique<Job>();
  job->request = std::move(request);
  job->done = std::move(done);
  job->generation = generation;
  // The settings are read here for each request, so a change applies from the next one on.
  job->connectTimeoutMs = ClampedSetting(kConnectTimeoutSetting, kDefaultConnectTimeoutMs);
  job->timeoutMs = ClampedSetting(kTimeoutSetting, kDefaultTimeoutMs);
  job->caFile = Settings::Get(kCaFileSetting, "");
  {
    std::lock_guard lock(s.worker->mutex);
    s.worker->incoming.push_back(std::move(job));
  }
  curl_multi_wakeup(s.worker->multi);
}

size_t HttpClient::inFlightCount() { return State().inFlight; }

void HttpClient::Stop() {
  auto& s = State();
  s.Stop();
  // Moved on after the join, when the old worker can post no more: its answers carry, say, 1 while
  // new requests carry 2. Those answers return before counting down, so the count is set to zero
  // here.
  s.generation.fetch_add(1);
  s.inFlight = 0;
}

}  // namespace engine
