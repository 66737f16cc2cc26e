/*
 * Exercises AtomicFile on a real file system, in a fresh folder under /tmp made for each test. The
 * usual path is open(), writing through stream(), then commit(), after which the target's bytes
 * and the names left in the folder are compared; some tests stop short of a commit or make it
 * fail, and check that the old file survives. Signal actions and resource limits belong to a whole
 * process, so the tests that change them do so in a forked child, which answers through its wait
 * status while the parent inspects the folder they share.
 */
#include "cli/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace dualreflex {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed after it.
class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen letters over the six X's in place, so this has to be a writable
    // array and not a pointer to a literal.
    char name[] = "/tmp/atomic_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
    target_ = (folder_ / "results.csv").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string contents(const std::string& path) {
    // A file that cannot be opened reads as "", the same as an empty one, so tests that care
    // whether the file exists also compare names().
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static void write(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before write() returns.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Every name in the folder: nothing may be left beside the target.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(folder_))
      all.push_back(entry.path().filename());
    // A directory is listed in no particular order; sorting lets the result be compared with a
    // fixed list.
    std::sort(all.begin(), all.end());
    return all;
  }
  // Runs `body` in a child process and returns its wait status.
  static int inChild(const std::function<void()>& body) {
    // What `body` changes (signal actions, limits) ends with the child. A failed EXPECT there is
    // lost too, because it is recorded in the child's copy of the test state, so a body has to
    // tell its result by its exit code. The child leaves by _exit, or it would run on into the
    // rest of the test and flush stdio buffers copied from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
      body();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  fs::path folder_;
  // SetUp names this file but does not create it: a test that needs an old file writes it first.
  std::string target_;
};

using Names = std::vector<std::string>;

// Why a file call failed: its words, which are those of a device's failure;
// nothing when it did not fail.
template <typename T>
std::string why(const Result<T>& result) {
  if (result) return "";
  // An EXPECT and not an ASSERT, since ASSERT returns without a value and cannot stand in a
  // function that returns a string.
  EXPECT_EQ(result.failure().kind, FailureKind::device) << result.failure().message;
  return result.failure().message;
}

