// The engine's HTTP client against a real drumlin-server on loopback: answers come back on the main
// thread, and every way a server can fail (refused, silent, untrusted, oversized) completes once with
// status 0 and the transport's text.
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <thread>

#include "engine/settings/Settings.h"
#include "support/EngineFixture.h"
#include "support/ServerProcess.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::PumpUntil;
using testing_support::ServerProcess;
using testing_support::TempDir;

class HttpClientTest : public testing_support::EngineTest {
 protected:
  void UseSettings(std::map<std::string, std::string> environment) {
    engine::Settings::Load(settingsDir / "none.json", environment);
  }
  // Sends one request and runs frames until it completes; counts completions.
  HttpResponse Fetch(HttpRequest request) {
    std::optional<HttpResponse> got;
    int calls = 0;
    HttpClient::Send(std::move(request), [&](HttpResponse r) {
      ++calls;
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      got = std::move(r);
    });
    EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(HttpClient::inFlightCount(), 0u);
    return got.value_or(HttpResponse{});
  }
  static HttpRequest Get(const std::string& url) { return {"GET", url, {}, {}}; }

  TempDir settingsDir;
  std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(HttpClientTest, AnAnswerComesBackWithItsStatusAndBody) {
  TempDir files;
  ServerProcess server({"--remote-config", files.Write("rc.json", R"({"ads_config":"{}"})")});
  const HttpResponse r = Fetch(Get(server.url() + "/remote-config"));
  EXPECT_EQ(r.status, 200) << r.error;
  EXPECT_EQ(r.body, R"({"ads_config":"{}"})");
  EXPECT_TRUE(r.error.empty());
  // A status other than 200 is an answer too, passed on as it is.
  const HttpResponse missing = Fetch(Get(server.url() + "/no-such-route"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_NE(missing.body.find("error"), std::string::npos);
}

// Each way of not answering completes once with status 0, the transport's text and no body, and
// the frame loop runs on.
TEST_F(HttpClientTest, EveryFailedTransferCompletesWithStatusZeroAndTheTransportText) {
  TempDir files;
  ASSERT_TRUE(ServerProcess::MakeCertificate(files.path()));
  std::string big = R"({"padding":")" + std::string(HttpClient::kMaximumBodyBytes, 'x') + R"("})";
  ServerProcess oversized({"--remote-config", files.Write("big.json", big)});
  ServerProcess silent;
  silent.Pause();
  testing_support::RefusingPort gone;
  const std::string goneUrl = gone.url();
  ServerProcess tls({"--cert", files / "cert.pem", "--key", files / "key.pem"});

  // Only the server that never answers meets a short time-out; every other case keeps the default,
  // so that a loaded machine (a TLS handshake can take longer than 300 ms there) cannot turn its
  // failure into a time-out.
  struct Case {
    const char* what;
    std::string url;
    const char* errorHas;
    const char* timeoutMs = nullptr;
  };
  const Case cases[] = {
      {"refused", goneUrl + "/remote-config", "onnect"},
      {"never answers", silent.url() + "/remote-config", "imed out", "300"},
      {"untrusted certificate", tls.url() + "/remote-config", "certificate"},
      {"oversized body", oversized.url() + "/remote-config", "larger than 1048576 bytes"},
      {"not http", "ftp://127.0.0.1/remote-config", "not an http or https address"},
      {"a file", "file:///etc/hostname", "not an http or https address"},
      {"a line break in the address", goneUrl + "/x\r\nHost: elsewhere", "spaces or control characters"},
      {"an address too long", goneUrl + "/" + std::string(HttpClient::kMaximumUrlBytes, 'a'), "longer than 8192"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> environment;
    if (c.timeoutMs) environment["DRUMLIN_HTTP_TIMEOUT_MS"] = c.timeoutMs;
    UseSettings(environment);
    const HttpResponse r = Fetch(Get(c.url));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
  }
}

// Verification stays on; a private authority is trusted only through the CA file setting.
TEST_F(HttpClientTest, AServerOfAPrivateAuthorityIsTrustedThroughTheCaFileSetting) {
  TempDir files;
  ASSERT_TRUE(ServerProcess::MakeCertificate(files.path()));
  ServerProcess tls({"--cert", files / "cert.pem", "--key", files / "key.pem"});
  ASSERT_EQ(tls.url().rfind("https://", 0), 0u) << tls.url();
  UseSettings({{"DRUMLIN_SERVER_CA_FILE", files / "cert.pem"}});
  EXPECT_EQ(Fetch(Get(tls.url() + "/remote-config")).status, 200);
  // Trusted, but made out to another name: the host name check refuses it.
  TempDir elsewhere;
  ASSERT_TRUE(ServerProcess::MakeCertificate(elsewhere.path(), "DNS:elsewhere.example"));
  ServerProcess misnamed({"--cert", elsewhere / "cert.pem", "--key", elsewhere / "key.pem"});
  UseSettings({{"DRUMLIN_SERVER_CA_FILE", elsewhere / "cert.pem"}});
  const HttpResponse r = Fetch(Get(misnamed.url() + "/remote-config"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.error.find("subject"), std::string::npos) << r.error;
}

// Redirects are followed within the request's scheme and nowhere else.
TEST_F(HttpClientTest, ARedirectIsFollowedOnlyWithinTheSameScheme) {
  TempDir files;
  ServerProcess target({"--remote-config", files.Write("rc.json", R"({"k":"v"})")});
  std::string https = target.url();
  https.replace(0, 4, "https");
  ServerProcess server({"--fault", "GET /same=302:" + target.url() + "/remote-config", "--fault",
                        "GET /secure=302:" + https + "/remote-config", "--fault", "GET /file=302:file:///etc/hostname",
                        "--fault", "GET /loop=302:/loop"});
  const HttpResponse same = Fetch(Get(server.url() + "/same"));
  EXPECT_EQ(same.status, 200) << same.error;
  EXPECT_EQ(same.body, R"({"k":"v"})");
  struct Case {
    const char* path;
    const char* errorHas;
  };
  for (const Case& c : {Case{"/secure", "rotocol"}, Case{"/file", "rotocol"}, Case{"/loop", "edirect"}}) {
    SCOPED_TRACE(c.path);
    const HttpResponse r = Fetch(Get(server.url() + c.path));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
  }
}

// A run that ends takes its requests with it: nothing completes into the next run.
TEST_F(HttpClientTest, ShutdownCancelsRequestsInFlightAndTheirCompletionsNeverRun) {
  ServerProcess silent;
  silent.Pause();
  int calls = 0;
  for (int i = 0; i < 3; ++i) HttpClient::Send(Get(silent.url() + "/remote-config"), [&](HttpResponse) { ++calls; });
  Frames(3);
  EXPECT_EQ(HttpClient::inFlightCount(), 3u);
  engine::Engine::Shutdown();
  engine::Engine::Init({});
  engine::SceneManager::CreateScene("Test");
  EXPECT_EQ(HttpClient::inFlightCount(), 0u);
  silent.Resume();
  TempDir files;
  ServerProcess next({"--remote-config", files.Write("rc.json", "{}")});
  EXPECT_EQ(Fetch(Get(next.url() + "/remote-config")).status, 200);
  EXPECT_EQ(calls, 0);
}

// Requests are bounded like answers: past the cap, a request fails at once instead of queueing.
TEST_F(HttpClientTest, RequestsPastTheInFlightCapFailAtOnce) {
  ServerProcess silent;
  silent.Pause();
  std::vector<std::string> refused;
  const size_t extra = 5;
  for (size_t i = 0; i < HttpClient::kMaximumInFlight + extra; ++i)
    HttpClient::Send(Get(silent.url() + "/remote-config"), [&](HttpResponse r) { refused.push_back(r.error); });
  Frames(2);
  ASSERT_EQ(refused.size(), extra);
  for (const auto& why : refused) EXPECT_EQ(why, "too many requests in flight");
  EXPECT_EQ(HttpClient::inFlightCount(), HttpClient::kMaximumInFlight);
}

TEST_F(HttpClientTest, TimeOutSettingsAreKeptWithinBounds) {
  // A time-out of 0 would mean none at all to curl; the client keeps at least 1 ms.
  ServerProcess silent;
  silent.Pause();
  UseSettings({{"DRUMLIN_HTTP_TIMEOUT_MS", "0"}});
  const HttpResponse r = Fetch(Get(silent.url() + "/remote-config"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.error.find("imed out"), std::string::npos) << r.error;
}

}  // namespace
