/*
 * Runs the converter on standard output and error, returning its exit status.
 */
#include <cstdio>

#include "convert/converter.h"

int main(int argc, char** argv) {
  return convert::convert_main(argc, argv, stdout, stderr);
}
