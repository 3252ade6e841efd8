// files_tests.cpp - the one writer of the files a user or a script names (platform_files.h), on
// every kind of target, through each of its users: the data files and the files of vlmcalc
// (write_file), the snapshots (write_png, write_text_dump), the recording of a session
// (VLM_RECORD) and the screenshots (F12, write_screenshot); and what a signal in the middle of
// a write leaves. The tests run as root where the machine allows it, and drop to another user
// (65534) where a refusal shows only for an ordinary user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backend.h"
#include "platform.h"
#include "platform_files.h"
#include "support/test_support.h"

using namespace platform;

namespace {

// [SECTION] Helpers

using test_support::read_file;
using test_support::write_file;

constexpr uid_t other_user = 65534;

std::set<std::string> folder_entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// A folder of its own, open to every user (a write may run as another user).
std::string fresh_folder() {
  const std::string dir = test_support::temp_dir("files_tests");
  chmod(dir.c_str(), 0777);
  return dir;
}

bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A link at dir/name to target, owned by owner.
void plant_link(const std::string& target, const std::string& link, uid_t owner) {
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
  if (owner != geteuid()) {
    ASSERT_EQ(lchown(link.c_str(), owner, owner), 0) << link;
  }
}

// A sticky folder that every user may write to, as /tmp is, owned by owner.
std::string sticky_folder(const std::string& dir, uid_t owner) {
  const std::string sticky = dir + "/shared";
  mkdir(sticky.c_str(), 0777);
  chmod(sticky.c_str(), 01777);
  if (owner != geteuid() && chown(sticky.c_str(), owner, owner) != 0) ADD_FAILURE() << "chown";
  return sticky;
}

struct ChildEnd {
  int status;       // the exit status, or 128 + the signal
  std::string err;  // what the child wrote on standard error
};

// Runs body in a forked child (its standard error into a file); the child ends with what body
// returns, unless body ends it itself.
ChildEnd in_child(const std::function<int()>& body) {
  const std::string err_file = test_support::temp_dir("files_tests_err") + "/err";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    alarm(30);  // a write that waits for ever shows as SIGALRM, not as a hung test
    std::_Exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const int end = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ChildEnd{end, read_file(err_file)};
}

// [SECTION] The targets

struct Target {
  const char* kind;
  // Makes the target in the scratch folder dir; returns the name written (relative to dir, or
  // absolute).
  std::string (*setup)(const std::string& dir);
  int err;  // 0, or the errno of the refusal
  // After the write: the file that holds the new content ("" none), its mode (0 not checked),
  // a name that must still be a link ("" none), and a file that must be as it was ("" none).
  const char* holder;
  mode_t mode;
  const char* link;
  const char* untouched;
  bool as_other_user;  // root may write anything: the refusal shows for another user only
};

const mode_t file_mode = [] {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}();

const Target targets[] = {
    {"new file", [](const std::string&) { return std::string("new"); }, 0, "new", file_mode, "", "",
     false},
    {"existing file keeps its mode",
     [](const std::string& d) {
       write_file(d + "/old", "an older and much longer content");
       chmod((d + "/old").c_str(), 0604);
       return std::string("old");
     },
     0, "old", 0604, "", "", false},
    {"read-only file refused and unchanged",
     [](const std::string& d) {
       write_file(d + "/ro", "old");
       chmod((d + "/ro").c_str(), 0444);
       return std::string("ro");
     },
     EACCES, "", 0, "", "ro", true},
    {"folder refused",
     [](const std::string& d) {
       mkdir((d + "/f").c_str(), 0755);
       return std::string("f");
     },
     EISDIR, "", 0, "", "", false},
    {"name ending in a separator", [](const std::string&) { return std::string("x/"); }, EISDIR, "",
     0, "", "", false},
    {"missing folder", [](const std::string&) { return std::string("none/x"); }, ENOENT, "", 0, "",
     "", false},
    {"read-only folder",
     [](const std::string& d) {
       mkdir((d + "/ro_dir").c_str(), 0555);
       return std::string("ro_dir/x");
     },
     EACCES, "", 0, "", "", true},
    {"link followed, the link stays",
     [](const std::string& d) {
       write_file(d + "/target", "old");
       chmod((d + "/target").c_str(), 0600);
       plant_link("target", d + "/link", geteuid());
       return std::string("link");
     },
     0, "target", 0600, "link", "", false},
    {"relative link from its own folder, through a second link",
     [](const std::string& d) {
       write_file(d + "/target", "old");
       mkdir((d + "/sub").c_str(), 0755);
       plant_link("../target", d + "/sub/first", geteuid());
       plant_link("sub/first", d + "/second", geteuid());
       return std::string("second");
     },
     0, "target", 0, "sub/first", "", false},
    {"dangling link creates the file it names",
     [](const std::string& d) {
       plant_link("made", d + "/dangling", geteuid());
       return std::string("dangling");
     },
     0, "made", file_mode, "dangling", "", false},
    {"link loop",
     [](const std::string& d) {
       plant_link("loop", d + "/loop", geteuid());
       return std::string("loop");
     },
     ELOOP, "", 0, "loop", "", false},
    {"planted link in a sticky folder refused",
     [](const std::string& d) {
       write_file(d + "/victim", "another user's file\n");
       plant_link(d + "/victim", sticky_folder(d, geteuid()) + "/planted", other_user);
       return std::string("shared/planted");
     },
     EACCES, "", 0, "shared/planted", "victim", false},
    {"planted link to a folder in a sticky folder refused",
     [](const std::string& d) {
       mkdir((d + "/elsewhere").c_str(), 0777);
       plant_link(d + "/elsewhere", sticky_folder(d, geteuid()) + "/dir", other_user);
       return std::string("shared/dir/x");
     },
     EACCES, "", 0, "shared/dir", "", false},
    {"link owned by the user in a sticky folder followed",
     [](const std::string& d) {
       write_file(d + "/mine", "old");
       plant_link(d + "/mine", sticky_folder(d, other_user) + "/own", geteuid());
       return std::string("shared/own");
     },
     0, "mine", 0, "shared/own", "", false},
    {"link owned by the sticky folder's owner followed",
     [](const std::string& d) {
       write_file(d + "/theirs", "old");
       chmod((d + "/theirs").c_str(), 0666);
       plant_link(d + "/theirs", sticky_folder(d, other_user) + "/owners", other_user);
       return std::string("shared/owners");
     },
     0, "theirs", 0, "shared/owners", "", false},
    {"/dev/null written in place", [](const std::string&) { return std::string("/dev/null"); }, 0,
     "", 0, "", "", false},
    {"/dev/full written in place: the device is full",
     [](const std::string&) { return std::string("/dev/full"); }, ENOSPC, "", 0, "", "", false},
    {"FIFO without a reader: an error, no wait",
     [](const std::string& d) {
       mkfifo((d + "/fifo").c_str(), 0644);
       return std::string("fifo");
     },
     ENXIO, "", 0, "", "", false},
};

// [SECTION] The writers

// A writer of named files as one of its users calls it: writes path as other_user when asked,
// and says what it wrote (content) or why it did not (reason, which holds the system's text).
struct Writer {
  const char* kind;
  // True when written; otherwise reason says why.
  bool (*write)(const std::string& path, bool as_other_user, std::string& reason);
  // What a written file holds: exactly content, or (prefix) at least it at its start.
  const char* content;
  bool prefix;
};

// Runs f as other_user in this process when asked (root only: the tests are root's).
template <class F>
bool as_user(bool other, F f) {
  const bool dropped = other && geteuid() == 0 && seteuid(other_user) == 0;
  const bool done = f();
  if (dropped && seteuid(0) != 0) ADD_FAILURE() << "seteuid back";
  return done;
}

const char data_text[] = "1,2\r\n3,4\r\n";

const Writer writers[] = {
    {"data file",
     [](const std::string& path, bool other, std::string& reason) {
       return as_user(other, [&] {
         FileError e;
         const bool ok = write_file(path, data_text, e);
         reason = e.reason;
         return ok;
       });
     },
     data_text, false},
    {"snapshot PNG",
     [](const std::string& path, bool other, std::string& reason) {
       return as_user(other, [&] { return write_png(path, reason); });
     },
     "\x89PNG\r\n", true},
    {"snapshot text dump",
     [](const std::string& path, bool other, std::string& reason) {
       return as_user(other, [&] { return write_text_dump(path, reason); });
     },
     "snapshot", true},
    // The recording of a session: opened as the window opens it, a few keys, the end.
    {"recording",
     [](const std::string& path, bool other, std::string& reason) {
       const ChildEnd end = in_child([&] {
         if (other && geteuid() == 0 && seteuid(other_user) != 0) return 97;
         setenv("VLM_RECORD", path.c_str(), 1);
         unsetenv("VLM_RECORD_RESUME");
         detail::record_open();
         for (const char c : std::string("ab")) detail::key_taken(static_cast<uint16_t>(c));
         detail::key_taken('\r');
         platform_exit(0);
       });
       reason = end.err;
       return end.status == 0 && end.err.empty();
     },
     "# VELMORAN session recorded by files_tests on ", true},
};

TEST(Writer, EveryKindOfTargetThroughEachWriter) {
  clear_rect_px(0, 0, screen_w_px - 1, screen_h_px - 1, 0);
  draw_cell_text(1, 1, "snapshot", 0x0007);
  for (const Writer& w : writers) {
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(w.kind) + ": " + t.kind);
      const std::string dir = fresh_folder();
      const std::string name = t.setup(dir);
      std::set<std::string> before = folder_entries(dir);
      const std::string path = name[0] == '/' ? name : dir + "/" + name;
      const std::string untouched =
          *t.untouched != '\0' ? read_file(dir + "/" + t.untouched) : std::string();
      std::string reason;
      const bool written = w.write(path, t.as_other_user, reason);
      if (t.err == 0) {
        EXPECT_TRUE(written) << reason;
      } else {
        EXPECT_FALSE(written);
        EXPECT_NE(reason.find(std::strerror(t.err)), std::string::npos) << reason;
      }
      std::set<std::string> after = folder_entries(dir);
      if (*t.holder != '\0') {
        const std::string holder = dir + "/" + t.holder;
        const std::string got = read_file(holder);
        if (w.prefix) {
          EXPECT_EQ(got.substr(0, std::strlen(w.content)), w.content);
        } else {
          EXPECT_EQ(got, w.content);
        }
        EXPECT_FALSE(is_link(holder));
        if (t.mode != 0) {
          EXPECT_EQ(mode_of(holder), t.mode);
        }
        after.erase(t.holder);
        before.erase(t.holder);
      }
      if (*t.link != '\0') {
        EXPECT_TRUE(is_link(dir + "/" + t.link));
      }
      if (*t.untouched != '\0') {
        EXPECT_EQ(read_file(dir + "/" + t.untouched), untouched);
      }
      EXPECT_EQ(after, before);  // nothing else made, no temporary file left
      if (*t.link != '\0' && std::string(t.link).rfind("shared/", 0) == 0) {
        EXPECT_EQ(folder_entries(dir + "/shared").size(), 1u);
      }
    }
  }
}

