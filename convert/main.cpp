#include <cstdio>

#include "convert/converter.h"

int main(int argc, char** argv) {
  return convert_main(argc, argv, stdout, stderr);
}
