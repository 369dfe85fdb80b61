// Placeholder until the per-mode value columns land: the right layout for each
// known mode, with empty value fields.
#include "export/value_columns.hpp"

namespace korvan {
namespace {
class Pending final : public ValueColumns {
 public:
  explicit Pending(ColumnLayout layout) : layout_(layout) {}
  ColumnLayout layout() const override { return layout_; }
  std::size_t bytesRead() const override { return layout_ == ColumnLayout::Esd ? 5 : 8; }
  std::string_view unit() const override { return ""; }
  std::optional<double> limit() const override { return std::nullopt; }
  void Append(std::span<const std::uint8_t, kEntrySize>, TextBuffer& out) const override {
    out.Append(layout_ == ColumnLayout::Esd ? ",\r\n" : ",,\r\n");
  }
  EntryValues Values(std::span<const std::uint8_t, kEntrySize>) const override { return {}; }

 private:
  ColumnLayout layout_;
};
}  // namespace

std::unique_ptr<ValueColumns> MakeValueColumns(const RecordSettings& s) {
  if (!SensorModeName(s.SensorMode)) return nullptr;
  return std::make_unique<Pending>(s.SensorMode < 7 ? ColumnLayout::Esd
                                                    : ColumnLayout::PeakAverage);
}
}  // namespace korvan