// A refusal of a planted link says why, beside the system's text.
TEST(Writer, APlantedLinkIsRefusedWithItsReason) {
  const std::string dir = fresh_folder();
  write_file(dir + "/victim", "kept");
  plant_link(dir + "/victim", sticky_folder(dir, geteuid()) + "/planted", other_user);
  FileError e;
  EXPECT_FALSE(write_file(dir + "/shared/planted", "x", e));
  EXPECT_EQ(e.code, EACCES);
  EXPECT_EQ(e.reason, std::string(std::strerror(EACCES)) +
                          " (the link planted is another user's, in a folder that every user "
                          "may write to: it is not followed)");
  EXPECT_EQ(read_file(dir + "/victim"), "kept");
}

// [SECTION] FIFOs

TEST(Writer, AFifoWithAReaderGetsTheTextInPlace) {
  const std::string dir = fresh_folder();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FileError e;
  EXPECT_TRUE(write_file(fifo, "through the pipe\r\n", e)) << e.reason;
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 18);
  EXPECT_STREQ(got, "through the pipe\r\n");
  close(reader);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"fifo"}));
}

// /dev/stdout leads to a descriptor of the process (/proc/self/fd/1), which the kernel alone
// follows: written in place, to a pipe as to a file (appended to, as the descriptor writes).
TEST(Writer, DevStdoutIsWrittenWhereStandardOutputGoes) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const std::string dir = fresh_folder();
  write_file(dir + "/out", "before\n");
  const ChildEnd end = in_child([&] {
    FileError e;
    if (dup2(pipe_fds[1], 1) < 0 || !write_file("/dev/stdout", "to the pipe\n", e)) return 90;
    const int file = open((dir + "/out").c_str(), O_WRONLY | O_APPEND);
    if (file < 0 || dup2(file, 1) < 0 || !write_file("/dev/stdout", "to the file\n", e)) return 91;
    return 0;
  });
  close(pipe_fds[1]);
  char got[64] = {};
  EXPECT_EQ(read(pipe_fds[0], got, sizeof got), 12);
  close(pipe_fds[0]);
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_STREQ(got, "to the pipe\n");
  EXPECT_EQ(read_file(dir + "/out"), "before\nto the file\n");
  EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"out"}));
}

