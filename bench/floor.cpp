// The least any program can do under the dialogue's stream rules: read the
// given input in 128-byte read requests and write the given number of bytes
// in 128-byte write requests. Nothing else.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor OUTPUT_BYTES <input >output\n");
    return 2;
  }
  long long left = std::atoll(argv[1]);
  char buffer[128] = {};
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  while (left > 0) {
    const long long size = left < 128 ? left : 128;
    if (write(1, buffer, static_cast<size_t>(size)) != size) return 1;
    left -= size;
  }
  return 0;
}
