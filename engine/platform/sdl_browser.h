#pragma once
// The desktop's web browser through SDL (xdg-open on Linux).
#include "engine/services/services.h"

namespace engine {

/// Opens addresses in the system's browser; only http and https addresses are handed over.
class SdlWebBrowser final : public WebBrowser {
 public:
  bool openUrl(std::string_view url) override;
  /// True for an http:// or https:// address without control characters.
  static bool isWebAddress(std::string_view url);
};

}  // namespace engine