// A reader that takes nothing: the write fails after the wait limit instead of waiting for
// ever.
TEST(Writer, AFifoWhoseReaderTakesNothingFailsAfterTheWaitLimit) {
  const std::string dir = fresh_folder();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutFile f;
  f.wait_limit_ms = 200;
  FileError e;
  ASSERT_TRUE(open_file(fifo, f, e)) << e.reason;
  const std::string block(1 << 20, 'x');  // more than any pipe holds
  EXPECT_FALSE(write_data(f, block.data(), block.size(), e));
  EXPECT_EQ(e.code, EAGAIN);
  EXPECT_NE(e.reason.find("nothing was read for 0.2 s"), std::string::npos) << e.reason;
  discard_file(f);
  close(reader);
}

// The recording into a FIFO: without a reader the program does not start (status 2, the
// reason); a reader that stops reading stops the recording within a second, the session goes
// on, and the program ends with status 2.
TEST(Recording, AFifoWithoutAReaderOrThatStopsReadingNeverFreezesTheSession) {
  const std::string dir = fresh_folder();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  auto session = [&] {
    setenv("VLM_RECORD", fifo.c_str(), 1);
    unsetenv("VLM_RECORD_RESUME");
    detail::record_open();
    for (int i = 0; i < 20000; ++i) detail::key_taken('\r');  // 120 kB of "enter" lines
    std::fprintf(stderr, "the session went on\n");
    platform_exit(0);
    return 0;
  };
  ChildEnd end = in_child(session);
  EXPECT_EQ(end.status, 2);
  EXPECT_EQ(end.err, "files_tests: cannot record the session in " + fifo + ": " +
                         std::strerror(ENXIO) + " (a FIFO that no program reads)\n");

  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  end = in_child(session);
  close(reader);
  EXPECT_EQ(end.status, 2);
  EXPECT_EQ(end.err, "files_tests: cannot write the recording " + fifo + ": " +
                         std::strerror(EAGAIN) +
                         " (nothing was read for 1 s); recording stops (status 2 at the end)\n" +
                         "the session went on\n");
}

