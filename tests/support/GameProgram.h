/*
 * Runs the built game as a child process and returns its exit code, its output and its data
 * folder. Start blocks until the child ends and sets no time limit, so the arguments must make the
 * program finish by itself. The binary is found from the running test's own path in /proc, which
 * needs Linux.
 */
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// The game program of this build (the drumlin binary, one folder above the test binaries), run as a
// player or a script runs it.
struct GameProgram {
  struct Run {
    // Stays -1 if the program could not be started or was ended by a signal.
    int status = -1;
    std::string output;  // stdout and stderr
    std::filesystem::path dataDir;
  };

  static std::filesystem::path Binary() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path().parent_path() / "drumlin";
  }

  // One run with a fresh data folder `scratch`/`tag`-data (given as --data-dir).
  static Run Start(const std::filesystem::path& scratch, const std::string& tag, std::vector<std::string> args) {
    Run run;
    run.dataDir = scratch / (tag + "-data");
    const std::filesystem::path output = scratch / (tag + ".txt");
    std::filesystem::remove_all(run.dataDir);
    std::filesystem::create_directories(run.dataDir);
    args.insert(args.begin(), Binary().string());
    args.push_back("--data-dir");
    args.push_back(run.dataDir.string());
    std::vector<char*> raw;
    // These pointers reach into the strings of `args`, which must not change until the spawn is
    // done.
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the opening of stdout: stderr then shares that open file and its position, so
    // neither stream overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.output = ReadText(output);
    return run;
  }

  static std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

}  // namespace testing_support
