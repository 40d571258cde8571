#pragma once
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A real drumlin-server on a free loopback port, started for a test and stopped with it. Its
// request log (one line per request) is kept in a file the test reads.
class ServerProcess {
 public:
  // `args` go after "--data DIR --port PORT" (PORT 0 picks a free one). Fails the test (and leaves
  // url() empty) when the server does not come up within 20 s.
  explicit ServerProcess(std::vector<std::string> args = {}, int port = 0, std::string dataDir = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  const std::string& url() const { return _url; }
  int port() const { return _port; }
  const std::string& dataDir() const { return _dataDir; }
  // SIGTERM and wait: answers the exit status (-1 when killed by a signal). A server that has not
  // ended 20 s after the signal fails the test and is killed.
  int Stop();
  // SIGKILL and wait.
  void Kill();
  // SIGSTOP / SIGCONT: a server that accepts connections and never answers.
  void Pause();
  void Resume();
  // The request log so far, and the number of its lines that contain `text`.
  std::string Log() const;
  int CountLines(const std::string& text) const;

  // The drumlin-server beside the test binaries.
  static std::string Program();
  // A self-signed certificate for the names `subjectAltName` gives, made with openssl in `dir`:
  // writes cert.pem and key.pem there and answers whether it could (an openssl that has not ended
  // after 30 s fails the test).
  static bool MakeCertificate(const std::string& dir, const std::string& subjectAltName = "IP:127.0.0.1,DNS:localhost");
  // A fresh scratch folder, removed by nobody but the test that asked (see TempDir).
  static std::string MakeTempDir();

 private:
  int _pid = -1;
  int _port = 0;
  std::string _url;
  std::string _dataDir;
  std::string _logFile;
  bool _ownsData = false;
  bool _paused = false;
};

// A scratch folder removed when it goes.
class TempDir {
 public:
  TempDir() : _path(ServerProcess::MakeTempDir()) {}
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return _path; }
  std::string operator/(const std::string& name) const { return _path + "/" + name; }
  // Writes `text` to `name` in the folder and answers its path.
  std::string Write(const std::string& name, const std::string& text) const;

 private:
  std::string _path;
};

// A loopback port that refuses connections for as long as this lives: bound, never listening, so no
// other server can take it meanwhile.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }

 private:
  int _fd = -1;
  int _port = 0;
};

// Waits for the child `pid` to end, for at most `ceilingSeconds` of real time: its exit status (-1
// when a signal ended it), or kStillRunning. A child that never ends then fails its test with a
// message instead of hanging it until ctest's kill, which loses the test's output. A safety net
// for a hung child, never a measurement.
constexpr int kStillRunning = -2;
int WaitAtMost(int pid, double ceilingSeconds);

// Runs headless frames until `done` holds, sleeping a little between frames so that the network
// worker and the server get the machine; answers whether it held before a generous real-time
// ceiling (a safety net for a hung test, never a measurement).
bool PumpUntil(const std::function<bool()>& done, double ceilingSeconds = 30.0);

}  // namespace testing_support