TEST_F(AtomicFileTest, CommitReplacesTheFileAndKeepsItsPermissions) {
  write(target_, "old\n");
  ::chmod(target_.c_str(), 0640);
  auto opened = AtomicFile::open(target_);
  ASSERT_TRUE(opened) << why(opened);
  auto& file = *opened;
  std::fputs("new\n", file->stream());
  EXPECT_EQ(contents(target_), "old\n");  // nothing changes before the commit
  // The second name is the temporary file, which lives in the target's own folder until the
  // commit.
  EXPECT_EQ(names().size(), 2u);
  ASSERT_EQ(why(file->commit()), "");
  EXPECT_EQ(contents(target_), "new\n");
  EXPECT_EQ(names(), Names{"results.csv"});
  struct stat status {};
  ::stat(target_.c_str(), &status);
  // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(AtomicFileTest, ANewFileGetsThePermissionsOfTheUmask) {
  // A plain new file asks for 0666, and 0666 without the bits of 027 is the 0640 expected below.
  // The umask belongs to the whole process, so it is put back afterwards.
  const mode_t saved = ::umask(027);
  auto opened = AtomicFile::open(target_);
  ASSERT_TRUE(opened) << why(opened);
  auto& file = *opened;
  std::fputs("x", file->stream());
  // An EXPECT, so that a failed commit still reaches the line that restores the umask.
  EXPECT_EQ(why(file->commit()), "");
  ::umask(saved);
  struct stat status {};
  ::stat(target_.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(AtomicFileTest, WithoutACommitTheOldFileStaysAndNothingIsLeft) {
  write(target_, "old\n");
  {
    // The inner block ends the life of `opened` before the checks, so it is the destructor that
    // has to remove the temporary file.
    auto opened = AtomicFile::open(target_);
    ASSERT_TRUE(opened) << why(opened);
    auto& file = *opened;
    std::fputs("half of it", file->stream());
  }
  EXPECT_EQ(contents(target_), "old\n");
  EXPECT_EQ(names(), Names{"results.csv"});
}

TEST_F(AtomicFileTest, AWriteBeyondTheFileSizeLimitFailsTheCommit) {
  write(target_, "old\n");
  // Exit codes: 0 when the commit fails with the words for EFBIG, 2 when the file does not open, 4
  // for any other outcome of the commit.
  const int status = inChild([&] {
    // The limit stands for a full disk: writes past it fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto opened = AtomicFile::open(target_);
    if (!opened) ::_exit(2);
    auto& file = *opened;
    const std::string block(1000, 'x');
    // 100 blocks of 1000 bytes make 100,000, far past the limit of 4096. The results of fputs are
    // not looked at: the commit has to report a write that failed earlier.
    for (int i = 0; i < 100; ++i) std::fputs(block.c_str(), file->stream());
    ::_exit(why(file->commit()) == std::strerror(EFBIG) ? 0 : 4);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contents(target_), "old\n");
  // The child left by _exit, which runs no destructors, so the failing commit itself must have
  // removed the temporary file.
  EXPECT_EQ(names(), Names{"results.csv"});
}

TEST_F(AtomicFileTest, ASignalRemovesTheTemporaryFile) {
  write(target_, "old\n");
  // Every signal whose default action ends the program, by a user, the
  // terminal, a timer, a limit or a fault.
  std::vector<int> signals = {SIGHUP,  SIGINT,   SIGQUIT,      SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,  SIGSEGV,      SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGXCPU, SIGXFSZ,  SIGVTALRM,    SIGPROF, SIGIO,   SIGSYS,  SIGSTKFLT,
                              SIGPWR,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  // As a program starts: the signal's default action (not a sanitizer's
  // handler), and no core file.
  const auto asAtStart = [](int signal) {
    std::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
  };
  for (const int signal : signals) {
    // A signal that does not end a process here is not there to test (an
    // emulator such as qemu-user cannot pass on the last real-time signal).
    const int alone = inChild([&] {
      asAtStart(signal);
      ::raise(signal);
    });
    if (!WIFSIGNALED(alone)) {
      // Only real-time signals may be skipped; an ordinary one such as SIGTERM that leaves the
      // child running fails the test.
      EXPECT_GE(signal, SIGRTMIN) << strsignal(signal) << " does not end a process";
      continue;
    }
    const int status = inChild([&] {
      // This comes before open(): afterwards it would wipe out an action that open() had set for
      // the signal.
      asAtStart(signal);
      auto opened = AtomicFile::open(target_);
      if (!opened) ::_exit(2);
      auto& file = *opened;
      std::fputs("half of it", file->stream());
      // Moves the text out of the stdio buffer, so that the signal finds a temporary file with
      // bytes in it.
      std::fflush(file->stream());
      ::raise(signal);
      ::_exit(3);
    });
    // The child must die of the signal itself. A handler that cleaned up and then exited normally
    // would fail here, as would a raise() that returned (exit code 3).
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << strsignal(signal) << ": " << status;
    EXPECT_EQ(contents(target_), "old\n") << strsignal(signal);
    EXPECT_EQ(names(), Names{"results.csv"}) << strsignal(signal);
  }
}

TEST_F(AtomicFileTest, TheTemporaryFileFitsWhereverTheTargetFits) {
  // The longest name that the folder takes, and the longest path.
  const long longestName = ::pathconf(folder_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longestName, 0);
  std::string deep = folder_.string();
  while (deep.size() + 1 + 200 + 2 < PATH_MAX) deep += "/" + std::string(200, 'd');
  fs::create_directories(deep);
  // PATH_MAX counts the closing zero byte, so the longest path has PATH_MAX - 1 characters. With
  // 4096 and a folder path of 28, the loop adds 20 levels of 201 and stops at 4048; the last name
  // gets 4096 - 1 - 4048 - 1 = 46 letters, and 4048 + 1 + 46 = 4095.
  const std::string longestPath = deep + "/" + std::string(PATH_MAX - 1 - deep.size() - 1, 'p');
  ASSERT_EQ(longestPath.size(), static_cast<std::size_t>(PATH_MAX - 1));
  // None of these leaves room to build the temporary name by adding a suffix to the target: where
  // names may have 255 bytes, 250 plus six is already too long, and the other two are at their
  // limit.
  const std::string targets[] = {
      (folder_ / std::string(250, 'n')).string(),
      (folder_ / std::string(static_cast<std::size_t>(longestName), 'm')).string(),
      longestPath,
  };
  for (const std::string& target : targets) {
    write(target, "old\n");
    ASSERT_EQ(contents(target), "old\n") << "the target itself cannot be written";
    auto opened = AtomicFile::open(target);
    ASSERT_TRUE(opened) << target.size() << ": " << why(opened);
    auto& file = *opened;
    std::fputs("new\n", file->stream());
    ASSERT_EQ(why(file->commit()), "") << target.size();
    EXPECT_EQ(contents(target), "new\n") << target.size();
    std::size_t beside = 0;  // the target alone is left in its folder
    // Counts regular files only, because the folder of the first two targets also holds the top
    // directory of the deep path.
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
      beside += entry.is_regular_file();
    EXPECT_EQ(beside, 1u) << target.size();
    fs::remove(target);
  }
}

TEST_F(AtomicFileTest, AnIgnoredSignalStaysIgnored) {
  const int status = inChild([&] {
    // Set before open(), as nohup does for the programs it starts. If open() replaced the ignored
    // action with its own, the raise below would end the child.
    std::signal(SIGHUP, SIG_IGN);
    auto opened = AtomicFile::open(target_);
    if (!opened) ::_exit(2);
    auto& file = *opened;
    ::raise(SIGHUP);
    std::fputs("all of it", file->stream());
    ::_exit(file->commit() ? 0 : 3);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contents(target_), "all of it");
}

TEST_F(AtomicFileTest, AFolderThatIsNotThereIsSaid) {
  EXPECT_EQ(why(AtomicFile::open((folder_ / "no" / "file").string())), std::strerror(ENOENT));
}

TEST_F(AtomicFileTest, DevicesAreWrittenDirectly) {
  auto null = AtomicFile::open("/dev/null");
  ASSERT_TRUE(null) << why(null);
  std::fputs("gone", (*null)->stream());
  EXPECT_EQ(why((*null)->commit()), "");
  // Putting a new file in the device's place would leave a regular file under this name.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  auto full = AtomicFile::open("/dev/full");
  ASSERT_TRUE(full) << why(full);
  std::fputs("no room", (*full)->stream());
  // /dev/full opens normally and refuses each write with ENOSPC. The few bytes sit in the stdio
  // buffer until the commit flushes them, so the failure shows up there.
  EXPECT_EQ(why((*full)->commit()), std::strerror(ENOSPC));
}

TEST_F(AtomicFileTest, ALinkIsFollowedAndStaysALink) {
  const std::string real = (folder_ / "real.csv").string();
  write(real, "old\n");
  // The link's text is relative, so it has to be resolved from the link's folder and not from the
  // working directory.
  fs::create_symlink("real.csv", target_);
  auto opened = AtomicFile::open(target_);
  ASSERT_TRUE(opened) << why(opened);
  auto& file = *opened;
  std::fputs("new\n", file->stream());
  ASSERT_EQ(why(file->commit()), "");
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(contents(real), "new\n");
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(names(), (Names{"real.csv", "results.csv"}));
}

}  // namespace
}  // namespace dualreflex
