/*
 * Runs the program under test as a child process with a chosen kind of stdin and stdout, and
 * gathers its output and the way it ended into one result. The Child constructor prepares the
 * descriptors and forks; after that Pump moves the bytes of the pipes and the terminal, and the
 * waiting methods call it in a loop until their condition or the shared deadline is met. Reap
 * collects the exit status once and sets exited_, which keeps later code from signalling a process
 * number that is no longer the child's. Finish ties these together: it waits or kills, drains the
 * streams, then reads a file used as stdout.
 */
#include "runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "profile.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The text comes from errno, so call this directly after the failing call.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Reads the flags first so that the others stay set. `get` and `set` must belong together: F_GETFL
// with F_SETFL, F_GETFD with F_SETFD.
void SetFlag(int fd, int get, int set, int flag) {
  const int flags = fcntl(fd, get);
  if (flags < 0 || fcntl(fd, set, flags | flag) < 0) Fail("fcntl");
}

void MakeNonBlocking(int fd) { SetFlag(fd, F_GETFL, F_SETFL, O_NONBLOCK); }
void MakeCloseOnExec(int fd) { SetFlag(fd, F_GETFD, F_SETFD, FD_CLOEXEC); }

// -1 marks a descriptor as closed throughout this class. Resetting it makes a second call
// harmless, where closing the old number again could hit a descriptor opened since.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// mkstemp creates the file and so reserves the name; the bytes are then written by path. The
// caller owns the file and has to unlink it.
std::string MakeTempFile(std::string_view bytes) {
  char name[] = "/tmp/arrays-e2e-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) Fail("mkstemp");
  close(fd);
  WriteWholeFile(name, bytes);
  return name;
}

int OpenOrFail(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0) Fail(std::string("open ") + path);
  return fd;
}

// Only async-signal-safe calls between fork and exec.
void ChildWrite(const char* text) {
  if (write(2, text, std::strlen(text)) < 0) {
  }
}

// The bytes are taken as unsigned so that 0xE9 counts as 233 and shows as \xE9, not as a negative
// number. A backslash is not escaped, so the result is for reading and cannot be turned back
// reliably.
std::string Escaped(std::string_view bytes) {
  std::string shown;
  for (const unsigned char c : bytes) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

}  // namespace

std::string_view NameOf(Stdout kind) {
  switch (kind) {
    case Stdout::kPipe: return "pipe";
    case Stdout::kFile: return "file";
    case Stdout::kPty: return "pty";
    case Stdout::kDevFull: return "/dev/full";
    case Stdout::kDevNull: return "/dev/null";
    case Stdout::kClosed: return "closed";
    case Stdout::kPipeWithoutReader: return "pipe without reader";
  }
  return "?";
}

std::string RunResult::Describe() const {
  std::ostringstream text;
  if (timed_out) text << "timed out and killed; ";
  if (overflowed) text << "killed for too much output; ";
  if (signal != 0) {
    text << "ended by signal " << signal;
  } else {
    text << "exit status " << exit_code;
  }
  text << "; " << out.size() << " bytes on stdout; stderr: \"" << Escaped(err)
       << "\"";
  return text.str();
}

