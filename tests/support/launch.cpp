// arrays_launch [--fixed-stack=KIB] [--hide-proc] -- PROGRAM [ARGS...]
//
// Starts PROGRAM in settings that a test cannot give it from outside, set
// here, after this launcher has itself started, and in place when PROGRAM is
// executed:
//
//   --fixed-stack=KIB  the stack where the system puts it without moving it
//                      by a random amount (no address randomisation), and a
//                      stack limit of KIB KiB: the program's start then takes
//                      the same stack on every run, so a limit it starts
//                      under once it starts under every time;
//   --hide-proc        a mount namespace of its own with an empty /proc, so
//                      that the program cannot read /proc/self. Made as
//                      root where the launcher may, and otherwise inside a
//                      user namespace of its own (an unprivileged
//                      container). In a chroot, whose / is no mount point,
//                      the mount on /proc is kept private instead; where
//                      /proc is no mount point either, nothing is mounted
//                      there, and the program runs as it is if /proc/self
//                      cannot be read anyway.
//
// PROGRAM gets this launcher's environment and streams. A setting that the
// system refuses ends the launcher with status 125 and a line on stderr that
// begins "arrays_launch:", before PROGRAM is executed.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kRefused = 125;

[[noreturn]] void Refused(const char* what) {
  std::fprintf(stderr, "arrays_launch: %s: %s\n", what, std::strerror(errno));
  std::exit(kRefused);
}

// Writes `text` to the file at `path`, or says why it cannot.
bool WriteFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int saved = errno;
  close(fd);
  errno = saved;
  return written;
}

// A mount namespace of its own, whose mounts reach no other namespace.
void MakeMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    if (errno != EPERM) Refused("cannot make a mount namespace");
    // Without the right to, a user namespace of its own gives it, with this
    // user as its root; its mounts then receive from the namespace they were
    // copied from and send nothing back.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      Refused("cannot make a mount namespace, as root or in a user namespace "
              "(a chroot, or unprivileged user namespaces turned off?)");
    }
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      Refused("cannot map this user into the user namespace");
    }
  }
  // Nothing mounted here may reach the namespace this one was made from. In
  // a chroot / is no mount point (EINVAL); there the mount on /proc is the
  // one that must be private, as the empty one goes on top of it.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 &&
      (errno != EINVAL || mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
    Refused(errno == EINVAL ? "cannot make the mounts private: neither / nor /proc is a mount "
                              "point here (a chroot without /proc mounted?)"
                            : "cannot make the mounts private");
  }
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: arrays_launch [--fixed-stack=KIB] [--hide-proc] -- PROGRAM [ARGS...]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  long stack_kib = 0;
  bool hide_proc = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.starts_with("--fixed-stack=")) {
      stack_kib = std::strtol(argv[i] + arg.find('=') + 1, nullptr, 10);
      if (stack_kib <= 0) Usage();
    } else if (arg == "--hide-proc") {
      hide_proc = true;
    } else {
      Usage();
    }
  }
  if (i >= argc) Usage();

  // Where /proc/self cannot be read already, /proc is hidden as it is.
  if (hide_proc && access("/proc/self/exe", F_OK) == 0) {
    MakeMountNamespace();
    if (mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") != 0) {
      Refused("cannot mount an empty file system on /proc");
    }
  }
  if (stack_kib > 0) {
    // The flag is inherited through exec; the limit too.
    if (personality(static_cast<unsigned long>(personality(0xffffffff)) |
                    ADDR_NO_RANDOMIZE) == -1) {
      Refused("cannot turn off address randomisation");
    }
    const rlim_t bytes = static_cast<rlim_t>(stack_kib) << 10;
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_STACK, &limit) != 0) Refused("cannot set the stack limit");
  }
  execv(argv[i], argv + i);
  Refused(argv[i]);
}
