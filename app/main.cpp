// slime: the slime toy. Parses the command line and runs the toy.
#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  app::ParsedOptions parsed = app::parseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  return app::run(*parsed.options);
}
