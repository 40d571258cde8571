// The content tools run as the programs they are: regenerating everything into a scratch folder gives
// content/resources byte for byte, and bad arguments or an output folder that cannot be written fail
// with a message saying what and where.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Start changes into the scratch folder before it runs a tool, so both of these paths have to be
// absolute: a relative one would be looked up under scratch.
const fs::path kToolsDir = DRUMLIN_TOOLS_DIR;
const fs::path kResources = DRUMLIN_RESOURCES_DIR;

// The flag decides the argument list Generate builds, and nothing else in these tests depends on
// the kind of tool.
struct Tool {
  const char* name;
  bool readsResources;  // takes RESOURCES_DIR to read from and OUT_DIR to write to
};

// Every test that loops over the tools takes them from here. A generator left out would have its
// files in the folders below reported as content no tool writes.
const Tool kTools[] = {{"drumlin-levelgen", false}, {"drumlin-enemygen", false}, {"drumlin-bossgen", false},
                       {"drumlin-icongen", true},   {"drumlin-uigen", false},    {"drumlin-sfxgen", false},
                       {"drumlin-gungen", false},   {"drumlin-adgen", false}};

// Folders that only the tools write: a file there that no tool writes any more is stale.
// (Ads/ is not one of them: it holds hand-written ad settings beside the campaign adgen writes.)
const char* const kGeneratedFolders[] = {"Bosses",         "Enemies",     "Maps",   "Materials/Ads", "Materials/Enemy",
                                         "Materials/Guns", "Meshes/Guns", "Sounds", "Textures"};

// Binary mode and stream-buffer iterators keep each byte, whitespace included. A file that cannot
// be opened reads as an empty string rather than as an error.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes one shell word of any text. A quote inside closes the word, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'. An empty string becomes '', which still reaches the
// tool as an argument.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The status stays -1 unless the command exited normally, so it can match none of the exit codes
// the tests expect.
struct Outcome {
  int status = -1;
  std::string err;
};

class ContentTools : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "drumlin-tools-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so the pattern is a writable string and
    // holds the real folder name only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of TearDown.
    fs::remove_all(scratch, ec);
  }

  // Runs one tool through the shell and waits for it. Its standard output is dropped, and its
  // error text goes through a file in scratch that each run overwrites, so an Outcome holds the
  // messages of its own run only.
  Outcome Start(const std::string& tool, const std::vector<std::string>& args) const {
    // From the scratch folder, so a tool that took "" for a folder would not write into the tree.
    std::string command = "cd " + Quote(scratch.string()) + " && " + Quote((kToolsDir / tool).string());
    for (const std::string& a : args) command += " " + Quote(a);
    const fs::path err = scratch / "stderr.txt";
    command += " >/dev/null 2>" + Quote(err.string());
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it has to be unpacked. A tool the
    // shell cannot find gives 127, which also fails every check here.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(err)};
  }

  // Every tool's own arguments for writing under `out`.
  Outcome Generate(const Tool& tool, const fs::path& out) const {
    // The folder to read comes first and the one to write second.
    if (tool.readsResources) return Start(tool.name, {kResources.string(), out.string()});
    return Start(tool.name, {out.string()});
  }

  fs::path scratch;
};

// Compares both ways: each file the tools write must equal the one in content, and each file in
// the generated folders must have been written.
TEST_F(ContentTools, RegeneratingGivesTheCommittedContentByteForByte) {
  // Nothing creates this folder beforehand, so the tools have to make it themselves. They all
  // write into the same tree, as they do in content.
  const fs::path out = scratch / "resources";
  for (const Tool& tool : kTools) {
    const Outcome run = Generate(tool, out);
    // Stops at the first tool that fails, since a half-filled tree would only add a long list of
    // missing files to the real cause.
    ASSERT_EQ(run.status, 0) << tool.name << ": " << run.err;
  }

  std::vector<std::string> problems;
  std::set<fs::path> written;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = entry.path().lexically_relative(out);
    // Recorded before the comparison, so a file whose bytes differ is reported once and not again
    // as one that no tool writes. Relative paths let the two trees share a key.
    written.insert(rel);
    const fs::path committed = kResources / rel;
    if (!fs::exists(committed)) {
      problems.push_back(rel.string() + ": written by a tool but not in content");
      continue;
    }
    const std::string made = ReadBytes(entry.path()), kept = ReadBytes(committed);
    if (made == kept) continue;
    // Finds the first byte that differs. When one file is the beginning of the other, this ends at
    // the shorter length: "abc" against "abcd" gives byte 3.
    size_t at = 0;
    while (at < made.size() && at < kept.size() && made[at] == kept[at]) ++at;
    std::ostringstream s;
    s << rel.string() << ": differs from content at byte " << at << " (" << made.size() << " bytes written, "
      << kept.size() << " committed)";
    problems.push_back(s.str());
  }
  for (const char* folder : kGeneratedFolders)
    for (const auto& entry : fs::recursive_directory_iterator(kResources / folder))
      if (entry.is_regular_file() && !written.contains(entry.path().lexically_relative(kResources)))
        problems.push_back(entry.path().lexically_relative(kResources).string() + ": in content but no tool writes it");

  // Problems are gathered and reported together, so one run shows every file that needs attention.
  std::string report;
  for (const std::string& p : problems) report += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << problems.size() << " files do not match:" << report;
}

