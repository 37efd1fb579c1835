#pragma once
// The JSON form of a slime definition: member names as keys in declaration order, floats in
// their shortest single-precision form, byte arrays as lower-case hex, null for absent values,
// enumerations as numbers, value records as one-line objects.
#include <optional>
#include <string>
#include <string_view>

#include "game/data/slime_data.h"

namespace game {

/// The definition as JSON text, ending with a newline.
std::string SlimeDataToJson(const SlimeData& data);

/// A definition parsed from its JSON form, or the reason it could not be.
struct [[nodiscard]] SlimeJsonResult {
  std::optional<SlimeData> data;
  std::string error;  // empty when data is present
  explicit operator bool() const { return data.has_value(); }
};

/// Parses the JSON form; a missing key leaves the member at its zero value (as a file read does).
SlimeJsonResult SlimeDataFromJson(std::string_view text);

}  // namespace game