// The deadline runs from here, before the fork, and all later waits share it. An empty command
// means the one from the command line.
Child::Child(const RunOptions& options)
    : options_(options), deadline_(Clock::now() + options.timeout) {
  if (options_.command.empty()) options_.command = TheTarget().command;
  if (options_.command.empty()) throw std::runtime_error("no program to run");

  int child_in = -1;
  int child_out = -1;
  int err_pipe[2];
  switch (options_.stdin_kind) {
    case Stdin::kPipe: {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) < 0) Fail("pipe2");
      child_in = fds[0];
      stdin_fd_ = fds[1];
      // Without this, input larger than the pipe holds would block the test while the child may
      // itself be blocked writing output. The flag concerns this end only; the child's end still
      // blocks.
      MakeNonBlocking(stdin_fd_);
      pending_input_ = options_.input;
      break;
    }
    case Stdin::kFile:
      input_file_ = MakeTempFile(options_.input);
      child_in = OpenOrFail(input_file_.c_str(), O_RDONLY);
      break;
    case Stdin::kDirectory:
      child_in = OpenOrFail("/", O_RDONLY | O_DIRECTORY);
      break;
    case Stdin::kClosed:
      break;
  }
  switch (options_.stdout_kind) {
    case Stdout::kPipe:
    case Stdout::kPipeWithoutReader: {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) < 0) Fail("pipe2");
      child_out = fds[1];
      stdout_fd_ = fds[0];
      // Closed before the fork, the read end exists in no process, so the program's first write to
      // stdout meets a broken pipe.
      if (options_.stdout_kind == Stdout::kPipeWithoutReader) {
        CloseFd(stdout_fd_);
      } else {
        MakeNonBlocking(stdout_fd_);
      }
      break;
    }
    case Stdout::kFile:
      output_file_ = MakeTempFile("");
      child_out = OpenOrFail(output_file_.c_str(), O_WRONLY | O_TRUNC);
      break;
    case Stdout::kPty: {
      int master = -1;
      int slave = -1;
      if (openpty(&master, &slave, nullptr, nullptr, nullptr) < 0) {
        Fail("openpty");
      }
      // Raw before the child starts: no CR LF -> CR CR LF, no echo.
      termios mode{};
      if (tcgetattr(slave, &mode) < 0) Fail("tcgetattr");
      cfmakeraw(&mode);
      if (tcsetattr(slave, TCSANOW, &mode) < 0) Fail("tcsetattr");
      // openpty has no close-on-exec option, so the flag is set afterwards. The copy that dup2
      // puts on fd 1 does not inherit it.
      MakeCloseOnExec(master);
      MakeCloseOnExec(slave);
      MakeNonBlocking(master);
      stdout_fd_ = master;
      child_out = slave;
      break;
    }
    case Stdout::kDevFull:
      child_out = OpenOrFail("/dev/full", O_WRONLY);
      break;
    case Stdout::kDevNull:
      child_out = OpenOrFail("/dev/null", O_WRONLY);
      break;
    case Stdout::kClosed:
      break;
  }
  if (pipe2(err_pipe, O_CLOEXEC) < 0) Fail("pipe2");
  stderr_fd_ = err_pipe[0];
  MakeNonBlocking(stderr_fd_);

  // Built before the fork because allocating memory in the child is not async-signal-safe. The
  // pointers lead into options_.command, which must not change before the exec.
  std::vector<char*> argv;
  for (std::string& word : options_.command) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // The child starts as from a shell on a terminal: default actions for
    // the signals a test may send (a background job inherits SIGINT and
    // SIGQUIT ignored), nothing blocked, and no core files.
    setsid();
    for (const int number : {SIGPIPE, SIGINT, SIGQUIT}) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (child_in >= 0) {
      dup2(child_in, 0);
    } else {
      close(0);
    }
    if (child_out >= 0) {
      dup2(child_out, 1);
    } else {
      close(1);
    }
    dup2(err_pipe[1], 2);
    // Soft and hard limit get the same value, so an unprivileged program cannot raise it again. No
    // value keeps the inherited limit. stderr is already redirected, so a failure message ends up
    // in the result.
    const auto set_limit = [](int resource, std::optional<rlim_t> value) {
      if (!value) return;
      const rlimit limit{*value, *value};
      if (setrlimit(resource, &limit) < 0) {
        ChildWrite("arrays_e2e: setrlimit failed\n");
        _exit(126);
      }
    };
    set_limit(RLIMIT_AS, options_.address_space_limit);
    set_limit(RLIMIT_DATA, options_.data_limit);
    // putenv keeps the pointer and does not copy, so the strings must live until the exec. Coming
    // before execvp, a PATH given here also decides where the program is searched.
    for (std::string& setting : options_.environment) putenv(setting.data());
    execvp(argv[0], argv.data());
    // Reached only when execvp has failed. _exit skips the exit handlers and stream buffers
    // inherited from the test process.
    ChildWrite("arrays_e2e: cannot execute ");
    ChildWrite(argv[0]);
    ChildWrite("\n");
    _exit(127);
  }
  // The parent must drop its copies: while it held a write end, the output streams would never
  // reach their end.
  if (child_in >= 0) close(child_in);
  if (child_out >= 0) close(child_out);
  close(err_pipe[1]);
}

