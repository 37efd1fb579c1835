// The preferences store's values: the input is a list of operations (set an integer, a float or a
// text under a key, delete a key, delete all, or plant a raw row of any kind and type as another
// writer might), applied to a store in a file and to a plain map; after each, the store and then a
// fresh opening of its file must give back what the map holds, and nothing converts between kinds.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/log.h"
#include "engine/services/preferences.h"

namespace {

using Value = std::variant<std::int32_t, float, std::string>;
using Model = std::map<std::string, Value, std::less<>>;

// Reads the input from the front: bytes, integers and short length-prefixed texts.
struct Reader {
  std::string_view in;
  bool empty() const { return in.empty(); }
  std::uint8_t byte() {
    if (in.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(in.front());
    in.remove_prefix(1);
    return b;
  }
  template <typename T>
  T number() {
    T v{};
    const std::size_t n = std::min(sizeof(T), in.size());
    std::memcpy(&v, in.data(), n);
    in.remove_prefix(n);
    return v;
  }
  std::string text() {
    const std::size_t n = std::min<std::size_t>(byte() % 24, in.size());
    std::string s(in.substr(0, n));
    in.remove_prefix(n);
    return s;
  }
};

// A file store of its own per process, removed with its journal files before each input; kept
// in memory-backed /dev/shm where there is one (a disk makes each run dozens of times slower).
const std::filesystem::path& storeFile() {
  static const std::filesystem::path file = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "slime-fuzz-prefs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    static const std::filesystem::path folder = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return folder / "prefs.sqlite";
  }();
  return file;
}

void removeStore() {
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((storeFile().string() + suffix).c_str());
}

// The store gives back exactly what the model holds; a getter of another kind gives its default.
void check(const engine::Preferences& p, const Model& model) {
  for (const auto& [key, value] : model) {
    if (!p.hasKey(key)) std::abort();
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      if (p.getInt(key, *i ^ 1) != *i) std::abort();
      if (p.getString(key, "default") != "default") std::abort();
    } else if (const auto* f = std::get_if<float>(&value)) {
      const float got = p.getFloat(key, -1.5f);
      if (std::memcmp(&got, f, sizeof got) != 0 && !(got == *f)) std::abort();
      if (p.getInt(key, 77) != 77) std::abort();
    } else {
      if (p.getString(key, "\x01") != std::get<std::string>(value)) std::abort();
      if (p.getFloat(key, 2.5f) != 2.5f) std::abort();
    }
  }
}

// A row written beside the store, of any kind number and any SQLite type, as a foreign or older
// writer might leave it; the table's check refuses kinds outside 0 to 2. A planted key leaves the
// model: its value need only read back as some value of its kind, without a crash.
void plantRow(Reader& r, Model& model) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(storeFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3);", -1, &insert, nullptr);
  if (!insert) std::abort();
  const std::string key = r.text();
  const int kind = r.byte() % 4;
  sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(insert, 2, kind);
  const std::string text = r.text();
  switch (r.byte() % 4) {
    case 0: sqlite3_bind_int64(insert, 3, r.number<std::int64_t>()); break;
    case 1: sqlite3_bind_double(insert, 3, r.number<double>()); break;
    case 2: sqlite3_bind_text(insert, 3, text.data(), int(text.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_bind_blob(insert, 3, text.data(), int(text.size()), SQLITE_TRANSIENT); break;
  }
  const bool stored = sqlite3_step(insert) == SQLITE_DONE;
  sqlite3_finalize(insert);
  sqlite3_close(db);
  if (stored && kind > 2) std::abort();  // the table takes only its own kinds
  if (stored) model.erase(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  removeStore();
  Reader r{std::string_view(reinterpret_cast<const char*>(data), size)};
  Model model;
  auto opened = engine::Preferences::open(storeFile());
  if (!opened) std::abort();
  std::unique_ptr<engine::Preferences> p = std::move(opened.store);
  for (int step = 0; step < 64 && !r.empty(); ++step) {
    const std::uint8_t op = r.byte() % 8;
    const std::string key = r.text();
    switch (op) {
      case 0: {
        const auto v = r.number<std::int32_t>();
        if (!p->setInt(key, v)) std::abort();
        model[key] = v;
        break;
      }
      case 1: {
        const auto v = r.number<float>();
        const bool stored = p->setFloat(key, v);
        if (stored == std::isnan(v)) std::abort();  // a NaN is refused, every other float kept
        if (stored) model[key] = v;
        break;
      }
      case 2: case 3: {
        const std::string v = r.text();
        if (!p->setString(key, v)) std::abort();
        model[key] = v;
        break;
      }
      case 4:
        if (!p->deleteKey(key)) std::abort();
        model.erase(key);
        if (p->hasKey(key)) std::abort();
        break;
      case 5:
        if (r.byte() % 8 == 0) {
          if (!p->deleteAll()) std::abort();
          model.clear();
        }
        break;
      default: {
        // Reopen the file, sometimes after another writer planted a row.
        p.reset();
        if (op == 7) plantRow(r, model);
        opened = engine::Preferences::open(storeFile());
        if (!opened) std::abort();
        p = std::move(opened.store);
      }
    }
    check(*p, model);
  }
  p.reset();
  opened = engine::Preferences::open(storeFile());
  if (!opened) std::abort();
  check(*opened.store, model);
  return 0;
}
