/*
 * Builds the manual page as one string, part fixed text and part generated. The options section is
 * read from the parser's table, so describeCommandLine() must have run on the parser before
 * manPage() is called. Text taken from that table goes through roff(), while the fixed blocks
 * already hold roff markup and are appended unchanged.
 */
#include "app/man_page.h"

#include <fmt/format.h>

namespace app {
namespace {

/// Text made safe for roff: backslashes and hyphens escaped, no line starting with a control
/// character.
std::string roff(const std::string& text) {
  std::string out;
  // One pass over the input, so a backslash added here is not escaped again: "--size" becomes
  // "\-\-size".
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // A leading dot or quote would make roff read the line as a request; the zero-width \& in front
  // prevents that. It is added after the loop, which would have escaped its backslash.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string optionEntry(const CLI::Option& opt) {
  std::string head = fmt::format("\\fB{}\\fR", roff(opt.get_name(false, true)));
  // A flag such as --headless takes no value, so its entry shows the name alone.
  if (opt.get_type_size() != 0 && !opt.get_type_name().empty())
    head += fmt::format(" \\fI{}\\fR", roff(opt.get_type_name()));
  // .TP takes the next line as the tag and the one after as the indented text, so the head must
  // stay on a single line.
  return fmt::format(".TP\n{}\n{}\n", head, roff(opt.get_description()));
}

constexpr const char* kDescription = R"(.SH DESCRIPTION
A soft, glossy slime fills the window; press, poke, drag and swipe it with the mouse or with
real fingers on a touch screen. Playing earns credits that unlock catalogue slimes; slimes of
your own can be created and are kept with their icons. Without a display the program runs
headless with \fB\-\-headless\fR and writes pictures, animations and sound to files.
)";

// Written by hand: a change to the exit codes in parseCommandLine() or run() has to be repeated
// here.
constexpr const char* kFilesAndMore = R"(.SH FILES
.TP
.I $XDG_DATA_HOME/slime/
The player's data folder (\fI~/.local/share/slime/\fR when \fBXDG_DATA_HOME\fR is unset;
\fB\-\-data\-dir\fR replaces it): \fIprefs.sqlite\fR (credits and settings), \fISlimes/\fR and
\fIIcons/\fR (the player's slimes and their icons), \fIslime.log\fR and \fIanalytics.jsonl\fR
(a local log of usage events; nothing leaves the machine).
.TP
.I <prefix>/share/slime/content/
The read-only app files: scenes, resources and the catalogue.
.SH ENVIRONMENT
.TP
.B XDG_DATA_HOME
Where the data folder is made (see FILES).
.TP
.B SLIME_CONTENT_DIR
Read the content from this folder instead of the installed one.
.TP
.B SDL_VIDEODRIVER
\fBoffscreen\fR with \fB\-\-headless\fR on machines without a display.
.SH EXIT STATUS
.TP
.B 0
The run ended normally (also after \fB\-\-help\fR and \fB\-\-version\fR).
.TP
.B 1
The run could not start or an output it was asked for could not be written.
.TP
.B 2
A bad command line, touch script or option value; the reason is printed.
.SH EXAMPLES
.TP
.B slime
Play in a window.
.TP
.B slime \-\-headless \-\-frames 120 \-\-screenshot 120:shot.png
Render two seconds without a display and keep the last frame.
)";

}  // namespace

std::string manPage(const CLI::App& cli, const std::string& version) {
  std::string page = fmt::format(".TH SLIME 6 \"\" \"slime {}\" \"Games\"\n", roff(version));
  page += ".SH NAME\nslime \\- a soft, glossy slime toy\n";
  page += ".SH SYNOPSIS\n.B slime\n[\\fIOPTIONS\\fR]\n";
  page += kDescription;
  page += ".SH OPTIONS\n";
  for (const CLI::Option* opt : cli.get_options()) page += optionEntry(*opt);
  page += kFilesAndMore;
  return page;
}

}  // namespace app
