/*
 * Reads a JSON file whole, checks its shape and hands back the parsed value unchanged. Each Load
 * function goes through ReadJsonFile first and then checks the members it expects, so the types at
 * the checked levels can be relied on afterwards. The first problem found ends the load with an
 * exception from Fail; whatever lies deeper than the checked objects passes through unexamined.
 */
#include "app/server/ServerFiles.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace server {
namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw std::runtime_error(file + ": " + what);
}

// An absent member passes, since the maps are optional. With keysArePlayerIds a key must be 1 to
// 19 decimal digits: "42" passes, "" and "-1" fail.
void CheckObjectMap(const std::string& file, const json& j, const char* member, bool keysArePlayerIds) {
  auto it = j.find(member);
  if (it == j.end()) return;
  if (!it->is_object()) Fail(file, std::string("/") + member + ": expected an object");
  for (const auto& [key, value] : it->items()) {
    if (keysArePlayerIds) {
      if (key.empty() || key.size() > 19 || key.find_first_not_of("0123456789") != std::string::npos)
        Fail(file, std::string("/") + member + "/" + key + ": expected a player id (digits) as the key");
    }
    if (!value.is_object()) Fail(file, std::string("/") + member + "/" + key + ": expected an object");
  }
}

void CheckTop(const std::string& file, const json& j, std::initializer_list<const char*> known) {
  if (!j.is_object()) Fail(file, "expected a JSON object");
  for (const auto& [key, value] : j.items()) {
    bool ok = false;
    for (const char* k : known) ok = ok || key == k;
    if (!ok) Fail(file, "/" + key + ": unknown member");
  }
}

}  // namespace

json ReadJsonFile(const std::string& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) Fail(file, "cannot read the file");
  // Turns away directories and pipes before the open, which could block on a pipe.
  if (!S_ISREG(st.st_mode)) Fail(file, "not a regular file");
  if (static_cast<size_t>(st.st_size) > kMaximumDataFileBytes) Fail(file, "larger than 16 MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot read the file");
  std::ostringstream text;
  text << in.rdbuf();
  // The false turns exceptions off, so bad syntax comes back as a discarded value and is reported
  // with the file's name like the other failures.
  json j = json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) Fail(file, "not JSON");
  return j;
}

json LoadRules(const std::string& file) {
  json j = ReadJsonFile(file);
  CheckTop(file, j, {"default", "players"});
  if (auto it = j.find("default"); it != j.end() && !it->is_object()) Fail(file, "/default: expected an object");
  CheckObjectMap(file, j, "players", true);
  return j;
}

json LoadRemoteConfig(const std::string& file) {
  json j = ReadJsonFile(file);
  if (!j.is_object()) Fail(file, "expected a JSON object of keys to string values");
  for (const auto& [key, value] : j.items())
    if (!value.is_string()) Fail(file, "/" + key + ": expected a string");
  return j;
}

json LoadAttribution(const std::string& file) {
  json j = ReadJsonFile(file);
  CheckTop(file, j, {"default", "installs"});
  // Unlike in the rules file, an explicit null is accepted here.
  if (auto it = j.find("default"); it != j.end() && !it->is_object() && !it->is_null())
    Fail(file, "/default: expected an object or null");
  CheckObjectMap(file, j, "installs", false);
  return j;
}

}  // namespace server
