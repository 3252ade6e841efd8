// platform_files.h - the one writer of every file a user or a script names: the data files of
// the dialogues, the snapshots of a headless session, the screenshots (F12), the recording
// (VLM_RECORD), the output (-o) and the plot (--plot) of vlmcalc. The system's calls only: no
// screen and no other layer, so the batch calculator uses it as the programs do.
//
// The rules, the same for every file:
//   - a regular file, or a new one, is written to a temporary file beside it (a hidden name of
//     its own, created exclusively), synced, then renamed over it: a failure never leaves a
//     partial file nor touches the old one. An existing file keeps its mode (and its owner and
//     group where the system lets the user give them); one the user may not write is not
//     replaced (EACCES);
//   - a FIFO, a terminal or another device is written in place, never replaced. A FIFO without
//     a reader fails at once (ENXIO); one that takes nothing for wait_limit_ms fails (EAGAIN)
//     instead of waiting for ever. So is a descriptor of the process (/dev/stdout, which leads
//     to /proc/self/fd/1): the kernel follows it, and a regular file there is appended to;
//   - a folder is refused (EISDIR), as is a name that ends in a folder separator;
//   - a symbolic link, at the end of the name or on the way, is followed only where the
//     kernel's protected-symlinks rule follows one: a link in a sticky folder that every user
//     may write to (such as /tmp) is followed only if the user or the folder's owner owns it.
//     Any other there is refused as the kernel refuses it (EACCES), and the reason says why. A
//     link followed stays a link: the file it names is written (a dangling one creates it);
//   - the temporary file is removed by every catchable signal that ends the program meanwhile,
//     and at exit; SIGPIPE and SIGXFSZ are ignored while a file is open, so that a reader gone
//     or a file-size limit fails the write instead of ending the program;
//   - every failure comes back as its errno and its reason: the system's text, with ours after
//     it where the system's alone does not say why.
//
// Index: [SECTION] One file at once  [SECTION] A file written in steps  [SECTION] Hand-over
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// What went wrong: 0 or the errno of the failure, and the failure in words.
struct FileError {
  int code = 0;
  std::string reason;
};

// How the file takes its name: over whatever file has it, or only where no file (nor link) has
// it: NAME.EXT, else NAME-2.EXT ... NAME-99.EXT (the screenshots, which replace nothing).
enum class Naming { replace, fresh };

// A file being written. fd is where its content goes; the rest is the writer's.
struct OutFile {
  int fd = -1;
  Naming naming = Naming::replace;
  int wait_limit_ms = 10000;  // how long a FIFO or a device may take nothing
  // The writer's: the target's folder and name in it, the temporary file's name (empty when
  // written in place), what the target is, and the slot a signal removes the temporary by.
  int folder = -1;
  std::string name;
  std::string temp;
  bool in_place = false;
  bool descriptor = false;  // a link of /proc to an open descriptor
  bool exists = false;
  bool ready = false;
  unsigned long long device = 0, inode = 0;  // the target's (or, for a new one, its folder's)
  int slot = -1;
};

// [SECTION] One file at once

// The file path holding exactly content. False with e set on a failure.
bool write_file(const std::string& path, std::string_view content, FileError& e);

// Writes all of data to an open descriptor (standard output, say), retrying short and
// interrupted writes, with SIGPIPE ignored meanwhile. False with e set.
bool write_descriptor(int fd, const void* data, size_t size, FileError& e);

// [SECTION] A file written in steps: locate_file, open_file, write_data..., finish_file (or
// discard_file). Two files that must be replaced together are located first (same_file tells
// when both names lead to one file), then opened, written and made ready (ready_file), then
// finished.

// Follows path by the rules above to the file that will be written, without writing anything.
bool locate_file(const std::string& path, OutFile& f, FileError& e);
// True when a and b, both located, lead to the same file.
bool same_file(const OutFile& a, const OutFile& b);
// Creates the temporary file beside the target (or opens a FIFO or device in place); f.fd is
// then where the content goes. A file not yet located is located first.
bool open_file(const std::string& path, OutFile& f, FileError& e);
bool open_file(OutFile& f, FileError& e);
// Writes all of data to the open file; a FIFO or device that takes nothing for wait_limit_ms
// fails it.
bool write_data(OutFile& f, const void* data, size_t size, FileError& e);
// Syncs and closes the file: it is ready to take its name. On a failure the temporary file is
// removed and the target is as it was.
bool ready_file(OutFile& f, FileError& e);
// Makes the file ready (unless it is) and renames it over the target (Naming::fresh: gives it
// the first free name, which f.name then holds). On a failure the temporary file is removed and
// the target is as it was.
bool finish_file(OutFile& f, FileError& e);
// Closes the file; a temporary file is removed, the target is as it was.
void discard_file(OutFile& f);

// [SECTION] Hand-over: a file still open when the program starts another in its place (the
// recording of a session) goes on in the started one. handover_text keeps the file open across
// the start and describes it; take_over, in the started program, makes it its own again.
std::string handover_text(OutFile& f);
bool take_over(const std::string& text, OutFile& f);

}  // namespace platform
