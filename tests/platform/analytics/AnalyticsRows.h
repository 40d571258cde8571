/*
 * Loads a whole analytics database into memory, so that tests can compare plain strings. The
 * constructor opens the file read-only, copies the events with their parameters and then the user
 * properties, and closes the file again; the lookups work on those copies. An object is therefore
 * a snapshot, and rows written later need a new one. A file that cannot be opened or queried gives
 * empty lists, not an error.
 */
#pragma once
// The rows of an analytics store file, read back with SQLite as a person would query it.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct StoredParam {
  std::string name, type, sqliteType, value;
};
struct StoredEvent {
  std::string time, service, name;
  std::vector<StoredParam> params;
  // The marker for a missing parameter differs from the "NULL" that a stored SQL null reads as, so
  // a test can tell the two apart.
  std::string Value(const std::string& param) const {
    for (auto& p : params)
      if (p.name == param) return p.value;
    return "<absent>";
  }
};
struct StoredProperty {
  std::string time, service, name, value;
};

// SQLite converts a number to text here, so a real 0.25 reads as "0.25". A null pointer stands for
// SQL null and must not reach std::string.
inline std::string Column(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t ? t : "NULL";
}

// Every event with its parameters in order, and every user-property row, oldest first.
struct AnalyticsRows {
  explicit AnalyticsRows(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      // A failed open can still hand back a handle that has to be closed; closing a null one does
      // nothing.
      sqlite3_close(db);
      return;
    }
    sqlite3_stmt* st = nullptr;
    // The left join keeps an event without parameters as one row with a null parameter name, while
    // an event with three parameters comes as three rows with the same id.
    sqlite3_prepare_v2(db,
                       "SELECT e.id, e.time_utc, e.service, e.name, p.name, p.type, typeof(p.value), p.value "
                       "FROM events e LEFT JOIN event_params p ON p.event_id = e.id ORDER BY e.id, p.position",
                       -1, &st, nullptr);
    int64_t last = -1;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      const int64_t id = sqlite3_column_int64(st, 0);
      // A new event starts where the id changes, which works only because the rows are ordered by
      // event id.
      if (id != last) events.push_back({Column(st, 1), Column(st, 2), Column(st, 3), {}});
      last = id;
      if (sqlite3_column_type(st, 4) != SQLITE_NULL)
        events.back().params.push_back({Column(st, 4), Column(st, 5), Column(st, 6), Column(st, 7)});
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT time_utc, service, name, value FROM user_properties ORDER BY id", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
      properties.push_back({Column(st, 0), Column(st, 1), Column(st, 2), Column(st, 3)});
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  std::vector<std::string> Names(const std::string& service = "firebase") const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.service == service) out.push_back(e.name);
    return out;
  }
  std::vector<StoredEvent> Of(const std::string& name) const {
    std::vector<StoredEvent> out;
    for (auto& e : events)
      if (e.name == name) out.push_back(e);
    return out;
  }
  // The scan runs on to the end, so the latest row for the name and service wins.
  std::string Property(const std::string& name, const std::string& service = "firebase") const {
    std::string value = "<absent>";
    for (auto& p : properties)
      if (p.name == name && p.service == service) value = p.value;
    return value;
  }

  std::vector<StoredEvent> events;
  std::vector<StoredProperty> properties;
};

}  // namespace testing_support
