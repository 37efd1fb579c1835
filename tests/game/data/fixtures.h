/*
 * Loads fixture files as raw bytes for the slime readers and compares JSON trees with numbers
 * rounded to float. Tests read a file into a string, view it as bytes and pass that view to a
 * reader.
 */
#pragma once
// Helpers shared by the slime data tests: fixture files and JSON comparison as single precision.
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>

namespace slm_test {

inline std::string fixturePath(const std::string& name) {
  return std::string(SLIME_SOURCE_DIR) + "/tests/game/data/fixtures/" + name;
}

// A file that cannot be opened gives an empty string.
inline std::string readFixture(const std::string& name) {
  std::ifstream f(fixturePath(name), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Only a view: the string must outlive it, so a temporary serves just within one full expression.
inline std::span<const uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

/// Equal as JSON values, numbers compared after rounding to single precision; `where` names
/// the first difference.
inline bool sameJson(const nlohmann::json& a, const nlohmann::json& b, std::string& where,
                     const std::string& path = "") {
  // Comes before the type check, so an integer 1 equals 1.0.
  if (a.is_number() && b.is_number()) {
    if (static_cast<float>(a.get<double>()) == static_cast<float>(b.get<double>())) return true;
    where = path;
    return false;
  }
  if (a.type() != b.type()) {
    where = path;
    return false;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) {
      where = path + " (key count)";
      return false;
    }
    for (auto it = a.begin(); it != a.end(); ++it) {
      // With equal key counts, finding each key of `a` in `b` proves that the key sets match.
      if (!b.contains(it.key())) {
        where = path + "." + it.key();
        return false;
      }
      if (!sameJson(it.value(), b.at(it.key()), where, path + "." + it.key())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) {
      where = path + " (length)";
      return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!sameJson(a[i], b[i], where, path + "[" + std::to_string(i) + "]")) return false;
    return true;
  }
  if (a == b) return true;
  where = path;
  return false;
}

inline const char* const kCases[] = {"typical", "no-materials", "shared-strings", "null-runs", "old-30"};

}  // namespace slm_test
