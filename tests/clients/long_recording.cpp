// Writes a recording of one long ESD_RAW record for the client tests:
//   long_recording OUT.esd EVENTS
// dated 14/03/2025, one event a second from midnight on (so across a midnight
// every 86400 events), readings over the whole scale and past it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "recording/layout.hpp"
#include "tools/recording_builder.hpp"

namespace {

std::uint8_t Bcd(std::uint32_t v) {
  return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: long_recording OUT.esd EVENTS\n";
    return 2;
  }
  const auto events = static_cast<std::uint32_t>(std::stoul(argv[2]));
  korvan::build::Record r(3);
  r.Levels(5000, 3000).Date(0x14, 0x03, 0x45).EventCount(events);
  auto header = r.Bytes();
  header.resize(korvan::kEntryOffset);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  const std::string block0(korvan::kBlockSize, '\0');
  out.write(block0.data(), static_cast<std::streamsize>(block0.size()));
  out.write(reinterpret_cast<const char*>(header.data()),
            static_cast<std::streamsize>(header.size()));
  for (std::uint32_t i = 0; i < events; ++i) {
    const std::uint32_t t = i % 86400;
    const auto reading = static_cast<std::uint16_t>(1000 + (i * 7919U) % 12000);
    const char entry[korvan::kEntrySize] = {static_cast<char>(reading & 0xFF),
                                            static_cast<char>(reading >> 8),
                                            static_cast<char>(Bcd(t % 60)),
                                            static_cast<char>(Bcd(t / 60 % 60)),
                                            static_cast<char>(Bcd(t / 3600)),
                                            0,
                                            0,
                                            0};
    out.write(entry, sizeof entry);
  }
  out.close();
  if (!out) {
    std::cerr << "long_recording: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
