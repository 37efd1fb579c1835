#include "engine/services/preferences.h"

#include <sqlite3.h>

#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

// The numbers equal the positions in the Value variant: bindAndStep stores value.index() and load
// reads it back through these names. Reordering either would make existing files load as the wrong
// kind.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2 };

const char* kindName(std::size_t index) {
  switch (index) {
    case 0: return "an integer";
    case 1: return "a float";
    default: return "a text";
  }
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// The value column has no declared type, so SQLite stores what is bound without converting it, and
// kind alone says how to read it back.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL CHECK(kind IN (0, 1, 2)),"
    "  value NOT NULL"
    ") WITHOUT ROWID;";

}  // namespace

Preferences::Preferences(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

// Statements go first, because sqlite3_close refuses with SQLITE_BUSY while one is alive. Null
// pointers are no-ops here, so a half-prepared store can be destroyed too.
Preferences::~Preferences() {
  for (sqlite3_stmt* s : {upsert_, remove_, clear_, begin_, commit_, rollback_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

PreferencesOpenResult Preferences::open(const std::filesystem::path& file, PreferencesOptions options) {
  PreferencesOpenResult result;
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    result.error = "cannot open preferences " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return result;
  }
  // The store owns db from here on, so the failure return below closes it through the destructor.
  std::unique_ptr<Preferences> store(new Preferences(db, file));
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  std::string error;
  // The schema must exist before prepare, since SQLite resolves table names while compiling.
  // prepare and load leave error empty, hence the fallback below.
  if (!exec(db, "PRAGMA journal_mode=WAL;", error) || !exec(db, "PRAGMA synchronous=NORMAL;", error) ||
      !exec(db, kSchema, error) || !store->prepare() || !store->load()) {
    if (error.empty()) error = sqlite3_errmsg(db);
    // Extended codes keep the primary code in the low byte: 779 (SQLITE_CORRUPT_INDEX) & 0xff
    // gives 11, SQLITE_CORRUPT. A lock or a full disk leaves damaged false, so the caller does not
    // move the file away.
    const int code = sqlite3_errcode(db) & 0xff;
    result.damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    result.error = "cannot open preferences " + file.string() + ": " + error;
    return result;
  }
  result.store = std::move(store);
  return result;
}

std::unique_ptr<Preferences> Preferences::inMemory() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<Preferences> store(new Preferences(db, {}));
  std::string error;
  if (!db || !exec(db, kSchema, error) || !store->prepare())
    log::errorf("in-memory preferences failed: {}", db ? sqlite3_errmsg(db) : "out of memory");
  return store;
}

namespace {

// A read-only, immutable URI for the file: nothing is written beside it (no WAL, no lock files).
std::string immutableUri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    // These characters have a meaning in a URI and are percent-escaped: '#' is 0x23 and becomes
    // %23. A bare '?' would start the query part.
    if (c == '%' || c == '?' || c == '#') {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[(c >> 4) & 0xf];
      uri += hex[c & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

std::unique_ptr<Preferences> Preferences::inMemoryCopyOf(const std::filesystem::path& file) {
  std::unique_ptr<Preferences> copy = inMemory();
  std::error_code ec;
  if (const auto size = std::filesystem::file_size(file, ec); ec || size == 0) return copy;  // nothing saved yet
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(immutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    // load compiles its own query, so the reader works without prepare(). It owns db now; without
    // the reset below, the final sqlite3_close would close the same connection twice.
    Preferences reader(db, file);
    db = nullptr;  // the reader closes it
    if (reader.load()) {
      std::vector<std::pair<std::string, Value>> values(reader.values_.begin(), reader.values_.end());
      if (copy->writeValues(values, "copy")) copy->values_ = std::move(reader.values_);
    } else {
      log::warningf("cannot read the saved preferences in {}: {}", file.string(), sqlite3_errmsg(reader.db_));
    }
  }
  sqlite3_close(db);
  return copy;
}

// Stops at the first failure, leaving the later pointers null. BEGIN IMMEDIATE takes the write
// lock at once, so waiting for another connection happens there and not halfway through a
// transaction.
bool Preferences::prepare() {
  auto p = [this](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  return p("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value;", &upsert_) &&
         p("DELETE FROM prefs WHERE key = ?1;", &remove_) && p("DELETE FROM prefs;", &clear_) &&
         p("BEGIN IMMEDIATE;", &begin_) && p("COMMIT;", &commit_) && p("ROLLBACK;", &rollback_);
}

// Succeeds only when the rows end with SQLITE_DONE. After an error the rows read so far remain in
// values_, so callers discard the store.
bool Preferences::load() {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs;", -1, &select, nullptr) != SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    switch (sqlite3_column_int(select, 1)) {
      case kInt:
        values_[key] = static_cast<std::int32_t>(sqlite3_column_int64(select, 2));
        break;
      case kFloat:
        values_[key] = static_cast<float>(sqlite3_column_double(select, 2));
        break;
      default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        values_[key] = std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
      }
    }
  }
  sqlite3_finalize(select);
  return rc == SQLITE_DONE;
}

const Preferences::Value* Preferences::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// A missing key is silent, another kind is logged: with 1.5f stored, getInt logs "holds a float,
// not an integer" and returns its default.
template <typename T>
static const T* typed(const std::variant<std::int32_t, float, std::string>* v, std::string_view key,
                      const char* wanted) {
  if (!v) return nullptr;
  if (const T* t = std::get_if<T>(v)) return t;
  log::warningf("preference \"{}\" holds {}, not {}; using the default", key, kindName(v->index()), wanted);
  return nullptr;
}

std::int32_t Preferences::getInt(std::string_view key, std::int32_t def) const {
  const std::int32_t* v = typed<std::int32_t>(find(key), key, "an integer");
  return v ? *v : def;
}

float Preferences::getFloat(std::string_view key, float def) const {
  const float* v = typed<float>(find(key), key, "a float");
  return v ? *v : def;
}

std::string Preferences::getString(std::string_view key, std::string_view def) const {
  const std::string* v = typed<std::string>(find(key), key, "a text");
  return v ? *v : std::string(def);
}

bool Preferences::hasKey(std::string_view key) const { return find(key) != nullptr; }

bool Preferences::runInTransaction(std::string_view what, std::string_view key, sqlite3_stmt* stmt) {
  auto stepDone = [](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
  };
  const bool ok = stepDone(begin_) && stepDone(stmt) && stepDone(commit_);
  if (!ok) {
    // Copied before the rollback, whose own result would replace the text. Autocommit is off only
    // while a transaction is open, so after a failed begin nothing is rolled back.
    const std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) stepDone(rollback_);
    log::errorf("preference {} \"{}\" failed: {}; the previous value is kept", what, key, why);
  }
  sqlite3_clear_bindings(stmt);
  return ok;
}

// Runs inside the transaction writeValues opened. SQLITE_STATIC makes no copy, so key and text
// must live until the bindings are cleared below. A float widens to double exactly, and load
// narrows it back to the same value.
bool Preferences::bindAndStep(std::string_view key, const Value& value) {
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int64(upsert_, 3, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  const bool done = sqlite3_step(upsert_) == SQLITE_DONE;
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  return done;
}

// Memory takes the new value whether or not the file did, so getters see the latest set. Success
// also removes an older unsaved mark.
bool Preferences::write(std::string_view key, const Value& value) {
  if (!upsert_) return false;
  const bool stored = writeValues({{std::string(key), value}}, key);
  auto it = values_.find(key);
  if (it == values_.end()) values_.emplace(std::string(key), value);
  else it->second = value;
  if (stored) {
    if (auto u = unsaved_.find(std::string(key)); u != unsaved_.end()) unsaved_.erase(u);
  } else {
    unsaved_.emplace(key);
  }
  return stored;
}

// All values go in or none: the loop stops at the first refusal and the transaction is rolled
// back. Updating values_ and unsaved_ is left to the caller.
bool Preferences::writeValues(const std::vector<std::pair<std::string, Value>>& values, std::string_view what,
                              bool logFailure) {
  if (!upsert_) return false;
  auto stepDone = [](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
  };
  bool ok = stepDone(begin_);
  for (std::size_t i = 0; ok && i < values.size(); ++i) ok = bindAndStep(values[i].first, values[i].second);
  ok = ok && stepDone(commit_);
  if (!ok) {
    const std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) stepDone(rollback_);
    if (logFailure) log::errorf("preference write \"{}\" failed: {}; kept in memory until it can be written", what, why);
  }
  return ok;
}

// Values come from the map, so if setInt("a", 1) and setInt("a", 2) were both refused, one row
// with 2 is written. On failure the marks stay for the next try.
bool Preferences::writeUnsaved() {
  if (unsaved_.empty()) return true;
  std::vector<std::pair<std::string, Value>> values;
  for (const std::string& key : unsaved_)
    if (const Value* v = find(key)) values.emplace_back(key, *v);
  if (!writeValues(values, "unsaved values", false)) return false;
  log::infof("{} unsaved preference value(s) written to {}", values.size(), file_.string());
  unsaved_.clear();
  return true;
}

// Keys already in the file survive unless this store holds them too: a file with a=1, b=2 and
// memory with b=3 end as a=1, b=3. This object changes only after the commit; r.store then takes
// the old memory connection and closes it.
bool Preferences::moveIntoFile(const std::filesystem::path& file) {
  PreferencesOpenResult r = open(file);
  if (!r) return false;
  std::vector<std::pair<std::string, Value>> values(values_.begin(), values_.end());
  if (!r.store->writeValues(values, "all values")) return false;
  for (auto& [key, value] : values) r.store->values_[key] = std::move(value);
  swapConnection(*r.store);
  values_.swap(r.store->values_);
  unsaved_.clear();
  return true;
}

// Prepared statements belong to their connection, so they move with db_. A new statement member
// must join this list, or it would stay tied to the other store's connection.
void Preferences::swapConnection(Preferences& other) {
  std::swap(db_, other.db_);
  for (auto member : {&Preferences::upsert_, &Preferences::remove_, &Preferences::clear_, &Preferences::begin_,
                      &Preferences::commit_, &Preferences::rollback_})
    std::swap(this->*member, other.*member);
  std::swap(file_, other.file_);
}

bool Preferences::setInt(std::string_view key, std::int32_t value) { return write(key, value); }

bool Preferences::setFloat(std::string_view key, float value) {
  // SQLite binds NaN as NULL, which the NOT NULL column rejects, so no retry could ever store it.
  if (std::isnan(value)) {
    log::errorf("preference write \"{}\" refused: not a number; the previous value is kept", key);
    return false;
  }
  return write(key, value);
}

bool Preferences::setString(std::string_view key, std::string_view value) {
  return write(key, std::string(value));
}

// Unlike write, this changes memory only after the commit, so a refused removal leaves the key
// readable. Deleting a missing key succeeds, since a DELETE that matches no row still completes.
bool Preferences::deleteKey(std::string_view key) {
  if (!remove_) return false;
  sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (!runInTransaction("delete", key, remove_)) return false;
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  if (auto u = unsaved_.find(std::string(key)); u != unsaved_.end()) unsaved_.erase(u);
  return true;
}

bool Preferences::deleteAll() {
  if (!clear_ || !runInTransaction("delete of", "all keys", clear_)) return false;
  values_.clear();
  unsaved_.clear();
  return true;
}

}  // namespace engine
