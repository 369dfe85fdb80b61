// Writes the demo recording: make-demo OUT.esd
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/recording_builder.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-demo OUT.esd\n";
    return 2;
  }
  const auto bytes = korvan::build::DemoRecording();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "make-demo: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
