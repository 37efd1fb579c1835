#pragma once
// The desktop clipboard through SDL (text only).
#include "engine/services/share.h"

namespace engine {

class SdlClipboard final : public Clipboard {
 public:
  bool setText(std::string_view text) override;
};

}  // namespace engine
