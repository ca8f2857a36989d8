#pragma once
/// What the end-to-end cases expect from the platform that the program runs
/// on. Everything that differs between a native POSIX build and the Windows
/// builds run under wine lives in Profile; the cases read nothing else.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct Profile {
  std::string_view name;

  // Error numbers that the program passes on unchanged from the platform.
  std::int32_t disk_full_error;       // stdout on /dev/full
  std::int32_t broken_pipe_error;     // stdout a pipe whose reader is gone
  std::int32_t read_directory_error;  // stdin opened on a directory
  // A write past RLIMIT_FSIZE, or 0 where the signal that the limit raises
  // ends the process before the program sees an error.
  std::int32_t file_too_large_error;

  // The module name that the failure report shows for a program file.
  std::string (*module_name)(std::string_view program_file);
  // The report names the file that runs, as it is named when the report is
  // made: the target of a symbolic link it was started through, and the new
  // name of a file renamed while it runs. Otherwise it names the file as it
  // was started.
  bool module_is_the_running_file;
  // The program can be started where it cannot read /proc/self: it is a
  // native Linux program, which then names the file it was started as.
  bool can_run_without_proc;
  // Every thread and process that the program's run makes is the program's
  // own: no loader runs beside it.
  bool process_is_the_program;

  // The program can be started with fd 0 or fd 1 closed and sees that.
  bool standard_fds_can_be_closed;
  // On a pseudo-terminal the program's bytes arrive unchanged.
  bool pty_bytes_exact;
  // SIGINT and SIGQUIT end the program by their default action.
  bool interrupt_is_a_signal;
  // Memory limits set before exec (RLIMIT_AS, RLIMIT_DATA) limit the
  // program's own storage.
  bool memory_limits_apply;
  // An RLIMIT_DATA set before exec limits what the program commits, and
  // leaves it room to start, while memory limits do not apply otherwise.
  bool data_limit_applies;
  // A stack limit set before exec (RLIMIT_STACK) limits the program's own
  // stack.
  bool stack_limit_applies;
  // A dimension whose storage the system can never supply, or 0 for none.
  std::int32_t unobtainable_dimension;
};

/// The profile named `name` ("posix", "wine", "wine64"), or nullptr.
const Profile* FindProfile(std::string_view name);

/// What the test binary was told to run (set once, from the command line).
struct Target {
  const Profile* profile = nullptr;
  std::vector<std::string> command;  // one or more words; the last names the program file
};

Target& TheTarget();

/// The program file: the last word of the command.
const std::string& ProgramFile();

/// The command with its program file replaced by `program_file`.
std::vector<std::string> CommandFor(const std::string& program_file);

}  // namespace e2e
