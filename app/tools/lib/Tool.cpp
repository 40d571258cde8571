/*
 * Takes a tool from its command line to files on disk. Run checks the words, lets make fill a
 * Files with bytes and problems, and only then passes each entry to WriteFile. A single problem
 * stops the whole set before anything is written. A failure during writing ends the run with
 * status 1, but files already replaced keep their new content.
 */
#include "app/tools/lib/Tool.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tools {

void Files::Add(const fs::path& relative, std::string bytes) { _files.push_back({relative, std::move(bytes)}); }

namespace {

void Usage(const Tool& tool, std::FILE* to) {
  std::fprintf(to, "usage: %s %s\n%s\n", tool.name, tool.usage, tool.about);
}

// The new bytes go to a file beside the old one and replace it in one rename.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) throw Error("cannot create " + file.parent_path().string() + ": " + ec.message());
  fs::path part = file;
  // Staying in the target's own folder keeps the rename within one file system.
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk shows up in the check below and not after the
    // rename.
    out.close();
    if (!out) {
      const std::string why = std::strerror(errno);
      fs::remove(part, ec);
      throw Error("cannot write " + file.string() + ": " + why);
    }
  }
  fs::rename(part, file, ec);
  if (ec) {
    // The message is copied first because remove overwrites ec.
    const std::string why = ec.message();
    fs::remove(part, ec);
    throw Error("cannot write " + file.string() + ": " + why);
  }
}

}  // namespace

int Run(const Tool& tool, int argc, char** argv,
        const std::function<void(const std::vector<fs::path>& args, Files& out)>& make) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
    Usage(tool, stdout);
    return 0;
  }
  // With one required and one optional word, one or two are accepted. Empty words are refused too,
  // as they would become empty paths.
  bool ok = words.size() >= tool.required && words.size() <= tool.required + tool.optional;
  for (const std::string& w : words) ok = ok && !w.empty();
  if (!ok) {
    Usage(tool, stderr);
    return 2;
  }
  const std::vector<fs::path> args(words.begin(), words.end());
  try {
    Files out;
    make(args, out);
    if (!out.problems().empty()) {
      for (const std::string& p : out.problems()) std::fprintf(stderr, "%s: %s\n", tool.name, p.c_str());
      std::fprintf(stderr, "%s: nothing written\n", tool.name);
      return 1;
    }
    // The last word is the output root, so a tool given only its input folder writes back under
    // that folder.
    for (const Files::File& f : out.files()) WriteFile(args.back() / f.relative, f.bytes);
    std::printf("%s: wrote %zu files under %s\n", tool.name, out.files().size(), args.back().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool.name, e.what());
    return 1;
  }
}

}  // namespace tools