// A write failure mid-session (here a full device) stops the recording, says why and ends the
// program with status 2, as documented; the session itself goes on.
TEST(Recording, AWriteFailureEndsTheProgramWithStatus2) {
  const ChildEnd end = in_child([] {
    setenv("VLM_RECORD", "/dev/full", 1);
    unsetenv("VLM_RECORD_RESUME");
    detail::record_open();
    detail::key_taken('\r');
    platform_exit(0);
    return 0;
  });
  EXPECT_EQ(end.status, 2);
  EXPECT_EQ(end.err, std::string("files_tests: cannot write the recording /dev/full: ") +
                         std::strerror(ENOSPC) + "; recording stops (status 2 at the end)\n");
}

// [SECTION] Signals in the middle of a write

// Every catchable signal that ends the program while a file is being written (a file in steps,
// as the data files, snapshots and vlmcalc write theirs, and a recording, open for the whole
// session) removes the temporary file: the folder holds the old file alone, as it was.
TEST(Signals, AnEndingSignalMidWriteLeavesTheOldFileAndNoTemporary) {
  struct Kind {
    const char* name;
    void (*begin)(const std::string& path);  // leaves the file half written
  };
  const Kind kinds[] = {
      {"a file written in steps",
       [](const std::string& path) {
         static OutFile f;
         FileError e;
         if (!open_file(path, f, e) || !write_data(f, "half", 4, e)) std::_Exit(90);
       }},
      {"a recording",
       [](const std::string& path) {
         setenv("VLM_RECORD", path.c_str(), 1);
         unsetenv("VLM_RECORD_RESUME");
         detail::record_open();
         detail::key_taken('\r');
       }},
  };
  for (const Kind& k : kinds) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGABRT}) {
      SCOPED_TRACE(std::string(k.name) + ", " + strsignal(sig));
      const std::string dir = fresh_folder();
      write_file(dir + "/kept", "old\r\n");
      const ChildEnd end = in_child([&] {
        signal(sig, SIG_DFL);
        k.begin(dir + "/kept");
        raise(sig);
        return 0;
      });
      EXPECT_EQ(end.status, 128 + sig);
      EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"kept"}));
      EXPECT_EQ(read_file(dir + "/kept"), "old\r\n");
    }
  }
}