Child::~Child() {
  if (pid_ > 0 && !exited_) {
    // setsid made the child the leader of its own group, so the negative number also reaches
    // processes it started. The second kill covers a child that has not got as far as setsid.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseFd(stdin_fd_);
  CloseFd(stdout_fd_);
  CloseFd(stderr_fd_);
  if (!input_file_.empty()) unlink(input_file_.c_str());
  if (!output_file_.empty()) unlink(output_file_.c_str());
}

// Appends behind input still waiting, so the order is kept, then writes what fits at once. Later
// calls of Pump send the rest. Does nothing once stdin is closed.
void Child::Send(std::string_view bytes) {
  if (stdin_fd_ < 0) return;
  pending_input_.append(bytes);
  Pump(0);
}

// One round of poll. False means that nothing was ready in time or that poll was interrupted; true
// means that a descriptor was ready, which may be just its end.
bool Child::Pump(int timeout_ms) {
  pollfd fds[3];
  // Points to the members themselves, so that closing a descriptor below also marks the member as
  // closed.
  int* owners[3];
  nfds_t count = 0;
  // Polled only with input waiting: an idle pipe is nearly always writable and would end each poll
  // at once, turning the callers' loops into busy waiting.
  if (stdin_fd_ >= 0 && !pending_input_.empty()) {
    fds[count] = {stdin_fd_, POLLOUT, 0};
    owners[count++] = &stdin_fd_;
  }
  for (int* fd : {&stdout_fd_, &stderr_fd_}) {
    if (*fd >= 0) {
      fds[count] = {*fd, POLLIN, 0};
      owners[count++] = fd;
    }
  }
  const int ready = poll(fds, count, timeout_ms);
  if (ready <= 0) return false;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    int& fd = *owners[i];
    if (&fd == &stdin_fd_) {
      const ssize_t n = write(fd, pending_input_.data(), pending_input_.size());
      if (n > 0) {
        // A write may take only a part: of 100,000 bytes an empty 65,536-byte pipe takes 65,536,
        // and 34,464 stay for the next round.
        pending_input_.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        pending_input_.clear();  // the child closed its end or exited
        CloseFd(fd);
      }
      continue;
    }
    std::string& sink = &fd == &stdout_fd_ ? result_.out : result_.err;
    for (;;) {
      char buffer[65536];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // n == 0 is tested first because errno says nothing after a successful read.
      if (n == 0 || errno != EAGAIN) CloseFd(fd);  // EOF, or EIO on a pty
      break;
    }
  }
  return true;
}

// After a timeout the deadline has already passed, so the loop does not run and the result holds
// what earlier rounds had read.
void Child::Drain() {
  // The child is gone; what it wrote is still to be read. A pty may need a
  // moment to hand over its last bytes, so wait for the end of each stream,
  // but not for long: a grandchild could keep a pipe open.
  const auto grace = std::min(deadline_, Clock::now() + std::chrono::seconds(5));
  CloseFd(stdin_fd_);
  while ((stdout_fd_ >= 0 || stderr_fd_ >= 0) && Clock::now() < grace) {
    Pump(20);
  }
}

