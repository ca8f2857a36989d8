#include "tests/support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tests/support/bytes.h"
#include "tests/support/files.h"

extern char** environ;

namespace support {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void SetFlag(int fd, int get, int set, int flag) {
  const int flags = fcntl(fd, get);
  if (flags < 0 || fcntl(fd, set, flags | flag) < 0) Fail("fcntl");
}

void MakeNonBlocking(int fd) { SetFlag(fd, F_GETFL, F_SETFL, O_NONBLOCK); }
void MakeCloseOnExec(int fd) { SetFlag(fd, F_GETFD, F_SETFD, FD_CLOEXEC); }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int OpenOrFail(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) Fail("open " + path);
  return fd;
}

// A duplicate of `fd` that no child inherits.
int Watch(int fd) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) Fail("fcntl F_DUPFD_CLOEXEC");
  return copy;
}

// Everything the child uses between fork and exec, made before the fork:
// there only async-signal-safe calls may run (another thread of this process
// may hold the allocator's lock), so the child must not build strings, look
// up PATH or change its environment.
class ExecPlan {
 public:
  explicit ExecPlan(const RunOptions& options)
      : words_(options.command), variables_(Environment(options)) {
    path_ = words_[0].find('/') == std::string::npos ? FindOnPath(words_[0]) : words_[0];
    if (path_.empty()) path_ = words_[0];  // exec fails and says so
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (std::string& variable : variables_) envp_.push_back(variable.data());
    envp_.push_back(nullptr);
    const std::string me = program_invocation_short_name;
    no_limits_ = me + ": cannot set the limits of " + path_ + "\n";
    no_exec_ = me + ": cannot execute " + path_ + "\n";
  }

  // Runs in the child, after the fork.
  [[noreturn]] void Exec() const noexcept {
    execve(path_.c_str(), argv_.data(), envp_.data());
    Say(no_exec_);
    _exit(127);
  }
  [[noreturn]] void FailLimits() const noexcept {
    Say(no_limits_);
    _exit(126);
  }

 private:
  static std::vector<std::string> Environment(const RunOptions& options) {
    const auto name = [](std::string_view variable) {
      return variable.substr(0, variable.find('='));
    };
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable = *entry;
      const bool unset = std::any_of(
          options.unset.begin(), options.unset.end(),
          [&](const std::string& prefix) { return variable.starts_with(prefix); });
      const bool replaced = std::any_of(
          options.environment.begin(), options.environment.end(),
          [&](const std::string& setting) { return name(setting) == name(variable); });
      if (!unset && !replaced) variables.emplace_back(variable);
    }
    variables.insert(variables.end(), options.environment.begin(),
                     options.environment.end());
    return variables;
  }

  static void Say(const std::string& text) noexcept {
    if (write(2, text.data(), text.size()) < 0) {
    }
  }

  std::vector<std::string> words_;
  std::vector<std::string> variables_;
  std::string path_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
  std::string no_limits_;
  std::string no_exec_;
};

// The child starts as from a shell on a terminal: a session of its own,
// default actions for the signals a test may send (a background job inherits
// SIGINT and SIGQUIT ignored) and nothing blocked. It waits for a byte on
// the `release` pipe, which comes once its limits are in place, then takes
// its streams and becomes the command. Only async-signal-safe calls.
[[noreturn]] void BecomeCommand(const ExecPlan& plan, int in, int out, int err,
                                const int (&release)[2]) noexcept {
  close(release[1]);
  setsid();
  for (const int number : {SIGPIPE, SIGINT, SIGQUIT}) signal(number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char go = 0;
  ssize_t got;
  do {
    got = read(release[0], &go, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) plan.FailLimits();
  if (in >= 0) {
    dup2(in, 0);
  } else {
    close(0);
  }
  if (out >= 0) {
    dup2(out, 1);
  } else {
    close(1);
  }
  dup2(err, 2);
  plan.Exec();
}

// The child's limits, set from here while it waits: setrlimit is no
// async-signal-safe call. No core files, whatever the test asks.
bool SetLimits(pid_t pid, const RunOptions& options) {
  if (options.one_processor) {
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) < 0) return false;
    cpu_set_t first;
    CPU_ZERO(&first);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &mine)) {
        CPU_SET(cpu, &first);
        break;
      }
    }
    if (sched_setaffinity(pid, sizeof first, &first) < 0) return false;
  }
  const auto& limits = options.limits;
  const rlimit no_core{0, 0};
  if (prlimit(pid, RLIMIT_CORE, &no_core, nullptr) < 0) return false;
  for (const auto& [resource, value] : limits) {
    const rlimit limit{value, value};
    // glibc declares prlimit with its enumeration of the resources.
    const auto named = static_cast<decltype(RLIMIT_CORE)>(resource);
    if (prlimit(pid, named, &limit, nullptr) < 0) return false;
  }
  return true;
}

