#pragma once
// The preferences store: integer, float and text values by key, kept in an SQLite file.
//
// Every set is committed in its own transaction as it is made (WAL, synchronous=NORMAL), so a
// crash or kill loses nothing already set; save() exists for callers that ask for it and does
// nothing more. A set the file refuses (a full disk) still takes effect in memory and is
// remembered as unsaved; writeUnsaved() tries those again. Each value is stored with its kind. Reading a key with another kind's getter
// (getInt on a float, say) gives the caller's default and logs a warning: the store never
// converts between kinds. A set of another kind replaces the value and its kind.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// How the store opens its file.
struct PreferencesOptions {
  int busyTimeoutMs = 1000;  // how long a write waits for another connection's lock, ms
};

class Preferences;

/// A store, or the reason its file could not be opened.
struct [[nodiscard]] PreferencesOpenResult {
  std::unique_ptr<Preferences> store;
  std::string error;     // empty on success
  bool damaged = false;  // the file is there but is not a readable store
  explicit operator bool() const { return store != nullptr; }
};

/// Key-value store of integers, floats and texts.
class Preferences {
 public:
  /// Opens (creating when missing) the store in this file.
  static PreferencesOpenResult open(const std::filesystem::path& file, PreferencesOptions options = {});
  /// A store kept in memory only, for tests and for running on when the file cannot be opened.
  static std::unique_ptr<Preferences> inMemory();
  /// An in-memory store holding what the file holds, read without writing to the file or its
  /// folder; empty when the file cannot be read.
  static std::unique_ptr<Preferences> inMemoryCopyOf(const std::filesystem::path& file);

  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// The integer under the key, or def when the key is missing or holds another kind.
  std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
  /// The float under the key, or def when the key is missing or holds another kind.
  float getFloat(std::string_view key, float def = 0.0f) const;
  /// The text under the key, or def when the key is missing or holds another kind.
  std::string getString(std::string_view key, std::string_view def = {}) const;

  /// Stores and commits the value; false (logged) when the file refuses it: the value is then
  /// kept in memory as unsaved.
  bool setInt(std::string_view key, std::int32_t value);
  /// As setInt; a NaN is refused (logged, old value kept).
  bool setFloat(std::string_view key, float value);
  /// As setInt, for a text (UTF-8).
  bool setString(std::string_view key, std::string_view value);

  /// True when the key holds a value of any kind.
  bool hasKey(std::string_view key) const;
  /// Removes the key; false when the removal could not be committed.
  bool deleteKey(std::string_view key);
  /// Removes every key; false when the removal could not be committed.
  bool deleteAll();
  /// Every change is already committed; kept for callers that ask for a save.
  void save() {}

  /// True when some value set is not in the file yet (the file refused it).
  bool hasUnsaved() const { return !unsaved_.empty(); }
  /// Writes the unsaved values in one transaction; true when nothing is left unsaved.
  bool writeUnsaved();
  /// For a store in memory: opens `file` (as open does), writes every value of this store into it
  /// in one transaction and from then on keeps them there. False, nothing changed, when the file
  /// cannot be opened or written.
  bool moveIntoFile(const std::filesystem::path& file);

  /// The file behind the store (empty when in memory).
  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;
  Preferences(sqlite3* db, std::filesystem::path file);
  bool prepare();
  bool load();
  bool write(std::string_view key, const Value& value);
  bool bindAndStep(std::string_view key, const Value& value);
  bool runInTransaction(std::string_view what, std::string_view key, sqlite3_stmt* stmt);
  bool writeValues(const std::vector<std::pair<std::string, Value>>& values, std::string_view what,
                   bool logFailure = true);
  void swapConnection(Preferences& other);
  const Value* find(std::string_view key) const;

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::filesystem::path file_;
  std::unordered_map<std::string, Value, Hash, std::equal_to<>> values_;  // mirror of the table
  std::unordered_set<std::string> unsaved_;  // keys whose value (or removal) the file refused
};

}  // namespace engine
