// arrays_e2e [gtest flags] [--profile=posix|wine|wine64] -- PROGRAM [WORDS...]
//
// The words after "--" are the command that starts the program, for example
// the built executable, or "wine path/arrays.exe"; the last word names the
// program file. The profile says what the platform under the program
// reports (error numbers, what can be observed from outside).

#include <cstdio>
#include <string_view>

#include <gtest/gtest.h>

#include "profile.h"
#include "tests/support/child.h"
#include "tests/support/expect.h"

int main(int argc, char** argv) {
  support::PrepareToStartChildren();
  testing::InitGoogleTest(&argc, argv);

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
  support::RecordSkipsFor("e2e");
  return RUN_ALL_TESTS();
}
