// How an output ended where that is neither a system error nor a library's
// failure, as an error code beside theirs: a workbook given up on a stop while
// it was being made from its rows, so that nothing of it was written.
#pragma once

#include <string>
#include <system_error>

namespace korvan {

enum class OutputOutcome {
  // A stop came while the workbook was being made from its rows (after the
  // last of them): the making was given up and nothing was written to the
  // output, which keeps what it held.
  StoppedWhileMade = 1,
};

inline const std::error_category& OutputOutcomeCategory() {
  class Category final : public std::error_category {
   public:
    const char* name() const noexcept override { return "korvan output"; }
    // The save flow knows a writer that gave its file up on a stop by
    // std::errc::operation_canceled.
    bool equivalent(int code, const std::error_condition& condition) const noexcept override {
      return static_cast<OutputOutcome>(code) == OutputOutcome::StoppedWhileMade &&
             condition == std::errc::operation_canceled;
    }
    std::string message(int code) const override {
      switch (static_cast<OutputOutcome>(code)) {
        case OutputOutcome::StoppedWhileMade:
          return "stopped while the workbook was being made; nothing written";
      }
      return "Unknown output outcome";
    }
  };
  static const Category category;
  return category;
}

inline std::error_code make_error_code(OutputOutcome e) {
  return {static_cast<int>(e), OutputOutcomeCategory()};
}

}  // namespace korvan

template <>
struct std::is_error_code_enum<korvan::OutputOutcome> : std::true_type {};