TEST_F(ContentTools, WrongArgumentsPrintTheUsage) {
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    // No argument is too few and three are too many for either kind of tool. The last list is one
    // empty argument, not an empty list.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}, std::vector<std::string>{""}}) {
      const Outcome run = Start(tool.name, args);
      // Exit code 2 means the command line was wrong; the tests below expect 1 when the arguments
      // are fine but the work cannot be done.
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find(std::string("usage: ") + tool.name), std::string::npos) << run.err;
    }
  }
}

TEST_F(ContentTools, AnOutputFolderThatCannotBeMadeIsNamed) {
  // A plain file in the middle of the path stops the folder from being made whatever rights the
  // user has, which removing write permission would not do for root. The temporary stream closes
  // at the end of the statement, so the file is there before any tool runs.
  std::ofstream(scratch / "blocked") << "a file where a folder should be";
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const Outcome run = Generate(tool, scratch / "blocked" / "resources");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(std::string(tool.name) + ": "), std::string::npos) << run.err;
    // Only the blocked part of the path is looked for, so a tool may name that or a folder below
    // it.
    EXPECT_NE(run.err.find((scratch / "blocked").string()), std::string::npos) << run.err;
  }
}

// icongen reads the gun catalogue, meshes and materials: what is wrong with them is named with the file,
// and nothing is written.
TEST_F(ContentTools, IcongenNamesTheFileItCannotUse) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;  // under the resources folder
    // Each of these must appear somewhere in the error text: the file at fault, then a word or
    // phrase about what is wrong.
    std::vector<const char*> said;
  };
  // A valid catalogue with one gun. Its mesh and material are named without an extension, while
  // the files below carry .json.
  const char* const catalogue =
      R"({"guns": [{"gunName": "G", "mesh": "Meshes/G", "gunColorMaterial": "Materials/G"}]})";
  // Later cases supply good versions of the files read earlier, so icongen gets past those and
  // stops at the one under test.
  const Case cases[] = {
      {"no catalogue", {}, {"Guns/GunData.json", "cannot be read"}},
      {"a catalogue that is not JSON", {{"Guns/GunData.json", "{\"guns\": ["}}, {"Guns/GunData.json", "parse error"}},
      {"a catalogue without guns", {{"Guns/GunData.json", "{}"}}, {"Guns/GunData.json", "guns"}},
      {"a gun without a mesh",
       {{"Guns/GunData.json", R"({"guns": [{"gunName": "G"}]})"}},
       {"Guns/GunData.json", "mesh"}},
      {"a mesh that is not there", {{"Guns/GunData.json", catalogue}}, {"Meshes/G.json", "cannot be read"}},
      {"a mesh part of a shape icons do not draw",
       {{"Guns/GunData.json", catalogue}, {"Meshes/G.json", R"({"parts": [{"shape": "Quad"}]})"}},
       {"Meshes/G.json", "\"Quad\""}},
      {"a colour that is not a number",
       {{"Guns/GunData.json", catalogue},
        {"Meshes/G.json", R"({"parts": [{"shape": "Box"}]})"},
        {"Materials/G.json", R"({"colors": {"_BaseColor": ["red", 0, 0, 1]}})"}},
       {"Materials/G.json", "number"}},
      {"a palette that is not an image",
       {{"Guns/GunData.json", catalogue},
        {"Meshes/G.json", R"({"parts": [{"shape": "Box", "uvOffset": [0.5, 0.5], "uvScale": [0, 0]}]})"},
        {"Materials/G.json", R"({"textures": {"_BaseMap": "Textures/P"}})"},
        {"Textures/P.png", "not a picture"}},
       {"Textures/P.png", "not a PNG image"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path resources = scratch / "resources", out = scratch / "out";
    // Clears the files of the case before, so none can stand in for one this case leaves out. The
    // first case runs with no resources folder at all.
    fs::remove_all(resources);
    for (const auto& [name, text] : c.files) {
      fs::create_directories((resources / name).parent_path());
      std::ofstream(resources / name) << text;
    }
    const Outcome run = Start("drumlin-icongen", {resources.string(), out.string()});
    EXPECT_EQ(run.status, 1);
    for (const char* said : c.said) EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    // The output folder is never cleared between cases, because no case may create it.
    EXPECT_FALSE(fs::exists(out)) << "nothing is written when the input cannot be used";
  }
}

}  // namespace
