#pragma once
// Loads the UI fonts once for all text tests.
#include <gtest/gtest.h>

#include <memory>

#include "engine/text/font.h"

namespace engine::text {

inline FontSet& testFonts() {
  static std::unique_ptr<FontSet> fonts = [] {
    auto result = FontSet::load();
    if (!result.fonts) ADD_FAILURE() << result.error;
    return std::move(result.fonts);
  }();
  return *fonts;
}

}  // namespace engine::text
