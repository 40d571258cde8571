// drumlin-server: the game-services server for local play and tests.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/server/Requests.h"
#include "app/server/Server.h"

namespace {

// Turns the command line into one server::Options value and hands it to server::Serve, whose
// result becomes the exit code. The arguments are read left to right, an option together with its
// value, and the first unacceptable one ends the program with code 2, so nothing is served on a
// half-read line. Numeric values pass through Number, and fault texts through server::ParseFault.
// Checks that concern missing or paired options wait until the loop is over, because options may
// come in any order.
constexpr const char* kUsage =
    "usage: drumlin-server --data DIR [options]\n"
    "\n"
    "The game-services server of Drumlin: player registration, rename, leaderboards, the audience\n"
    "rules per player, remote-configuration values and attribution conversion data, as JSON over\n"
    "HTTP or HTTPS. Players live in DIR/server.sqlite3 (SQLite, WAL): a registration that was\n"
    "answered survives a kill of the server. Ids only grow and are never given twice.\n"
    "\n"
    "options:\n"
    "  --data DIR              folder of the database (created when absent); required\n"
    "  --host HOST             address to listen on (default 127.0.0.1)\n"
    "  --port N                port, 1 to 65535, or 0 for any free port (default 0); the line\n"
    "                          \"drumlin-server: listening on http://HOST:PORT\" on stdout gives it\n"
    "  --rules FILE            audience rules: {\"default\": AUDIENCE, \"players\": {\"ID\": AUDIENCE}},\n"
    "                          AUDIENCE an object such as {\"interstitials\": [{\"positionId\": 8, ...}]}\n"
    "                          answered as written to GET /v4/games/players/audiencewelfare?playerId=ID\n"
    "  --remote-config FILE    {\"key\": \"value\", ...} answered to GET /remote-config\n"
    "  --attribution FILE      {\"default\": DATA, \"installs\": {\"AFID\": DATA}} answered to\n"
    "                          GET /attribution/conversion?afid=AFID (404 when neither applies)\n"
    "  --cert FILE --key FILE  serve HTTPS with this certificate chain and private key (PEM)\n"
    "  --threads N             worker threads, 1 to 1024 (default 64; one per open connection)\n"
    "  --fault 'METHOD PATH=STATUS[:BODY]'\n"
    "                          answer that route with STATUS and BODY instead (repeatable): a\n"
    "                          failing server for clients' tests, e.g. 'POST /v3/games/players=500';\n"
    "                          BODY \"@FILE\" answers that file's content; a 3xx STATUS sends BODY\n"
    "                          as the Location header\n"
    "  --help                  this text\n"
    "\n"
    "routes (game routes need the header \"pn\" with the game's package identifier):\n"
    "  POST /v3/games/players                                   register a player\n"
    "  POST /v3/games/players/name                              {\"playerId\", \"name\"}: rename\n"
    "  GET  /v3/games/leaderboards/ID/scopes/SCOPE[/friends|/country]\n"
    "                                                           ?limit&aboveCount&playerId&class&country\n"
    "  POST /v3/games/leaderboards/ID/add | /update            {\"playerId\", \"score\", \"class\"?, \"metadata\"?}\n"
    "  GET  /v3/games/leaderboards/ID/scopes/periodically/info  {\"remainSeconds\"}\n"
    "  GET  /v4/games/players/audiencewelfare?playerId=ID\n"
    "  GET  /remote-config    GET /attribution/conversion?afid=ID\n"
    "SCOPE is lifetime, monthly (UTC month) or periodically (weeks from Monday 00:00 UTC).\n"
    "Bad input (not JSON, missing or mistyped fields, unknown player, bodies over 64 KB) gets a 4xx\n"
    "with {\"error\": \"...\"} and stores nothing. One line per request goes to stderr. SIGTERM or\n"
    "SIGINT stops the server cleanly (exit 0). Exit 1: cannot start (bad file, port taken);\n"
    "exit 2: bad arguments.\n";

// Writes `out` even when it returns false, so a caller may use it only after true. strtol clamps
// an overflowing number to the ends of long, which the range check then turns down for the limits
// used here.
bool Number(const char* text, long min, long max, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  // The whole text must be consumed: "80x" leaves `end` at the 'x' and fails. Empty text needs its
  // own test, since it parses as 0 with `end` on the terminator, and 0 is a valid --port.
  return *text && end && *end == 0 && out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  server::Options o;
  // Returns the exit code as well as printing, so a failed check can leave main in one statement.
  auto usage = [](const std::string& why) {
    std::fprintf(stderr, "drumlin-server: %s (see --help)\n", why.c_str());
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Tested before a value is demanded, because this option takes none and may stand last.
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // From here on each option needs a value, so an argument with nothing after it is an error;
    // rfind at position 0 is a prefix test that picks the message.
    if (i + 1 >= argc) return usage(a.rfind("--", 0) == 0 ? a + " needs a value" : "unexpected argument " + a);
    // Steps past the value so that the loop's own increment lands on the next option. The value is
    // taken as it stands, even if it begins with "--".
    const char* v = argv[++i];
    long n = 0;
    if (a == "--data") {
      o.dataDir = v;
    } else if (a == "--host") {
      o.host = v;
    } else if (a == "--port") {
      if (!Number(v, 0, 65535, n)) return usage("--port must be from 0 to 65535");
      o.port = static_cast<int>(n);
    } else if (a == "--threads") {
      if (!Number(v, 1, 1024, n)) return usage("--threads must be from 1 to 1024");
      o.threads = static_cast<int>(n);
    } else if (a == "--rules") {
      o.rulesFile = v;
    } else if (a == "--remote-config") {
      o.remoteConfigFile = v;
    } else if (a == "--attribution") {
      o.attributionFile = v;
    } else if (a == "--cert") {
      o.certFile = v;
    } else if (a == "--key") {
      o.keyFile = v;
    } else if (a == "--fault") {
      server::Fault f;
      std::string why;
      if (!server::ParseFault(v, f, why)) return usage("--fault " + std::string(v) + ": " + why);
      // Repeated faults add up in the order given, whereas any other option given twice keeps its
      // last value.
      o.faults.push_back(f);
    } else {
      return usage("unknown option " + a);
    }
  }
  // Also catches an explicitly empty value.
  if (o.dataDir.empty()) return usage("--data DIR is required");
  // True when exactly one of the two is set; both or neither pass.
  if (o.certFile.empty() != o.keyFile.empty()) return usage("--cert and --key go together");
  return server::Serve(o);
}
