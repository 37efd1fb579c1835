#pragma once
// The manual page (section 6), written from the command line's own option table.
#include <string>

#include <CLI/CLI.hpp>

namespace app {

/// The page in roff (man) form: name, synopsis, every option of `cli` with its description,
/// files, environment and exit status.
std::string manPage(const CLI::App& cli, const std::string& version);

}  // namespace app
