#pragma once
// The preferences store: integer, float and text values by key, kept in an SQLite file.
//
// Every set is committed in its own transaction as it is made (WAL, synchronous=NORMAL), so a
// crash or kill loses nothing already set; save() exists for callers that ask for it and does
// nothing more. Each value is stored with its kind. Reading a key with another kind's getter
// (getInt on a float, say) gives the caller's default and logs a warning: the store never
// converts between kinds. A set of another kind replaces the value and its kind.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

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

  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// The integer under the key, or def when the key is missing or holds another kind.
  std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
  /// The float under the key, or def when the key is missing or holds another kind.
  float getFloat(std::string_view key, float def = 0.0f) const;
  /// The text under the key, or def when the key is missing or holds another kind.
  std::string getString(std::string_view key, std::string_view def = {}) const;

  /// Stores and commits the value; false (logged, old value kept) when the write fails.
  bool setInt(std::string_view key, std::int32_t value);
  /// Stores and commits the value; a NaN is refused (logged, old value kept).
  bool setFloat(std::string_view key, float value);
  /// Stores and commits the text (UTF-8).
  bool setString(std::string_view key, std::string_view value);

  /// True when the key holds a value of any kind.
  bool hasKey(std::string_view key) const;
  /// Removes the key; false when the removal could not be committed.
  bool deleteKey(std::string_view key);
  /// Removes every key; false when the removal could not be committed.
  bool deleteAll();
  /// Every change is already committed; kept for callers that ask for a save.
  void save() {}

  /// The file behind the store (empty when in memory).
  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;
  Preferences(sqlite3* db, std::filesystem::path file);
  bool prepare();
  bool load();
  bool write(std::string_view key, const Value& value);
  bool runInTransaction(std::string_view what, std::string_view key, sqlite3_stmt* stmt);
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
};

}  // namespace engine
