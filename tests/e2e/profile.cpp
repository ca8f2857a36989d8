#include "profile.h"

#include <array>

#include "expected.h"

namespace e2e {
namespace {

std::string FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path
                                                     : path.substr(slash + 1));
}

// errno values of Linux.
constexpr Profile kPosix{
    .name = "posix",
    .disk_full_error = 28,       // ENOSPC
    .broken_pipe_error = 32,     // EPIPE
    .read_directory_error = 21,  // EISDIR
    .file_too_large_error = 27,  // EFBIG
    .module_name = FileNameOf,
    .module_is_the_running_file = true,
    .can_run_without_proc = true,
    .process_is_the_program = true,
    .standard_fds_can_be_closed = true,
    .pty_bytes_exact = true,
    .interrupt_is_a_signal = true,
    .memory_limits_apply = true,
    .data_limit_applies = false,
    .stack_limit_applies = true,
    .unobtainable_dimension = 0,
};

// The module name as a Russian Windows reports it: GetModuleFileNameA gives
// the name in the ANSI code page 1251 and the report turns it into the OEM
// code page 866. The wine leg runs in a ru_RU locale, which sets both.
std::string OemFileNameOf(std::string_view path) {
  return Cp866(FileNameOf(path));
}

// Windows error numbers as the program sees them under wine (8.0).
constexpr Profile kWine{
    .name = "wine",
    .disk_full_error = 112,       // ERROR_DISK_FULL
    .broken_pipe_error = 233,     // ERROR_PIPE_NOT_CONNECTED
    .read_directory_error = 1,    // ERROR_INVALID_FUNCTION
    // Windows has no file-size limit, and wine's loader leaves SIGXFSZ to
    // end the process.
    .file_too_large_error = 0,
    .module_name = OemFileNameOf,
    // Wine's module record keeps the path the program was started by.
    .module_is_the_running_file = false,
    // Wine itself needs /proc.
    .can_run_without_proc = false,
    // Wine runs threads of its own in the program's process.
    .process_is_the_program = false,
    // Wine puts descriptors of its own on closed fds 0 and 1 before the
    // program starts.
    .standard_fds_can_be_closed = false,
    // On a terminal wine's console layer rewrites the output: it decodes the
    // bytes, adds escape sequences and repaints lines.
    .pty_bytes_exact = false,
    // Wine turns SIGINT into a console event and ends the process with
    // status 0.
    .interrupt_is_a_signal = false,
    // Wine reserves its address space before the program starts and cannot
    // start under a limit.
    .memory_limits_apply = false,
    .data_limit_applies = false,
    // The program's stack is the one its file asks for, which wine maps
    // itself; a limit before exec only cramps wine's own start.
    .stack_limit_applies = false,
    // A 32-bit process has no room for a block of 8 + 4 * 536870908 =
    // 2,147,483,640 bytes, the largest that passes the size test.
    .unobtainable_dimension = 536870908,
};

// The 64-bit build under 64-bit wine, for machines that cannot run 32-bit
// programs. Everything the program sees is as for the 32-bit build, but a
// 64-bit process has room for the largest block. Wine reserves its address
// space without making it writable, which RLIMIT_DATA does not count, so a
// data limit lets it start and refuses the block when it is committed.
constexpr Profile kWine64 = [] {
  Profile profile = kWine;
  profile.name = "wine64";
  profile.data_limit_applies = true;
  profile.unobtainable_dimension = 0;
  return profile;
}();

constexpr std::array kProfiles{&kPosix, &kWine, &kWine64};

}  // namespace

const Profile* FindProfile(std::string_view name) {
  for (const Profile* profile : kProfiles) {
    if (profile->name == name) return profile;
  }
  return nullptr;
}

Target& TheTarget() {
  static Target target;
  return target;
}

const std::string& ProgramFile() { return TheTarget().command.back(); }

std::vector<std::string> CommandFor(const std::string& program_file) {
  std::vector<std::string> command = TheTarget().command;
  command.back() = program_file;
  return command;
}

}  // namespace e2e
