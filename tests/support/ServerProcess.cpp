/*
 * Starts the server program for tests, learns its address from the first line it prints, and
 * stops, kills, pauses or resumes it by signal. Children go through Spawn and are reaped by Wait
 * or WaitAtMost, and _pid is positive only while there is a child to signal or reap. Waits for a
 * child to start or stop have real-time ceilings, so a hung child fails the test instead of
 * blocking it. Small helpers supply temporary folders, a certificate, a port that refuses
 * connections and a frame pump.
 */
#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Engine.h"

extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;

namespace {

// Returns the child's pid, or -1 if it could not start. A negative stdoutFd discards the output,
// stdin is empty, and stderr is appended to the given file. The program is looked up in PATH when
// its name has no slash, as with openssl.
int Spawn(const std::vector<std::string>& args, int stdoutFd, const std::string& stderrFile) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Blocks until the child ends, trying again when a signal interrupts the wait. The callers here
// use it after SIGKILL, so the wait is short. A child ended by a signal gives -1.
int Wait(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Generous real-time ceilings, safety nets for a hung child and never measurements.
constexpr double kStartSeconds = 20;
constexpr double kStopSeconds = 20;
constexpr double kCertificateSeconds = 30;

}  // namespace

// Asks every 5 ms without blocking. On kStillRunning the child has not been reaped, so the caller
// must still kill it and wait for it, as MakeCertificate and Stop do. The deadline is checked
// after waitpid, so a child that has already ended is reported even when time is up.
int WaitAtMost(int pid, double ceilingSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(ceilingSeconds);
  for (;;) {
    int status = 0;
    const int r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) return kStillRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string ServerProcess::Program() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "drumlin-server").string();
}

std::string ServerProcess::MakeTempDir() {
  std::string templ = (fs::temp_directory_path() / "drumlin-net-XXXXXX").string();
  if (!mkdtemp(templ.data())) return {};
  return templ;
}

// Makes a self-signed P-256 certificate valid for two days, with a key that has no passphrase.
// True needs both an exit code of 0 and the certificate file.
bool ServerProcess::MakeCertificate(const std::string& dir, const std::string& subjectAltName) {
  const int pid = Spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                         "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=" + subjectAltName,
                         "-keyout", dir + "/key.pem", "-out", dir + "/cert.pem"},
                        -1, dir + "/openssl.log");
  if (pid <= 0) return false;
  const int status = WaitAtMost(pid, kCertificateSeconds);
  if (status == kStillRunning) {
    kill(pid, SIGKILL);
    Wait(pid);
    ADD_FAILURE() << "openssl did not make a certificate within " << kCertificateSeconds << " s";
    return false;
  }
  return status == 0 && fs::exists(dir + "/cert.pem");
}

ServerProcess::ServerProcess(std::vector<std::string> args, int port, std::string dataDir) {
  // Only a folder made here is deleted by the destructor. A caller's own folder stays, so another
  // server can be started on the same data.
  _ownsData = dataDir.empty();
  _dataDir = _ownsData ? MakeTempDir() : dataDir;
  // The log gets a temporary folder to itself, which lets the destructor remove the log's whole
  // parent folder.
  _logFile = MakeTempDir() + "/server.log";
  std::vector<std::string> all = {Program(), "--data", _dataDir, "--port", std::to_string(port)};
  all.insert(all.end(), args.begin(), args.end());
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  _pid = Spawn(all, fds[1], _logFile);
  // The parent's copy of the write end must go, or a server that dies early would never bring end
  // of file and the read below would wait out the ceiling.
  close(fds[1]);
  if (_pid < 0) {
    close(fds[0]);
    ADD_FAILURE() << "cannot start " << Program();
    return;
  }
  // The first line says where it listens.
  std::string line;
  char c = 0;
  pollfd p{fds[0], POLLIN, 0};
  // One deadline covers the whole line: each poll gets only the milliseconds left, never less than
  // 0, since a negative value would wait for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
  auto msLeft = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
  };
  while (line.find('\n') == std::string::npos && poll(&p, 1, msLeft()) > 0 && read(fds[0], &c, 1) == 1) line += c;
  close(fds[0]);
  const std::string marker = "listening on ";
  const size_t at = line.find(marker);
  if (at == std::string::npos) {
    // _pid is kept here, so the destructor still ends a server that runs but never said where it
    // listens.
    ADD_FAILURE() << "drumlin-server did not start: " << line << Log();
    return;
  }
  _url = line.substr(at + marker.size());
  while (!_url.empty() && (_url.back() == '\n' || _url.back() == '\r')) _url.pop_back();
  // The port follows the last colon; an earlier one belongs to the URL's scheme.
  _port = std::atoi(_url.substr(_url.rfind(':') + 1).c_str());
}