// What /proc names the object that `fd` of this process is open on; "" for
// no fd.
std::string ObjectOf(int fd) {
  if (fd < 0) return "";
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error)
      .string();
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
  text << "; " << out.size() << " bytes on stdout; ";
  if (input_taken >= 0) text << input_taken << " bytes of input taken; ";
  text << "stderr: \"" << Escaped(err) << "\"";
  return text.str();
}

void PrepareToStartChildren() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
  signal(SIGPIPE, SIG_IGN);
}

double TimeFactor() {
  const char* text = std::getenv("ARRAYS_TEST_TIME_FACTOR");
  const double factor = text != nullptr ? std::strtod(text, nullptr) : 0;
  return factor > 0 ? factor : 1;
}

namespace {

Clock::duration Scaled(std::chrono::milliseconds timeout) {
  return std::chrono::duration_cast<Clock::duration>(timeout * TimeFactor());
}

}  // namespace

Child::Child(const RunOptions& options)
    : options_(options), deadline_(Clock::now() + Scaled(options.timeout)) {
  if (options_.command.empty()) throw std::runtime_error("no command to run");
  const int in = ConnectInput();
  const int out = ConnectOutput();
  const int err = ConnectErrors();
  output_object_ = ObjectOf(out);
  error_object_ = ObjectOf(err);
  Start(in, out, err);
  for (const int end : {in, out, err}) {
    if (end >= 0) close(end);
  }
}

int Child::ConnectInput() {
  switch (options_.stdin_kind) {
    case Stdin::kPipe: {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) < 0) Fail("pipe2");
      stdin_fd_ = fds[1];
      MakeNonBlocking(stdin_fd_);
      pending_input_ = options_.input;
      input_watch_fd_ = Watch(fds[0]);
      return fds[0];
    }
    case Stdin::kFile: {
      input_file_ = MakeTempFile(options_.input);
      const int fd = OpenOrFail(input_file_, O_RDONLY);
      input_watch_fd_ = Watch(fd);
      return fd;
    }
    case Stdin::kDirectory:
      return OpenOrFail("/", O_RDONLY | O_DIRECTORY);
    case Stdin::kClosed:
      break;
  }
  return -1;
}

int Child::ConnectOutput() {
  switch (options_.stdout_kind) {
    case Stdout::kPipe:
    case Stdout::kPipeWithoutReader: {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) < 0) Fail("pipe2");
      stdout_fd_ = fds[0];
      if (options_.stdout_kind == Stdout::kPipeWithoutReader) {
        CloseFd(stdout_fd_);
      } else {
        MakeNonBlocking(stdout_fd_);
      }
      return fds[1];
    }
    case Stdout::kFile:
      output_file_ = MakeTempFile("");
      return OpenOrFail(output_file_, O_WRONLY | O_TRUNC);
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
      MakeCloseOnExec(master);
      MakeCloseOnExec(slave);
      MakeNonBlocking(master);
      stdout_fd_ = master;
      return slave;
    }
    case Stdout::kDevFull:
      return OpenOrFail("/dev/full", O_WRONLY);
    case Stdout::kDevNull:
      return OpenOrFail("/dev/null", O_WRONLY);
    case Stdout::kClosed:
      break;
  }
  return -1;
}

int Child::ConnectErrors() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) Fail("pipe2");
  stderr_fd_ = fds[0];
  MakeNonBlocking(stderr_fd_);
  return fds[1];
}

void Child::Start(int in, int out, int err) {
  const ExecPlan plan(options_);
  int release[2];
  if (pipe2(release, O_CLOEXEC) < 0) Fail("pipe2");
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) BecomeCommand(plan, in, out, err, release);
  close(release[0]);
  // Closing the pipe without a byte tells the child that its limits are
  // not in place.
  if (SetLimits(pid_, options_) && write(release[1], "", 1) != 1) {
    Fail("write");
  }
  close(release[1]);
}

Child::~Child() {
  if (pid_ > 0 && !exited_) Kill();
  CloseFd(stdin_fd_);
  CloseFd(stdout_fd_);
  CloseFd(stderr_fd_);
  CloseFd(input_watch_fd_);
  if (!input_file_.empty()) unlink(input_file_.c_str());
  if (!output_file_.empty()) unlink(output_file_.c_str());
}

void Child::Kill() {
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  Reap(true);
}

void Child::RestartDeadline(std::chrono::milliseconds timeout) {
  deadline_ = Clock::now() + Scaled(timeout);
}

void Child::Send(std::string_view bytes) {
  if (stdin_fd_ < 0) return;
  pending_input_.append(bytes);
  Pump(0);
}

