#pragma once
// Runs the drumlin program for the replay tests and reads the store a run left.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace replay_support {

namespace fs = std::filesystem;

struct GameRun {
  int status = -1;
  std::string out, err;
};

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game of this build (beside the tests folder), run with `args`; stdout and stderr kept.
inline GameRun Drumlin(const fs::path& scratch, std::vector<std::string> args) {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "drumlin";
  args.insert(args.begin(), program.string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = scratch / "stdout", err = scratch / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  GameRun r;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return r;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(out);
  r.err = ReadText(err);
  return r;
}

// The line of `out` that starts with `prefix`, without the machine-time line that follows it.
inline std::string LineStarting(const std::string& out, const std::string& prefix) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

// Every key of the store in a data folder with its value, one "key=value" line each, in key order.
inline std::string Store(const fs::path& data) {
  sqlite3* db = nullptr;
  std::string dump;
  if (sqlite3_open_v2((data / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // The install's own random identity ("device_install_id") is not state a replay reaches: a replay is
    // a fresh install, so it has an id of its own.
    if (sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM kv WHERE key <> 'device_install_id' ORDER BY key", -1,
                           &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        dump += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "=" +
                reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + "\n";
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return dump;
}

}  // namespace replay_support
