#include "profile.h"

#include <array>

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
    .module_name = FileNameOf,
    .standard_fds_can_be_closed = true,
    .pty_bytes_exact = true,
    .stdin_read_is_visible = true,
    .write_requests_are_traceable = true,
    .interrupt_is_a_signal = true,
    .address_space_limit_applies = true,
};

// Windows error numbers as the program sees them under wine. The capability
// flags are the cautious guess until the build has been run there.
constexpr Profile kWine{
    .name = "wine",
    .disk_full_error = 112,       // ERROR_DISK_FULL
    .broken_pipe_error = 233,     // ERROR_PIPE_NOT_CONNECTED
    .read_directory_error = 1,    // ERROR_INVALID_FUNCTION
    .module_name = FileNameOf,    // the .exe's own file name
    .standard_fds_can_be_closed = false,
    .pty_bytes_exact = false,
    .stdin_read_is_visible = false,
    .write_requests_are_traceable = false,
    .interrupt_is_a_signal = false,
    .address_space_limit_applies = false,
};

constexpr std::array kProfiles{&kPosix, &kWine};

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