bool Child::Pump(int timeout_ms) {
  pollfd fds[3];
  int* owners[3];
  nfds_t count = 0;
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
  // With no stream left, only the child's exit is awaited, and poll cannot
  // see that: look again soon.
  const int ready = poll(fds, count, count == 0 ? std::min(timeout_ms, 1) : timeout_ms);
  if (ready <= 0) return false;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    int& fd = *owners[i];
    if (&fd == &stdin_fd_) {
      const ssize_t n = write(fd, pending_input_.data(), pending_input_.size());
      if (n > 0) {
        pending_input_.erase(0, static_cast<std::size_t>(n));
        input_sent_ += n;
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
      if (n == 0 || errno != EAGAIN) CloseFd(fd);  // EOF, or EIO on a pty
      break;
    }
  }
  return true;
}

void Child::Drain() {
  // The child is gone; what it wrote is still to be read, however late it
  // ended: a child that ends just past its deadline, seen here after it,
  // must not lose the bytes it wrote before. A pty may need a moment to hand
  // over its last bytes, so wait for the end of each stream, but not for
  // long: a grandchild (a loader's server) could keep a pipe open.
  const auto grace = Clock::now() + std::chrono::seconds(5);
  CloseFd(stdin_fd_);
  while ((stdout_fd_ >= 0 || stderr_fd_ >= 0) && Clock::now() < grace) {
    Pump(20);
  }
}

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
  CountInputTaken();
  return true;
}

// Once the child has ended: the file offset it reached, or what was sent
// less what the pipe still holds.
void Child::CountInputTaken() {
  if (input_watch_fd_ < 0) return;
  if (options_.stdin_kind == Stdin::kFile) {
    const off_t offset = lseek(input_watch_fd_, 0, SEEK_CUR);
    if (offset >= 0) result_.input_taken = offset;
  } else {
    int held = 0;
    if (ioctl(input_watch_fd_, FIONREAD, &held) == 0) {
      result_.input_taken = input_sent_ - held;
    }
  }
  CloseFd(input_watch_fd_);
}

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
  if (number != (ident[4] == kElfClass32 ? kI386Read : SYS_read)) return false;
  const long fd = std::strtol(fd_argument.c_str(), nullptr, 16);
  struct stat read_from {};
  struct stat input {};
  return stat((proc + "/fd/" + std::to_string(fd)).c_str(), &read_from) == 0 &&
         stat((proc + "/fd/0").c_str(), &input) == 0 &&
         read_from.st_dev == input.st_dev && read_from.st_ino == input.st_ino;
}

}  // namespace

namespace {

// Whether every thread of process `pid` sleeps: none runs or waits to run.
bool EveryThreadSleeps(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator tasks(
      "/proc/" + std::to_string(pid) + "/task", error);
  if (error) return false;
  for (const auto& task : tasks) {
    std::ifstream stat(task.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)),
                     std::istreambuf_iterator<char>());
    // "TID (NAME) STATE ...", and NAME may hold anything.
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos || text.compare(name_end, 3, ") S") != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool Child::WaitUntilHeldByOutput() {
  if (options_.stdout_kind != Stdout::kPipe || stdout_fd_ < 0) return false;
  const int capacity = fcntl(stdout_fd_, F_GETPIPE_SZ);
  while (Clock::now() < deadline_) {
    if (Reap(false)) return false;
    int held = 0;
    if (ioctl(stdout_fd_, FIONREAD, &held) == 0 && held >= capacity &&
        EveryThreadSleeps(pid_)) {
      return true;
    }
    poll(nullptr, 0, 2);
  }
  return false;
}

bool Child::WaitUntilReadingInput() {
  const std::string path = "/proc/" + std::to_string(pid_) + "/syscall";
  while (Clock::now() < deadline_) {
    if (Reap(false)) return false;
    std::ifstream file(path);
    long number = -1;
    std::string first_argument;
    if (file >> number >> first_argument &&
        IsReadOfStandardInput(pid_, number, first_argument)) {
      return true;
    }
    Pump(5);
  }
  return false;
}

RunResult Child::Finish(bool close_input) {
  while (!Reap(false)) {
    const bool late = Clock::now() >= deadline_;
    const bool flooding =
        result_.out.size() + result_.err.size() > options_.output_limit;
    if (late || flooding) {
      Kill();
      result_.timed_out = late;
      result_.overflowed = flooding;
      break;
    }
    if (close_input && pending_input_.empty()) CloseFd(stdin_fd_);
    Pump(20);
  }
  Drain();
  if (!output_file_.empty()) result_.out = ReadWholeFile(output_file_);
  return result_;
}

RunResult Run(const RunOptions& options) {
  Child child(options);
  return child.Finish();
}

std::string FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace support