// A signal the program catches itself is left to it: the writer installs nothing over it.
TEST(Signals, AHandlerOfTheProgramsOwnIsKept) {
  const std::string dir = fresh_folder();
  const ChildEnd end = in_child([&] {
    static volatile sig_atomic_t caught = 0;
    signal(SIGUSR1, [](int) { caught = 1; });
    OutFile f;
    FileError e;
    if (!open_file(dir + "/x", f, e)) return 90;
    raise(SIGUSR1);
    if (caught != 1) return 91;
    return finish_file(f, e) ? 0 : 92;
  });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"x"}));
}

// [SECTION] Files replaced together, and fresh names

TEST(Writer, SameFileTellsWhenTwoNamesLeadToOneFile) {
  const std::string dir = fresh_folder();
  write_file(dir + "/a", "a");
  plant_link("a", dir + "/to_a", geteuid());
  mkdir((dir + "/sub").c_str(), 0755);
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"a", "a", true},
      {"a", "to_a", true},
      {"a", "sub/../a", true},
      {"new", "./new", true},
      {"new", "other", false},
      {"a", "sub/a", false},
      {"sub/new", "sub/new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " and " + c.second);
    OutFile x, y;
    FileError e;
    ASSERT_TRUE(locate_file(dir + "/" + c.first, x, e)) << e.reason;
    ASSERT_TRUE(locate_file(dir + "/" + c.second, y, e)) << e.reason;
    EXPECT_EQ(same_file(x, y), c.same);
    discard_file(x);
    discard_file(y);
  }
  EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"a", "to_a", "sub"}));
}

// Screenshots take a name no file has; where none can be made, errno says why.
TEST(Screenshot, AReadOnlyOrMissingFolderGivesItsReason) {
  const std::string dir = fresh_folder();
  mkdir((dir + "/ro").c_str(), 0555);
  mkdir((dir + "/gone").c_str(), 0777);
  struct Case {
    const char* folder;
    int err;
  };
  for (const Case& c : {Case{"ro", EACCES}, Case{"gone", ENOENT}}) {
    SCOPED_TRACE(c.folder);
    const std::string folder = dir + "/" + c.folder;
    const ChildEnd end = in_child([&] {
      if (chdir(folder.c_str()) != 0) return 90;
      if (std::string(c.folder) == "gone" && rmdir(folder.c_str()) != 0) return 91;
      if (geteuid() == 0 && seteuid(other_user) != 0) return 92;
      errno = 0;
      const std::string name = write_screenshot("shot");
      return name.empty() ? errno : 0;
    });
    EXPECT_EQ(end.status, c.err) << std::strerror(end.status);
  }
  EXPECT_EQ(folder_entries(dir + "/ro"), std::set<std::string>{});
}

}  // namespace
