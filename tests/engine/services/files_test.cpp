/*
 * Exercises the file helpers against real temporary folders and reads the results back from disk.
 * The write tests pair writeFileAtomic with readFile, through the contents helper, and count what
 * listFiles gives to see that nothing extra stays beside the target. Three tests fork: one child
 * is killed while writing, one reads a FIFO, and one only supplies the id of a process that has
 * ended. The fault chosen with setWriteFaultForTests is state outside the test, so it has to be
 * set back to None after each faulty write.
 */
#include "engine/services/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/core/log.h"
#include "tests/engine/services/temp_folder.h"

namespace engine {
namespace {

using engine::testing::TempFolder;
namespace fs = std::filesystem;

// Folds a failed read into the returned text, so a comparison prints the reason instead of passing
// as an empty file.
std::string contents(const fs::path& p) {
  FileBytes b = readFile(p);
  return b ? b.bytes : "<unreadable: " + b.error + ">";
}

TEST(AtomicWrite, WritesAndReplacesWholeFiles) {
  TempFolder dir;
  const fs::path file = dir / "a.json";
  ASSERT_TRUE(writeFileAtomic(file, "first"));
  EXPECT_EQ(contents(file), "first");
  // The contents go from 5 bytes to 14 and then to 0, so missing bytes as well as leftover ones
  // would show.
  ASSERT_TRUE(writeFileAtomic(file, "second, longer"));
  EXPECT_EQ(contents(file), "second, longer");
  ASSERT_TRUE(writeFileAtomic(file, ""));
  EXPECT_EQ(contents(file), "");
  EXPECT_EQ(listFiles(dir.path()).size(), 1u) << "no temporary file is left behind";
}

TEST(AtomicWrite, InterruptedWriteLeavesTheOldFileAndNoTemporary) {
  TempFolder dir;
  const fs::path file = dir / "slime.bin";
  ASSERT_TRUE(writeFileAtomic(file, "old contents"));
  for (WriteFault fault : {WriteFault::MidWrite, WriteFault::BeforeRename}) {
    setWriteFaultForTests(fault);
    FileStatus s = writeFileAtomic(file, std::string(10000, 'n'));
    // Switched off before the checks, so that no later write runs into the fault even when an
    // expectation fails.
    setWriteFaultForTests(WriteFault::None);
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("slime.bin"), std::string::npos) << s.error;
    EXPECT_EQ(contents(file), "old contents");
    EXPECT_EQ(listFiles(dir.path()).size(), 1u);
  }
}

TEST(AtomicWrite, KilledWriterLeavesOldOrNewFileNeverAMix) {
  TempFolder dir;
  const fs::path file = dir / "big.dat";
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  // The file must exist before the first fork: a child killed before it finishes one write leaves
  // this version, and without it there would be nothing to read.
  ASSERT_TRUE(writeFileAtomic(file, a));
  // The wait before the kill grows by 7 ms a round, 3, 10, 17 and 24 ms, to hit the writer at
  // different points.
  for (int round = 0; round < 4; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The loop has no exit, so the child cannot run on into the parent's checks; only the signal
    // ends it. It starts with b, which differs from the file's a in each byte, so a mix equals
    // neither string.
    if (child == 0) {
      // Killed mid-write by the parent; only the file left behind is checked.
      for (int i = 0;; ++i) (void)writeFileAtomic(file, i % 2 ? a : b);
    }
    ::usleep(static_cast<useconds_t>(3000 + round * 7000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // By now the child has been waited for, so nothing writes while the file is read. This check
    // shows that the signal ended it.
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = contents(file);
    // Prints only the size on failure, since EXPECT_EQ would dump both megabyte strings.
    EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
}

TEST(AtomicWrite, FailsWithReasonWhenTheFolderIsMissing) {
  TempFolder dir;
  FileStatus s = writeFileAtomic(dir / "missing" / "x.txt", "x");
  EXPECT_FALSE(s);
  EXPECT_NE(s.error.find("x.txt"), std::string::npos) << s.error;
}

TEST(ReadFile, RefusesMissingFoldersAndOversizedFiles) {
  TempFolder dir;
  ASSERT_TRUE(writeFileAtomic(dir / "ten", "0123456789"));
  EXPECT_EQ(readFile(dir / "ten", 10).bytes, "0123456789");
  // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
  FileBytes big = readFile(dir / "ten", 9);
  EXPECT_FALSE(big);
  EXPECT_NE(big.error.find("limit"), std::string::npos) << big.error;
  EXPECT_FALSE(readFile(dir / "absent"));
  EXPECT_FALSE(readFile(dir.path())) << "a folder is not a file";
}

TEST(ListFiles, FiltersByExtensionAndSortsByName) {
  TempFolder dir;
  // "png" has no extension and "d.PNG" differs in case, so the filter must leave out both, along
  // with the jpg.
  for (const char* name : {"b.png", "a.png", "c.jpg", "png", "d.PNG"}) ASSERT_TRUE(writeFileAtomic(dir / name, "x"));
  ASSERT_TRUE(ensureFolder(dir / "sub.png"));
  // Keeps the order of the list and ends each name with a space, hence the trailing space in the
  // expected texts.
  auto names = [](const std::vector<fs::path>& v) {
    std::string out;
    for (const auto& p : v) out += p.filename().string() + " ";
    return out;
  };
  {
    log::Capture capture;
    EXPECT_EQ(names(listFiles(dir.path(), "png")), "a.png b.png ");
    EXPECT_TRUE(capture.contains(log::Level::Warning, "sub.png is a folder named like a .png file"));
  }
  EXPECT_EQ(names(listFiles(dir.path(), ".png")), "a.png b.png ");
  // Without a filter the sub.png folder is still left out, because only files are listed.
  EXPECT_EQ(names(listFiles(dir.path())), "a.png b.png c.jpg d.PNG png ");
  EXPECT_TRUE(listFiles(dir / "nowhere", "png").empty());
}

TEST(EnsureFolder, CreatesParentsAndRefusesAFile) {
  TempFolder dir;
  EXPECT_TRUE(ensureFolder(dir / "a" / "b" / "c"));
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
  EXPECT_TRUE(ensureFolder(dir / "a")) << "an existing folder is fine";
  ASSERT_TRUE(writeFileAtomic(dir / "file", "x"));
  const FileStatus stray = ensureFolder(dir / "file");
  EXPECT_FALSE(stray);
  EXPECT_NE(stray.error.find((dir / "file").string() + " is a file where a folder must be"), std::string::npos)
      << stray.error;
  EXPECT_FALSE(ensureFolder(dir / "file" / "under"));
}

TEST(AppendLine, AppendsWholeLinesAndReportsFailure) {
  TempFolder dir;
  const fs::path log = dir / "events.jsonl";
  ASSERT_TRUE(appendLine(log, "one"));
  ASSERT_TRUE(appendLine(log, "two"));
  EXPECT_EQ(contents(log), "one\ntwo\n");
  ASSERT_TRUE(writeFileAtomic(dir / "file", "x"));
  // A regular file as the parent makes the append fail for root too, which permission bits would
  // not.
  FileStatus s = appendLine(dir / "file" / "events.jsonl", "three");
  EXPECT_FALSE(s);
  EXPECT_FALSE(s.error.empty());
}

TEST(AppendLine, StartsANewLineAfterATornLastLine) {
  TempFolder dir;
  const fs::path log = dir / "events.jsonl";
  // The last line breaks off without a newline. appendLine has to add one first, so the fragment
  // {"ev spoils only its own line and the new event stays parsable.
  ASSERT_TRUE(writeFileAtomic(log, "{\"event\":\"one\"}\n{\"ev"));
  ASSERT_TRUE(appendLine(log, "{\"event\":\"two\"}"));
  EXPECT_EQ(contents(log), "{\"event\":\"one\"}\n{\"ev\n{\"event\":\"two\"}\n");
}

// Renaming over a device or FIFO would replace it with a regular file (as root, /dev/null itself).
TEST(AtomicWrite, WritesIntoDevicesAndFifosAndRefusesFolders) {
  TempFolder dir;
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  pid_t reader = ::fork();
  // The reader needs its own process because opening a FIFO for reading blocks until a writer
  // opens it. A failed expectation in the child would not reach the parent's results, so the
  // verdict travels as the exit status.
  if (reader == 0) {
    int fd = ::open(fifo.c_str(), O_RDONLY);
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::_exit(n == 5 && std::string(buf, 5) == "hello" ? 0 : 1);
  }
  ASSERT_TRUE(writeFileAtomic(fifo, "hello"));
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO is still a FIFO";

  if (::geteuid() == 0) {
    const fs::path null = dir / "null";
    // A private node with the numbers of /dev/null, so a wrong rename would replace this one and
    // not the system's.
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_TRUE(writeFileAtomic(null, "discarded"));
    EXPECT_TRUE(fs::is_character_file(null)) << "the device node is still a device";
    // The streaming route: the caller fills the file named by tempFileFor, then commitTempFile
    // delivers it. For a device the node must stay and the temporary file must still go.
    const fs::path temp = tempFileFor(null);
    ASSERT_TRUE(writeFileAtomic(temp, "streamed"));
    EXPECT_TRUE(commitTempFile(temp, null));
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_FALSE(fs::exists(temp));
  } else {
    std::printf("device node case skipped: mknod needs root\n");
  }

  FileStatus folder = writeFileAtomic(dir.path(), "x");
  EXPECT_FALSE(folder);
  EXPECT_NE(folder.error.find("is a folder, not a file"), std::string::npos) << folder.error;
  EXPECT_TRUE(fs::is_directory(dir.path()));
}

TEST(StaleTempFiles, OnlyThoseOfGoneWritersAreRemoved) {
  TempFolder dir;
  // The child exits at once and is waited for, so its id no longer belongs to a process; an
  // unreaped child would still hold it.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // A temporary name is a dot, the target's name, ".tmp.", the writer's process id and a number.
  // "slime.tmp.12.0" below lacks the leading dot and must stay, whether or not process 12 exists.
  const std::string goneName = ".prefs.sqlite.tmp." + std::to_string(gone) + ".0";
  const std::string mineName = ".icon.jpg.tmp." + std::to_string(::getpid()) + ".3";
  for (const std::string& name : {goneName, mineName, std::string("slime.tmp.12.0"), std::string("notes.txt")})
    ASSERT_TRUE(writeFileAtomic(dir / name, "x"));
  EXPECT_EQ(removeStaleTempFiles(dir.path()), 1);
  EXPECT_FALSE(fs::exists(dir / goneName));
  EXPECT_TRUE(fs::exists(dir / mineName)) << "a running writer's file stays";
  EXPECT_TRUE(fs::exists(dir / "slime.tmp.12.0")) << "not a temporary file's name";
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));
}

}  // namespace
}  // namespace engine
