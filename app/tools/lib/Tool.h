#pragma once
// What every content tool shares around its own drawing: its command line, its checks and the writing
// of its files.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

namespace fs = std::filesystem;

// Input a tool cannot use (a file it cannot read or parse): the message says where and what.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one run makes: files by path under the output folder, in the order made, and any problems
// found in them. Nothing is written until the whole set is made and no problem was found.
class Files {
 public:
  void Add(const fs::path& relative, std::string bytes);
  // A fault in what was made (balloons inside each other, a count the design does not ask for).
  void Problem(std::string text) { _problems.push_back(std::move(text)); }

  struct File {
    fs::path relative;
    std::string bytes;
  };
  const std::vector<File>& files() const { return _files; }
  const std::vector<std::string>& problems() const { return _problems; }

 private:
  std::vector<File> _files;
  std::vector<std::string> _problems;
};

struct Tool {
  const char* name;   // "drumlin-levelgen"
  const char* usage;  // the arguments, as "RESOURCES_DIR [OUT_DIR]"
  const char* about;  // what it writes, for --help
  size_t required = 1;
  size_t optional = 0;
};

// Runs a tool: checks its arguments, makes its files and writes them under the last argument, each
// through a temporary file so that a failed run leaves every file either as it was or whole. Exit
// status 0 when written, 1 when something could not be read, made or written, 2 for wrong arguments.
int Run(const Tool& tool, int argc, char** argv,
        const std::function<void(const std::vector<fs::path>& args, Files& out)>& make);

}  // namespace tools
