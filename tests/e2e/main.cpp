// arrays_e2e [gtest flags] [--profile=posix|wine|wine64] -- PROGRAM [WORDS...]
//
// The words after "--" are the command that starts the program, for example
// the built executable, or "wine path/arrays.exe"; the last word names the
// program file. The profile says what the platform under the program
// reports (error numbers, what can be observed from outside).

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include <gtest/gtest.h>

#include "profile.h"

namespace {

// A closed fd 0, 1 or 2 in this process would be reused by the pipes made
// for the child and mix up its streams.
void OpenStandardFds() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenStandardFds();
  testing::InitGoogleTest(&argc, argv);
  signal(SIGPIPE, SIG_IGN);  // a child may exit before taking all its input

  e2e::Target& target = e2e::TheTarget();
  std::string_view profile_name = "posix";
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.starts_with("--profile=")) {
      profile_name = arg.substr(10);
    } else {
      std::fprintf(stderr, "arrays_e2e: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  for (; i < argc; ++i) target.command.emplace_back(argv[i]);
  target.profile = e2e::FindProfile(profile_name);
  if (target.profile == nullptr) {
    std::fprintf(stderr, "arrays_e2e: unknown profile %.*s\n",
                 static_cast<int>(profile_name.size()), profile_name.data());
    return 2;
  }
  return RUN_ALL_TESTS();
}
