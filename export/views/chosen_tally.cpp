#include "export/views/chosen_tally.hpp"

namespace korvan {

namespace {

// Tallies the values of the entries it is given.
class Tally {
 public:
  explicit Tally(ChosenTally& out) : out_(out) {}
  bool Begin(const WalkedRecord& record) {
    out_.count = record.columns ? record.columns->count() : 0;
    return true;
  }
  bool Take(const WalkEntry& e) {
    if (out_.events++ == 0) out_.firstEvent = e.index() + 1;
    out_.lastEvent = e.index() + 1;
    for (std::size_t c = 0; c < out_.count; ++c) out_.values[c].Add(e.Value(c));
    return true;
  }
  bool End() { return true; }
  std::error_code OutputError() const { return {}; }

 private:
  ChosenTally& out_;
};

}  // namespace

ChosenTally TallyChosen(InputFile& recording, const ListedRecord& record, const EntryChoice& choice,
                        Progress& progress) {
  ChosenTally out;
  Tally tally(out);
  ChosenEntries<Tally> chosen(tally, choice);
  out.result = WalkRecordRange(recording, record, choice.within, progress, chosen);
  return out;
}

}  // namespace korvan
