// Placeholder until the per-mode value columns land: every mode is unknown.
#include "export/value_columns.hpp"

namespace korvan {
std::unique_ptr<ValueColumns> MakeValueColumns(const RecordSettings&) { return nullptr; }
}  // namespace korvan
