// slime-man: writes the manual page of slime (section 6) to standard output.
#include <cstdio>

#include "app/man_page.h"
#include "app/options.h"

int main() {
  CLI::App cli;
  app::AppOptions options;
  app::describeCommandLine(cli, options);
  const std::string page = app::manPage(cli, SLIME_VERSION);
  return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() ? 0 : 1;
}