ServerProcess::~ServerProcess() {
  if (_pid > 0) {
    if (_paused) kill(_pid, SIGCONT);
    kill(_pid, SIGKILL);
    Wait(_pid);
  }
  std::error_code ec;
  fs::remove_all(fs::path(_logFile).parent_path(), ec);
  if (_ownsData) fs::remove_all(_dataDir, ec);
}

// A paused server is resumed first, as a stopped process does not act on SIGTERM until it
// continues. Returns the exit code, or -1 if no server ran or a signal ended it.
int ServerProcess::Stop() {
  if (_pid <= 0) return -1;
  if (_paused) Resume();
  kill(_pid, SIGTERM);
  int status = WaitAtMost(_pid, kStopSeconds);
  if (status == kStillRunning) {
    ADD_FAILURE() << "drumlin-server did not stop within " << kStopSeconds << " s of SIGTERM; killed\n" << Log();
    kill(_pid, SIGKILL);
    status = Wait(_pid);
  }
  // The pid has been reaped and the system may use it again, so later calls and the destructor
  // must not signal it.
  _pid = -1;
  return status;
}

// Ends the server with no chance to finish its work. The data folder stays until the destructor,
// so what had been written can still be examined.
void ServerProcess::Kill() {
  if (_pid <= 0) return;
  kill(_pid, SIGKILL);
  Wait(_pid);
  _pid = -1;
}

// kill() of pid -1 would signal every process of the user: only a server that runs is signalled.
void ServerProcess::Pause() {
  if (_pid <= 0) return (void)(ADD_FAILURE() << "Pause: no drumlin-server runs");
  kill(_pid, SIGSTOP);
  _paused = true;
}

void ServerProcess::Resume() {
  if (_pid <= 0) return (void)(ADD_FAILURE() << "Resume: no drumlin-server runs");
  kill(_pid, SIGCONT);
  _paused = false;
}

std::string ServerProcess::Log() const {
  std::ifstream in(_logFile);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int ServerProcess::CountLines(const std::string& text) const {
  std::istringstream in(Log());
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

// Binds a loopback port but never listens on it, so connections are refused while the open socket
// keeps others from taking the port. The address leaves the port at 0, which lets the system
// choose, and getsockname reads the choice back.
RefusingPort::RefusingPort() {
  _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (_fd < 0 || bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    ADD_FAILURE() << "cannot bind a loopback port";
  _port = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
  if (_fd >= 0) close(_fd);
}

TempDir::~TempDir() {
  // The form with an error code does not throw on a failed removal, which matters in a destructor.
  std::error_code ec;
  if (!_path.empty()) fs::remove_all(_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
  const std::string file = _path + "/" + name;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// Tests the condition before the first frame, so one that already holds costs no frame, and before
// the deadline, so a late success still counts.
bool PumpUntil(const std::function<bool()>& done, double ceilingSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(ceilingSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine::Engine::RunFrames(1);
    // Frames can run faster than real time; the short sleep gives the server process time to
    // answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