// waitpid hands out a status once, so exited_ remembers it. Without `wait`, a child still running
// gives 0, which differs from pid_ and returns false.
bool Child::Reap(bool wait) {
  if (exited_) return true;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return false;
  exited_ = true;
  if (WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  return true;
}

bool Child::Running() { return !Reap(false); }

// May return fewer bytes than asked for, at the end of the stream or the deadline, or more, as a
// round reads all there is. With a file as stdout nothing shows before Finish.
const std::string& Child::WaitForOutput(std::size_t size) {
  while (result_.out.size() < size && stdout_fd_ >= 0 &&
         Clock::now() < deadline_) {
    Pump(20);
  }
  return result_.out;
}

const std::string& Child::PeekOutput() {
  Pump(0);
  return result_.out;
}

namespace {

// Whether the call in /proc/<pid>/syscall is a read of the process's standard
// input. A loader such as wine reads a duplicate of fd 0, not fd 0 itself,
// and a 32-bit process shows the i386 call numbers.
bool IsReadOfStandardInput(pid_t pid, long number, const std::string& fd_argument) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream exe(proc + "/exe", std::ios::binary);
  char ident[5] = {};
  exe.read(ident, sizeof ident);
  constexpr char kElfClass32 = 1;
  constexpr long kI386Read = 3;
  // The fifth byte of an ELF file gives its class. The numbers must not be mixed: read is 3 on
  // i386 but 0 on x86-64, where 3 is close.
  if (number != (ident[4] == kElfClass32 ? kI386Read : SYS_read)) return false;
  const long fd = std::strtol(fd_argument.c_str(), nullptr, 16);
  struct stat read_from {};
  struct stat input {};
  // stat follows the /proc links to the open files, so a duplicate under another number still
  // matches by device and inode.
  return stat((proc + "/fd/" + std::to_string(fd)).c_str(), &read_from) == 0 &&
         stat((proc + "/fd/0").c_str(), &input) == 0 &&
         read_from.st_dev == input.st_dev && read_from.st_ino == input.st_ino;
}

}  // namespace

bool Child::WaitUntilReadingInput() {
  const std::string path = "/proc/" + std::to_string(pid_) + "/syscall";
  while (Clock::now() < deadline_) {
    if (Reap(false)) return false;
    std::ifstream file(path);
    long number = -1;
    std::string first_argument;
    // While the process is on the CPU the file holds a word and no number, so the extraction fails
    // and the next round tries again.
    if (file >> number >> first_argument &&
        IsReadOfStandardInput(pid_, number, first_argument)) {
      return true;
    }
    // Serves as the pause and also keeps output flowing; a child stuck on a full stdout pipe would
    // never get to its read.
    Pump(5);
  }
  return false;
}

RunResult Child::Finish(bool close_input) {
  while (!Reap(false)) {
    const bool late = Clock::now() >= deadline_;
    // Counts only what was read through descriptors; output to a file is not in the result yet.
    const bool flooding =
        result_.out.size() + result_.err.size() > options_.output_limit;
    if (late || flooding) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      Reap(true);
      result_.timed_out = late;
      result_.overflowed = flooding;
      break;
    }
    // Closing earlier would lose queued input. Once all is written, closing gives the program its
    // end of input.
    if (close_input && pending_input_.empty()) CloseFd(stdin_fd_);
    Pump(20);
  }
  Drain();
  // Has to happen before the destructor unlinks the file.
  if (!output_file_.empty()) result_.out = ReadWholeFile(output_file_);
  return result_;
}

RunResult RunProgram(const RunOptions& options) {
  Child child(options);
  return child.Finish();
}

TempDir::TempDir() {
  char name[] = "/tmp/arrays-e2e-dir-XXXXXX";
  if (mkdtemp(name) == nullptr) Fail("mkdtemp");
  path_ = name;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry means the current directory: "/bin::/opt" tries /bin, then ".", then /opt.
    // The first executable match wins, and no match gives an empty string.
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace e2e
