#include "tests/support/listed_records.hpp"

#include <algorithm>
#include <array>

#include "recording/header_decoder.hpp"
#include "recording/record_facts.hpp"

namespace korvan::testing {

RecordList ListOf(InputFile& file, const std::vector<std::int32_t>& offsets) {
  RecordList list;
  list.outcome = ScanOutcome::Listed;
  for (const std::int32_t offset : offsets) {
    // Bytes that cannot be read, or lie past the end, read as zero here.
    std::array<std::uint8_t, kHeaderSize> header{};
    const std::int64_t wanted = std::clamp<std::int64_t>(file.size() - offset, 0, kHeaderSize);
    file.ReadAt(offset, std::span(header.data(), static_cast<std::size_t>(wanted)));
    const DecodedHeader decoded =
        DecodeHeader(header, static_cast<std::int32_t>(list.lines.size()));
    list.RecordOffsets.push_back(offset);
    list.lines.push_back(decoded.line);
    list.facts.push_back(FactsOf(header, decoded.settings, file.size(), offset));
  }
  return list;
}

}  // namespace korvan::testing
