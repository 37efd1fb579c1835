// slime-file dump FILE.slm | write IN.json OUT.slm | records FILE.slm
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "game/data/slime_file.h"
#include "game/data/slime_json.h"

namespace {

// Converts slime files to and from JSON and lists the raw records inside them. Whichever
// subcommand runs, the whole input is read into memory, passed to the game's parser or writer, and
// the result becomes the exit code: 0 on success, or 1 after a message on stderr. The parsers that
// take bytes get a view of the string that was read, not a copy, so that string has to outlive the
// call.
std::span<const uint8_t> asBytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

int fail(const std::string& message) {
  fmt::print(stderr, "slime-file: {}\n", message);
  return 1;
}

int dump(const std::string& path) {
  auto file = engine::readFile(path);
  if (!file) return fail(fmt::format("cannot read '{}': {}", path, file.error));
  auto r = game::ParseSlimeFile(asBytes(file.bytes));
  if (!r) return fail(fmt::format("'{}': {}", path, r.error));
  fmt::print("{}", game::SlimeDataToJson(*r.data));
  return 0;
}

// The JSON is read and converted in full before the output is touched, so a bad input leaves an
// existing output file as it was.
int write(const std::string& in, const std::string& out) {
  auto file = engine::readFile(in);
  if (!file) return fail(fmt::format("cannot read '{}': {}", in, file.error));
  auto r = game::SlimeDataFromJson(file.bytes);
  if (!r) return fail(fmt::format("'{}': {}", in, r.error));
  auto status = engine::writeFileAtomic(out, game::WriteSlimeFile(*r.data));
  if (!status) return fail(fmt::format("cannot write '{}': {}", out, status.error));
  return 0;
}

int records(const std::string& path) {
  auto file = engine::readFile(path);
  if (!file) return fail(fmt::format("cannot read '{}': {}", path, file.error));
  auto bytes = asBytes(file.bytes);
  // Has to come before the header is printed, because the reads of bytes 0 to 10 below are
  // unchecked. A file of exactly 11 bytes passes and hands the record lister an empty stream.
  if (bytes.size() < game::SLIME_HEADER_SIZE)
    return fail(fmt::format("'{}' holds {} bytes, fewer than the 11-byte header", path, bytes.size()));
  fmt::print("file header: code {:02x}, version {}.{}.{}\n", fmt::join(bytes.first(8), " "), bytes[8],
             bytes[9], bytes[10]);
  // Offsets print in hexadecimal: a record listed at 000010 is at stream byte 16, which is file
  // byte 27.
  fmt::print("offsets are from the start of the stream (file offset - 11)\n");
  std::vector<game::nrbf::RecordLine> lines;
  auto r = game::nrbf::listRecords(bytes.subspan(game::SLIME_HEADER_SIZE), lines, game::SlimeStreamLimits(),
                                   &game::SlimeTypeResolver());
  // Lines come out before the result is tested, so whatever was listed ahead of an error is still
  // shown. Nesting is drawn as two spaces per level: depth 3 gives six.
  for (const auto& l : lines)
    fmt::print("{:06x} {:{}}{}\n", l.offset, "", static_cast<std::size_t>(2 * l.depth), l.text);
  if (!r) return fail(fmt::format("'{}': {}", path, r.error));
  fmt::print("{} objects, {} class descriptions\n", r.graph.objects.size(), r.graph.classes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::log::setStderrLevel(engine::log::Level::Warning);
  CLI::App app{"Reads and writes slime files"};
  app.require_subcommand(1);
  std::string file, in, out;
  auto* dumpCmd = app.add_subcommand("dump", "print a slime file as JSON");
  dumpCmd->add_option("file", file, "slime file")->required();
  auto* writeCmd = app.add_subcommand("write", "write a slime file from its JSON form");
  writeCmd->add_option("in", in, "JSON file")->required();
  writeCmd->add_option("out", out, "slime file to write")->required();
  auto* recordsCmd = app.add_subcommand("records", "list the records of a slime file's stream");
  recordsCmd->add_option("file", file, "slime file")->required();
  CLI11_PARSE(app, argc, argv);
  // Exactly one subcommand is required, so if neither of these two was parsed it must be records.
  // That is also why dump and records can share one file variable.
  if (dumpCmd->parsed()) return dump(file);
  if (writeCmd->parsed()) return write(in, out);
  return records(file);
}
