#include "report/audit_report.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QAbstractAxis>
#include <QBuffer>
#include <QChartView>
#include <QFont>
#include <QFontMetricsF>
#include <QLegend>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include "chart/preview_chart.hpp"
#include "export/statistics/plant_summary.hpp"
#include "export/statistics/statistics_output.hpp"
#include "export/statistics/value_statistics.hpp"
#include "recording/display_text.hpp"

namespace korvan::report {

namespace {

constexpr int kDotsPerInch = 300;
constexpr double kMarginMm = 15;
constexpr double kMmPerInch = 25.4;
// The chart is laid out at this size in its own pixels, then drawn into its
// place on the page: its texts come out at about 6.3 points. Less high, its
// axis cuts a logarithmic scale's labels (one every few decades over 300 of
// them) to "...".
constexpr QSize kChartPixels{1000, 500};
constexpr double kChartHeightMm = 90;
constexpr double kHistogramHeightMm = 42;
constexpr int kThresholdLabelPixels = 11;

const QColor kText(0x20, 0x20, 0x20);
const QColor kRule(0xB0, 0xB0, 0xB0);
const QColor kShade(0xEE, 0xF2, 0xF8);
const QColor kEvents(0x7A, 0x9C, 0xCF);
const QColor kAbove(0xC0, 0x30, 0x30);
const QColor kThresholdLine(0x10, 0x80, 0x30);

double Mm(double mm) {
  return mm * kDotsPerInch / kMmPerInch;
}

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A recording's name, as the messages and the other outputs show it.
QString RecordingName(std::string_view recording) {
  return Q(PrintableUtf8(recording));
}

QFont NoLigatures(QFont font) {
  // A PDF's text of "ﬀ" for "ff" is what a search or a copy finds: names of
  // files and settings would not be found.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

QFont Font(double points, bool bold = false, bool fixed = false) {
  QFont font(fixed ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(points);
  font.setBold(bold);
  // Light hinting, as Debian's fontconfig gives it: the widths that place and
  // cut the text are then the same on every system (Windows hints fully).
  font.setHintingPreference(QFont::PreferVerticalHinting);
  return NoLigatures(font);
}

// The settings part of a summary line: what follows its "//".
QString SettingsOf(const std::string& summary) {
  const auto at = summary.find("//");
  const std::string settings = at == std::string::npos ? summary : summary.substr(at + 2);
  return Q(settings).simplified();
}

// The pages of the report and the place on the current one. Laid out twice:
// first without drawing, to count the pages, then drawn with "Page N of M".
// A stop is asked at each new page.
class Pages {
 public:
  Pages(QPdfWriter& writer, QPainter* painter, int total, QString program, const StopCheck& stop)
      : writer_(writer),
        painter_(painter),
        total_(total),
        program_(std::move(program)),
        stop_(stop) {
    width_ = writer.width();
    // The footer's line stays clear.
    bottom_ = writer.height() - Mm(8);
  }

  bool drawing() const { return painter_ != nullptr; }
  QPainter& painter() { return *painter_; }
  double width() const { return width_; }
  double y() const { return y_; }
  void Down(double by) { y_ += by; }
  int page() const { return page_; }

  double LineHeight(const QFont& font) const { return QFontMetricsF(font, &writer_).height(); }
  double TextWidth(const QFont& font, const QString& text) const {
    return QFontMetricsF(font, &writer_).horizontalAdvance(text);
  }

  // Room for `height` more on this page, or a new one.
  void Need(double height) {
    if (y_ + height > bottom_ && y_ > 0) NewPage();
  }

  void NewPage() {
    Footer();
    if (drawing()) writer_.newPage();
    ++page_;
    y_ = 0;
    // Once stopped it is not asked again: what is left of the part is idle.
    if (!stopped_ && stop_ && stop_()) stopped_ = true;
  }
  // A stop was asked at a new page: nothing more is laid out.
  bool stopped() const { return stopped_; }

  void Finish() { Footer(); }

  // The lines of a text wrapped into `room`: at a word's end, or anywhere in
  // a word longer than the room; one empty line for an empty text.
  // A path wraps after its separators (and at spaces) alone.
  QStringList Wrapped(const QString& given, const QFont& font, double room,
                      bool path = false) const {
    QString text = given;
    if (path) {
      text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
      text.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    }
    QTextLayout layout(text, font, &writer_);
    QTextOption option;
    option.setWrapMode(path ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(room);
      const QString part = text.mid(line.textStart(), line.textLength());
      qsizetype end = part.size();
      while (end > 0 && part.at(end - 1).isSpace()) --end;
      lines.append(part.left(end).remove(QChar(0x200B)));
    }
    layout.endLayout();
    if (lines.isEmpty()) lines.append(QString());
    return lines;
  }

  // Lines of text one under the other from (x, top), right-aligned where
  // asked; the place does not move.
  void Lines(double x, double top, double room, const QStringList& lines, const QFont& font,
             bool right = false) {
    if (!drawing()) return;
    const double height = LineHeight(font);
    painter_->setFont(font);
    painter_->setPen(kText);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QRectF box(x, top + height * static_cast<double>(i), room, height);
      painter_->drawText(
          box, static_cast<int>((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
          lines[i]);
    }
  }

  // Text wrapped into the width, which moves the place down.
  void Paragraph(const QString& text, const QFont& font, QColor colour = kText) {
    const QFontMetricsF metrics(font, &writer_);
    const QRectF box = metrics.boundingRect(QRectF(0, 0, width_, 1e9), Qt::TextWordWrap, text);
    Need(box.height());
    if (drawing()) {
      painter_->setFont(font);
      painter_->setPen(colour);
      painter_->drawText(QRectF(0, y_, width_, box.height()), Qt::TextWordWrap, text);
    }
    y_ += box.height();
  }

 private:
  void Footer() {
    if (!drawing()) return;
    const QFont font = Font(7);
    const QFontMetricsF metrics(font, &writer_);
    painter_->setFont(font);
    painter_->setPen(kText);
    const QRectF box(0, writer_.height() - metrics.height(), width_, metrics.height());
    painter_->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Audit report \u00B7 %1").arg(program_));
    painter_->drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("Page %1 of %2").arg(page_).arg(total_));
  }

  QPdfWriter& writer_;
  QPainter* painter_;
  int total_;
  QString program_;
  const StopCheck& stop_;
  bool stopped_ = false;
  double width_ = 0;
  double bottom_ = 0;
  double y_ = 0;
  int page_ = 1;
};

// A table: its columns' titles and widths, its header repeated on each page
// it runs onto. Nothing in it is cut: a column of figures (numbers, dates,
// modes) is as wide as its widest cell, the columns of names and lists share
// the rest and wrap their texts, at a word's end or, in a word longer than
// the column, anywhere. Its rows are drawn once all are given.
struct Column {
  QString title;
  double part;  // of the page's width: a wrapping column's share, else the least
  bool right = false;
  bool wraps = false;
  bool path = false;  // a wrapping column of file names
};

class Table {
 public:
  Table(Pages& pages, std::vector<Column> columns, QFont font)
      : pages_(pages), columns_(std::move(columns)), font_(std::move(font)) {
    bold_ = font_;
    bold_.setBold(true);
    line_ = pages_.LineHeight(font_);
  }

  void Row(std::vector<QString> cells, bool shaded = false) {
    const std::size_t spans = cells.size();
    rows_.push_back({std::move(cells), shaded, spans});
  }

  // A row whose last cell runs across the columns left (the settings under a
  // recording, the reason a record has no figures).
  void Spanning(std::vector<QString> cells, bool shaded = false) {
    const std::size_t last = cells.empty() ? 0 : cells.size() - 1;
    rows_.push_back({std::move(cells), shaded, last});
  }

  void Draw() {
    Fit();
    const bool titled = std::any_of(columns_.begin(), columns_.end(),
                                    [](const Column& c) { return !c.title.isEmpty(); });
    if (titled) Header();
    for (const Line& row : rows_) {
      if (pages_.stopped()) return;
      const auto cells = Wrapped(row);
      const double height = HeightOf(cells);
      pages_.Need(height);
      if (titled && pages_.page() != started_) Header();
      if (row.shaded && pages_.drawing()) {
        pages_.painter().fillRect(QRectF(0, pages_.y(), pages_.width(), height), kShade);
      }
      Cells(cells, font_, row.span);
      pages_.Down(height);
    }
  }

 private:
  struct Line {
    std::vector<QString> cells;
    bool shaded;
    std::size_t span;  // the cell from which on the last one runs to the table's end
  };

  static constexpr double kGapMm = 1.2;

  // A row's height: its most lines, and a quarter line between rows.
  double HeightOf(const std::vector<QStringList>& cells) const {
    qsizetype lines = 1;
    for (const QStringList& c : cells) lines = std::max(lines, c.size());
    return line_ * (static_cast<double>(lines) + 0.25);
  }

  void Header() {
    std::vector<QString> titles;
    for (const Column& c : columns_) titles.push_back(c.title);
    const Line line{titles, false, titles.size()};
    const auto cells = Wrapped(line, bold_);
    const double height = HeightOf(cells);
    pages_.Need(height + 2 * line_);
    Cells(cells, bold_, titles.size());
    pages_.Down(height);
    if (pages_.drawing()) {
      pages_.painter().setPen(QPen(kRule, Mm(0.2)));
      pages_.painter().drawLine(QPointF(0, pages_.y()), QPointF(pages_.width(), pages_.y()));
    }
    started_ = pages_.page();
  }

  // The columns' widths: each of figures as wide as its widest cell (and
  // title), in a table of figures alone its part where the page has room;
  // the wrapping ones share the rest by their parts. Where the figures alone
  // are wider than the page, all are narrowed alike and wrap.
  // A table too wide for the page at its font has its font made smaller
  // until its figures fit whole (and each name's longest part).
  void Fit() {
    for (int tries = 0; tries < 8; ++tries) {
      const double least = LeastWidth();
      if (least <= pages_.width() + 1) break;
      const double size = font_.pointSizeF() * pages_.width() / least * 0.98;
      font_.setPointSizeF(size);
      bold_.setPointSizeF(size);
      line_ = pages_.LineHeight(font_);
    }
    Widths();
  }

  // The figures' widths and the wrapping columns' least.
  double LeastWidth() const {
    const double gap = Mm(kGapMm);
    double total = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const Column& column = columns_[c];
      double widest = column.wraps ? Mm(12) : pages_.TextWidth(bold_, column.title) + gap;
      for (const Line& row : rows_) {
        if (c >= row.cells.size() || c >= row.span) continue;
        if (!column.wraps) {
          widest = std::max(widest, pages_.TextWidth(font_, row.cells[c]) + gap);
        } else if (column.path) {
          for (const QString& part :
               row.cells[c].split(QRegularExpression(QStringLiteral("[/\\\\ ]")))) {
            widest = std::max(widest, pages_.TextWidth(font_, part + QLatin1Char('/')) + gap);
          }
        }
      }
      total += widest;
    }
    return total;
  }

  void Widths() {
    const double page = pages_.width();
    const double gap = Mm(kGapMm);
    std::vector<double> need(columns_.size(), 0);
    double shares = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const Column& column = columns_[c];
      if (column.wraps) {
        shares += column.part;
        continue;
      }
      double widest = pages_.TextWidth(bold_, column.title);
      for (const Line& row : rows_) {
        if (c < row.cells.size() && c < row.span) {
          widest = std::max(widest, pages_.TextWidth(font_, row.cells[c]));
        }
      }
      need[c] = widest + gap;
    }
    widths_ = need;
    if (shares == 0) {
      // The parts where there is room; past the page, the slack of those
      // wider than they need is given back, as far as it goes.
      double total = 0;
      double slack = 0;
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        widths_[c] = std::max(need[c], columns_[c].part * page);
        total += widths_[c];
        slack += widths_[c] - need[c];
      }
      if (total > page && slack > 0) {
        const double giveBack = std::min(1.0, (total - page) / slack);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
          widths_[c] -= (widths_[c] - need[c]) * giveBack;
        }
      }
    } else {
      double fixed = 0;
      for (std::size_t c = 0; c < columns_.size(); ++c) fixed += columns_[c].wraps ? 0 : need[c];
      const double least = Mm(12);
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].wraps)
          widths_[c] = std::max(least, (page - fixed) * columns_[c].part / shares);
      }
      // A name's longest part on one line, from the others' share.
      std::vector<double> parts(columns_.size(), 0);
      double over = 0;
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (!columns_[c].path) continue;
        for (const Line& row : rows_) {
          if (c >= row.cells.size() || c >= row.span) continue;
          for (const QString& part :
               row.cells[c].split(QRegularExpression(QStringLiteral("[/\\\\ ]")))) {
            parts[c] = std::max(parts[c], pages_.TextWidth(font_, part + QLatin1Char('/')) + gap);
          }
        }
        if (parts[c] > widths_[c]) {
          over += parts[c] - widths_[c];
          widths_[c] = parts[c];
        }
      }
      for (std::size_t c = 0; c < columns_.size() && over > 0; ++c) {
        if (!columns_[c].wraps || columns_[c].path) continue;
        const double give = std::min(over, std::max(0.0, widths_[c] - least));
        widths_[c] -= give;
        over -= give;
      }
    }
    double total = 0;
    for (const double w : widths_) total += w;
    narrowed_ = total > page + 1;  // a dot's rounding is no narrowing
    if (narrowed_) {
      for (double& w : widths_) w *= page / total;
    }
  }

  std::vector<QStringList> Wrapped(const Line& row) const { return Wrapped(row, font_); }

  std::vector<QStringList> Wrapped(const Line& row, const QFont& font) const {
    std::vector<QStringList> cells;
    for (std::size_t c = 0; c < row.cells.size() && c < columns_.size(); ++c) {
      double room = widths_[c];
      if (c == row.span) {
        for (std::size_t k = c + 1; k < columns_.size(); ++k) room += widths_[k];
      }
      // A column of figures as wide as its widest keeps each on its line.
      const bool whole = !columns_[c].wraps && !narrowed_ && c != row.span;
      cells.push_back(whole ? QStringList{row.cells[c]}
                            : pages_.Wrapped(row.cells[c], font, room - Mm(kGapMm),
                                             columns_[c].path && c != row.span));
      if (c == row.span) break;
    }
    return cells;
  }

  void Cells(const std::vector<QStringList>& cells, const QFont& font, std::size_t span) {
    double x = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      double room = widths_[c];
      if (c == span) {
        for (std::size_t k = c + 1; k < columns_.size(); ++k) room += widths_[k];
      }
      const bool right = columns_[c].right && c != span;
      pages_.Lines(x, pages_.y() + line_ * 0.125, room - Mm(kGapMm), cells[c], font, right);
      x += room;
    }
  }

  Pages& pages_;
  std::vector<Column> columns_;
  QFont font_;
  QFont bold_;
  double line_ = 0;
  std::vector<Line> rows_;
  std::vector<double> widths_;
  bool narrowed_ = false;  // the figures alone were wider than the page
  int started_ = 0;
};

QString Value(const ColumnValue& v, const RecordStatistics& s) {
  return Q(ValueText(v, s));
}

// In a table whose title or column says the unit.
QString Number(const ColumnValue& v, const RecordStatistics& s) {
  return Q(ValueText(v, s, false));
}

QString Moment(const EventMoment& m, const RecordStatistics& s) {
  return Q(MomentText(m, s));
}

QString Count(std::uint64_t n) {
  return QLocale(QLocale::English).toString(static_cast<qulonglong>(n));
}

QString ThresholdList(const std::vector<Threshold>& thresholds) {
  QStringList texts;
  for (const Threshold& t : thresholds) texts.append(Q(t.Text()));
  return texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral(", "));
}

QString ShiftList(const std::vector<std::int32_t>& shifts) {
  QStringList texts;
  for (const std::int32_t s : shifts) texts.append(Q(ShiftName(s)));
  return texts.join(QStringLiteral(", "));
}

// The earliest first and the latest last event of the records with a
// calendar date, as text.
QString PeriodOf(const std::vector<ReportRecord>& records) {
  std::optional<std::pair<std::int64_t, const ReportRecord*>> first;
  std::optional<std::pair<std::int64_t, const ReportRecord*>> last;
  for (const ReportRecord& r : records) {
    const RecordStatistics& s = r.stats;
    if (!s.date || s.first.event == 0) continue;
    const auto at = [&](const EventMoment& m) {
      return std::chrono::sys_days(*s.date).time_since_epoch().count() * kSecondsPerDay +
             m.time.seconds;
    };
    if (!first || at(s.first) < first->first) first = {at(s.first), &r};
    if (!last || at(s.last) > last->first) last = {at(s.last), &r};
  }
  if (!first) return QStringLiteral("no record has a calendar date");
  return QStringLiteral("%1 to %2")
      .arg(Moment(first->second->stats.first, first->second->stats),
           Moment(last->second->stats.last, last->second->stats));
}

void Cover(Pages& pages, const ReportContents& c) {
  pages.Paragraph(QStringLiteral("Audit report"), Font(20, true));
  pages.Down(Mm(3));
  std::uint64_t events = 0;
  for (const ReportRecord& r : c.records) events += r.stats.events;
  const QFont body = Font(10);
  const QLocale english(QLocale::English);
  const std::vector<std::pair<QString, QString>> facts{
      {QStringLiteral("Made"),
       QStringLiteral("%1 by %2")
           .arg(c.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), c.program)},
      {QStringLiteral("Recordings"),
       QStringLiteral("%1, with %2 records of %3 events")
               .arg(english.toString(static_cast<qulonglong>(c.recordings.size())),
                    english.toString(static_cast<qulonglong>(c.records.size())), Count(events)) +
           (c.unreadable.empty()
                ? QString()
                : QStringLiteral("; %1 could not be read").arg(Count(c.unreadable.size())))},
      {QStringLiteral("Period covered"), PeriodOf(c.records)},
      {QStringLiteral("Thresholds"),
       ThresholdList(c.options.thresholds) +
           QStringLiteral(" (events at or above, in the records of its unit)")},
      {QStringLiteral("Shifts"),
       ShiftList(c.options.shifts) +
           QStringLiteral(" (one past midnight belongs to the day it began)")},
  };
  Table table(pages, {{QString(), 0.2}, {QString(), 0.8, false, true}}, body);
  for (const auto& [what, text] : facts) table.Row({what, text});
  table.Draw();
  pages.Down(Mm(6));

  pages.Paragraph(QStringLiteral("Recordings and their monitors' settings"), Font(12, true));
  pages.Down(Mm(1));
  Table recordings(pages,
                   {{QStringLiteral("#"), 0.05, true},
                    {QStringLiteral("Recording / monitor settings"), 0.59, false, true},
                    {QStringLiteral("Records"), 0.08, true},
                    {QStringLiteral("Events"), 0.1, true},
                    {QStringLiteral("Dated"), 0.18, true}},
                   Font(8));
  for (std::size_t i = 0; i < c.recordings.size(); ++i) {
    std::uint64_t count = 0;
    std::uint64_t recordEvents = 0;
    std::uint64_t dated = 0;
    std::map<QString, int> settings;  // each distinct setting, with its records
    std::vector<QString> order;
    for (const ReportRecord& r : c.records) {
      if (r.recording != c.recordings[i]) continue;
      ++count;
      recordEvents += r.stats.events;
      if (r.stats.date) ++dated;
      const QString s =
          QStringLiteral("%1: %2").arg(Q(r.stats.modeName), SettingsOf(r.stats.summary));
      if (settings[s]++ == 0) order.push_back(s);
    }
    if (const auto why = c.unreadable.find(i); why != c.unreadable.end()) {
      recordings.Row({QString::number(i + 1), RecordingName(c.recordings[i]), QStringLiteral("-"),
                      QStringLiteral("-"), QStringLiteral("-")},
                     true);
      recordings.Spanning(
          {QString(), QStringLiteral("could not be read: %1").arg(Q(PrintableUtf8(why->second)))});
      continue;
    }
    recordings.Row(
        {QString::number(i + 1), RecordingName(c.recordings[i]), Count(count), Count(recordEvents),
         QStringLiteral("%1 of %2").arg(Count(dated), Count(count))},
        true);
    for (const QString& s : order) {
      recordings.Spanning(
          {QString(),
           s + (settings[s] > 1 ? QStringLiteral("  (%1 records)").arg(settings[s]) : QString())});
    }
  }
  recordings.Draw();
}

// The first value column's threshold counts: "100 V: 3, 2 V/m: -".
QString AboveText(const RecordStatistics& s, const std::vector<Threshold>& asked) {
  QStringList parts;
  for (const Threshold& t : asked) {
    const auto at = std::find(s.applied.begin(), s.applied.end(), t);
    if (at == s.applied.end() || s.columns.empty()) continue;
    parts.append(
        QStringLiteral("%1: %2")
            .arg(Q(t.Text()))
            .arg(Count(s.columns[0].atOrAbove[static_cast<std::size_t>(at - s.applied.begin())])));
  }
  return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

// The summary's texts, as stats writes them: its figures are to be found the
// same in both.
QString WhenText(std::optional<std::chrono::sys_seconds> when) {
  if (!when) return QStringLiteral("-");
  const auto day = std::chrono::floor<std::chrono::days>(*when);
  const std::int64_t seconds = (*when - day).count();
  return Q(DateText(day)) + QStringLiteral(" %1:%2:%3")
                                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString RateText(const RecordingSummary& r) {
  const auto rate = r.EventsPerHour();
  if (!rate) return QStringLiteral("-");
  std::array<char, 400> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), *rate,
                                 std::chars_format::fixed, 1)
                       .ptr;
  return Q(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// Where a largest value was: "record 14, #6 2025-03-14 09:06:12".
QString LargestAtText(const SummaryValue& v) {
  QString text = QStringLiteral("record %1, #%2").arg(v.record).arg(v.at.event);
  if (v.when) {
    text += QLatin1Char(' ') + WhenText(v.when);
  } else if (v.at.time.valid) {
    const std::int64_t day = v.at.time.seconds / kSecondsPerDay;
    const std::int64_t seconds = v.at.time.seconds % kSecondsPerDay;
    text += day == 0 ? QStringLiteral(" ") : QStringLiteral(" +%1d ").arg(day);
    text += QStringLiteral("%1:%2:%3")
                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  }
  return text;
}

QString AtOrAboveTitle(const Threshold& t) {
  return QStringLiteral("\u2265") + Q(t.Text());
}

// A heading over a table, kept on the page of the table's first rows.
void Heading(Pages& pages, const QString& text) {
  const QFont font = Font(11, true);
  pages.Need(pages.LineHeight(font) + 4 * pages.LineHeight(Font(6.5)));
  pages.Down(Mm(4));
  pages.Paragraph(text, font);
  pages.Down(Mm(1));
}

// What was given summed up per recording (monitor) and over all, as stats
// counts it for several recordings: each one's records, events, period,
// monitored time, gaps, rate and counts at or above each threshold with its
// monitors' settings; the largest values and where they were; the ranking;
// the days across the recordings with their worst shift. Returns the page it
// begins on.
int PlantPages(Pages& pages, const PlantSummary& p) {
  // The counts at or above the thresholds go a few thresholds to a table, so
  // that however many are asked each keeps a column wide enough.
  constexpr std::size_t kThresholdsPerTable = 6;
  pages.NewPage();
  const int first = pages.page();
  pages.Paragraph(QStringLiteral("Summary per recording"), Font(14, true));
  pages.Paragraph(
      QStringLiteral("Monitored: each record's first to last event, added up; gaps: the spacings "
                     "longer than the record's usual one. The events at or above each threshold "
                     "are those of the records of its unit, compared with the unrounded values."),
      Font(8));
  pages.Down(Mm(2));
  const QFont font = Font(6.5);
  // Each recording's name, then its figures and settings under it: the
  // names never share the width with the figures.
  Table table(pages,
              {{QStringLiteral("#"), 0.04, true},
               {QStringLiteral("Records"), 0.07, true},
               {QStringLiteral("Events"), 0.08, true},
               {QStringLiteral("First"), 0.16, true},
               {QStringLiteral("Last"), 0.16, true},
               {QStringLiteral("Monitored"), 0.12, true},
               {QStringLiteral("Gaps"), 0.07, true},
               {QStringLiteral("Gap time"), 0.12, true},
               {QStringLiteral("Events/h"), 0.08, true}},
              font);
  // Under the name: the # column is left empty.
  const auto figures = [](const RecordingSummary& r) {
    return std::vector<QString>{
        QString(),         Count(r.records),          Count(r.events),
        WhenText(r.first), WhenText(r.last),          Q(SpanText(r.monitoredSeconds)),
        Count(r.gaps),     Q(SpanText(r.gapSeconds)), RateText(r)};
  };

  for (std::size_t i = 0; i < p.recordings.size(); ++i) {
    const RecordingSummary& r = p.recordings[i];
    table.Spanning({QString::number(i + 1), RecordingName(r.recording)}, true);
    if (!r.failure.empty()) {
      table.Spanning(
          {QString(), QStringLiteral("could not be read: %1").arg(Q(PrintableUtf8(r.failure)))});
      continue;
    }
    table.Row(figures(r));
    if (!r.modes.empty()) {
      QStringList modes;
      for (const std::string& m : r.modes) modes.append(Q(m));
      table.Spanning(
          {QString(), QStringLiteral("Modes: %1").arg(modes.join(QStringLiteral(", ")))});
    }
    for (const std::string& line : r.settings) table.Spanning({QString(), Q(line).simplified()});
    if (r.incomplete > 0) {
      table.Spanning({QString(), QStringLiteral("%1 of the records incomplete (an unknown mode, "
                                                "cut short or unreadable)")
                                     .arg(Count(r.incomplete))});
    }
  }
  // The totals' settings are those listed above them.
  table.Spanning({QString(), QStringLiteral("Total over all")}, true);
  table.Row(figures(p.total));
  table.Draw();

  if (!p.thresholds.empty()) Heading(pages, QStringLiteral("Events at or above each threshold"));
  for (std::size_t from = 0; from < p.thresholds.size(); from += kThresholdsPerTable) {
    const std::size_t to = std::min(p.thresholds.size(), from + kThresholdsPerTable);
    std::vector<Column> columns{{QStringLiteral("#"), 0.04, true},
                                {QStringLiteral("Recording"), 0.5, false, true}};
    for (std::size_t t = from; t < to; ++t) {
      columns.push_back({AtOrAboveTitle(p.thresholds[t]), 0.08, true});
    }
    Table above(pages, columns, font);
    const auto counts = [&](const RecordingSummary& r, QString place, QString name) {
      if (!r.failure.empty()) {
        above.Spanning({std::move(place), std::move(name), QStringLiteral("not read")});
        return;
      }
      std::vector<QString> cells{std::move(place), std::move(name)};
      for (std::size_t t = from; t < to; ++t) cells.push_back(Count(r.atOrAbove[t]));
      above.Row(std::move(cells), r.recording.empty());
    };
    for (std::size_t i = 0; i < p.recordings.size(); ++i) {
      counts(p.recordings[i], QString::number(i + 1), RecordingName(p.recordings[i].recording));
    }
    counts(p.total, QString(), QStringLiteral("Total"));
    above.Draw();
    pages.Down(Mm(2));
  }

  Heading(pages, QStringLiteral("Largest value per unit"));
  Table largest(pages,
                {{QStringLiteral("Recording"), 0.5, false, true},
                 {QStringLiteral("Value"), 0.12, true},
                 {QStringLiteral("Where: record, event, when"), 0.5, false, true}},
                font);
  for (const RecordingSummary& r : p.recordings) {
    for (const SummaryValue& v : r.largest) {
      largest.Row({RecordingName(r.recording), Q(ValueTextIn(v.value, v.notation, v.unit)),
                   LargestAtText(v)});
    }
  }
  for (const SummaryValue& v : p.total.largest) {
    largest.Row({QStringLiteral("Total"), Q(ValueTextIn(v.value, v.notation, v.unit)),
                 RecordingName(v.recording) + QLatin1Char(' ') + LargestAtText(v)},
                true);
  }
  largest.Draw();

  Heading(
      pages,
      p.thresholds.empty()
          ? QStringLiteral("Ranking by events")
          : QStringLiteral("Ranking by events at or above %1").arg(Q(p.thresholds.front().Text())));
  Table ranking(
      pages,
      {{QStringLiteral("#"), 0.05, true},
       {QStringLiteral("Recording"), 0.8, false, true},
       {p.thresholds.empty() ? QStringLiteral("Events") : AtOrAboveTitle(p.thresholds.front()),
        0.15, true}},
      font);
  // A recording not read has no count to rank by: it follows the ranked ones.
  std::size_t place = 0;
  for (const std::size_t i : p.ranking) {
    const RecordingSummary& r = p.recordings[i];
    if (!r.failure.empty()) continue;
    ranking.Row({QStringLiteral("%1.").arg(++place), RecordingName(r.recording),
                 Count(r.atOrAbove.empty() ? r.events : r.atOrAbove.front())});
  }
  for (const std::size_t i : p.ranking) {
    const RecordingSummary& r = p.recordings[i];
    if (r.failure.empty()) continue;
    ranking.Row({QString(), RecordingName(r.recording), QStringLiteral("not read")});
  }
  ranking.Draw();

  if (!p.days.empty()) {
    Heading(pages, QStringLiteral("Per day across the recordings"));
    // "06:00 on a.esd (12)": the shift, its recording and what ranked it.
    const auto worstShift = [&p](const PlantDay& d) {
      if (!d.worst) return QStringLiteral("-");
      const PlantShift& w = *d.worst;
      return QStringLiteral("%1 on %2 (%3)")
          .arg(Q(ShiftName(p.shifts[w.shift])), RecordingName(p.recordings[w.recording].recording),
               Count(p.thresholds.empty() ? w.events : w.atOrAboveFirst));
    };
    // The first thresholds beside the worst shift, any more in tables of
    // their own under it, each day's row in each.
    for (std::size_t from = 0; from == 0 || from < p.thresholds.size();
         from += kThresholdsPerTable) {
      const std::size_t to = std::min(p.thresholds.size(), from + kThresholdsPerTable);
      const bool worst = from == 0;
      std::vector<Column> columns{{QStringLiteral("Day"), 0.1},
                                  {QStringLiteral("Events"), 0.08, true}};
      for (std::size_t t = from; t < to; ++t) {
        columns.push_back({AtOrAboveTitle(p.thresholds[t]), 0.08, true});
      }
      if (worst) {
        columns.push_back({p.thresholds.empty()
                               ? QStringLiteral("Worst shift, on (events)")
                               : QStringLiteral("Worst shift, on (events at or above %1)")
                                     .arg(Q(p.thresholds.front().Text())),
                           0.5, false, true});
      }
      Table days(pages, columns, font);
      for (std::size_t i = 0; i < p.days.size(); ++i) {
        const PlantDay& d = p.days[i];
        std::vector<QString> cells{Q(DateText(d.date)), Count(d.events)};
        for (std::size_t t = from; t < to; ++t) cells.push_back(Count(d.atOrAbove[t]));
        if (worst) cells.push_back(worstShift(d));
        days.Row(std::move(cells), i % 2 == 1);
      }
      if (p.moreDays > 0) {
        days.Row({QStringLiteral("%1 more %2")
                      .arg(Count(p.moreDays),
                           p.moreDays == 1 ? QStringLiteral("day") : QStringLiteral("days")),
                  Count(p.moreDaysEvents)});
      }
      days.Draw();
      pages.Down(Mm(2));
    }

    Heading(pages, QStringLiteral("Per shift of each day across the recordings"));
    // As the days: the first thresholds beside the recording with the most,
    // any more in tables of their own under it, each shift's row in each.
    for (std::size_t from = 0; from == 0 || from < p.thresholds.size();
         from += kThresholdsPerTable) {
      const std::size_t to = std::min(p.thresholds.size(), from + kThresholdsPerTable);
      const bool most = from == 0;
      std::vector<Column> columns{{QStringLiteral("Day"), 0.1},
                                  {QStringLiteral("Shift"), 0.06},
                                  {QStringLiteral("Events"), 0.08, true}};
      for (std::size_t t = from; t < to; ++t) {
        columns.push_back({AtOrAboveTitle(p.thresholds[t]), 0.08, true});
      }
      if (most) {
        columns.push_back(
            {p.thresholds.empty()
                 ? QStringLiteral("Most on")
                 : QStringLiteral("Most at or above %1 on").arg(Q(p.thresholds.front().Text())),
             0.5, false, true, true});
      }
      Table shifts(pages, columns, font);
      bool shaded = false;
      for (const PlantDay& d : p.days) {
        for (const PlantDayShift& s : d.shifts) {
          std::vector<QString> cells{Q(DateText(d.date)), Q(ShiftName(p.shifts[s.shift])),
                                     Count(s.events)};
          for (std::size_t t = from; t < to; ++t) cells.push_back(Count(s.atOrAbove[t]));
          if (most) {
            cells.push_back(s.most ? RecordingName(p.recordings[*s.most].recording)
                                   : QStringLiteral("-"));
          }
          shifts.Row(std::move(cells), shaded);
          shaded = !shaded;
        }
      }
      if (p.moreDays > 0) {
        shifts.Spanning({QStringLiteral("%1 more %2")
                             .arg(Count(p.moreDays), p.moreDays == 1 ? QStringLiteral("day")
                                                                     : QStringLiteral("days"))});
      }
      shifts.Draw();
      pages.Down(Mm(2));
    }
  }
  return first;
}

// Where each part begins: the table of every record, then each record's
// pages. Laid out in the first pass with no numbers, drawn in the second with
// those the first found; its rows are as high either way.
void Contents(Pages& pages, const ReportContents& c, const std::vector<int>& starts) {
  pages.Down(Mm(6));
  pages.Paragraph(QStringLiteral("Contents"), Font(12, true));
  pages.Down(Mm(1));
  Table table(pages, {{QString(), 0.92, false, true}, {QString(), 0.08, true, true}}, Font(8));
  const auto page = [&](std::size_t part) {
    return part < starts.size() ? QString::number(starts[part]) : QString();
  };
  table.Row({QStringLiteral("Summary per recording"), page(0)});
  table.Row({QStringLiteral("Every record"), page(1)});
  for (std::size_t i = 0; i < c.records.size(); ++i) {
    const ReportRecord& r = c.records[i];
    table.Row({QStringLiteral("%1 \u00B7 record %2 \u00B7 %3")
                   .arg(RecordingName(r.recording))
                   .arg(r.stats.listed.listNumber)
                   .arg(Q(r.stats.modeName)),
               page(i + 2)});
  }
  table.Draw();
}

// Returns the page it begins on.
int Summary(Pages& pages, const ReportContents& c) {
  pages.NewPage();
  const int first = pages.page();
  pages.Paragraph(QStringLiteral("Every record"), Font(14, true));
  pages.Paragraph(
      QStringLiteral("The value, or for the EMI and RF modes the peak; an overflow (>) lies above "
                     "every number. The events at or above each threshold of the record's unit."),
      Font(8));
  pages.Down(Mm(2));
  Table table(pages,
              {{QStringLiteral("Recording"), 0.3, false, true, true},
               {QStringLiteral("#"), 0.035, true},
               {QStringLiteral("Mode"), 0.095},
               {QStringLiteral("Unit"), 0.055},
               {QStringLiteral("Events"), 0.055, true},
               {QStringLiteral("First"), 0.15, true},
               {QStringLiteral("Last"), 0.15, true},
               {QStringLiteral("Largest"), 0.09, true},
               {QStringLiteral("Mean"), 0.09, true},
               {QStringLiteral("p99"), 0.09, true},
               {QStringLiteral("At or above"), 0.1, true, true}},
              Font(6));
  for (std::size_t i = 0; i < c.records.size() && !pages.stopped(); ++i) {
    const ReportRecord& r = c.records[i];
    const RecordStatistics& s = r.stats;
    if (!s.knownMode()) {
      table.Spanning({RecordingName(r.recording), QString::number(s.listed.listNumber),
                      Q(s.modeName), QStringLiteral("unknown sensor mode, no values")},
                     i % 2 == 1);
      continue;
    }
    const ColumnStatistics& v = s.columns.front();
    table.Row(
        {RecordingName(r.recording), QString::number(s.listed.listNumber), Q(s.modeName), Q(s.unit),
         Count(s.events), Moment(s.first, s), Moment(s.last, s), Number(v.largest.value, s),
         Number(v.mean, s), Number(v.p99, s), AboveText(s, c.options.thresholds)},
        i % 2 == 1);
  }
  table.Draw();
  return first;
}

// Bars of event counts, and over them those at or above the first threshold.
void Histogram(Pages& pages, const QRectF& box, const QString& title,
               const std::vector<QString>& labels, const std::vector<std::uint64_t>& events,
               const std::vector<std::uint64_t>& above, const QString& aboveName) {
  if (!pages.drawing()) return;
  QPainter& p = pages.painter();
  const QFont font = Font(6.5);
  const double line = pages.LineHeight(font);
  p.setFont(Font(8, true));
  p.setPen(kText);
  p.drawText(QRectF(box.left(), box.top(), box.width(), line * 1.3), Qt::AlignLeft, title);
  const std::uint64_t most = std::max<std::uint64_t>(
      1, events.empty() ? 1 : *std::max_element(events.begin(), events.end()));
  const double left = box.left() + pages.TextWidth(font, Count(most)) + Mm(1.5);
  const QRectF plot(left, box.top() + line * 1.6, box.right() - left, box.height() - line * 3.2);
  p.setPen(QPen(kRule, Mm(0.15)));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  p.setFont(font);
  p.setPen(kText);
  const double mostY = plot.bottom() - 0.88 * plot.height();
  p.drawText(QRectF(box.left(), mostY - line / 2, left - box.left() - Mm(1), line),
             Qt::AlignRight | Qt::AlignVCenter, Count(most));
  p.drawText(QRectF(box.left(), plot.bottom() - line / 2, left - box.left() - Mm(1), line),
             Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
  const double step = plot.width() / static_cast<double>(std::max<std::size_t>(1, events.size()));
  for (std::size_t i = 0; i < events.size(); ++i) {
    const double x = plot.left() + step * static_cast<double>(i);
    // The largest bar leaves room for its count above it.
    const auto barOf = [&](std::uint64_t n) {
      const double h = 0.88 * plot.height() * static_cast<double>(n) / static_cast<double>(most);
      return QRectF(x + step * 0.15, plot.bottom() - h, step * 0.7, h);
    };
    p.fillRect(barOf(events[i]), kEvents);
    if (i < above.size() && above[i] > 0) p.fillRect(barOf(above[i]), kAbove);
    const bool labelled = events.size() <= 12 || i % 3 == 0;
    if (labelled) {
      p.setPen(kText);
      p.drawText(QRectF(x - step, plot.bottom() + line * 0.1, 3 * step, line), Qt::AlignHCenter,
                 labels[i]);
    }
    if (events[i] > 0 && events.size() <= 12) {
      p.drawText(QRectF(x, barOf(events[i]).top() - line, step, line), Qt::AlignHCenter,
                 Count(events[i]));
      // Those at or above in their bar, or over it where it is too low.
      if (i < above.size() && above[i] > 0) {
        const QRectF bar = barOf(above[i]);
        const bool inside = bar.height() >= line;
        p.setPen(inside ? QColor(Qt::white) : kAbove);
        p.drawText(QRectF(x, inside ? bar.top() : bar.top() - line, step, line), Qt::AlignHCenter,
                   Count(above[i]));
        p.setPen(kText);
      }
    }
  }
  // The key.
  const double keyY = plot.bottom() + line * 1.3;
  p.fillRect(QRectF(plot.left(), keyY + line * 0.25, line * 0.8, line * 0.5), kEvents);
  p.drawText(QRectF(plot.left() + line, keyY, plot.width() / 2, line), Qt::AlignLeft,
             QStringLiteral("events"));
  if (!aboveName.isEmpty()) {
    const double x = plot.left() + line + pages.TextWidth(font, QStringLiteral("events")) + Mm(3);
    p.fillRect(QRectF(x, keyY + line * 0.25, line * 0.8, line * 0.5), kAbove);
    p.drawText(QRectF(x + line, keyY, plot.right() - x - line, line), Qt::AlignLeft, aboveName);
  }
}

// The chart as the window's preview draws it, in vectors, with a dashed line
// at each threshold of the record's unit.
void Chart(Pages& pages, const QRectF& box, const ReportRecord& r) {
  if (!pages.drawing()) return;
  QPainter& p = pages.painter();
  auto owned = std::make_unique<chart::PreviewChart>(r.series, r.stats.listed.listNumber);
  chart::PreviewChart* chart = owned.get();
  chart->setTitleFont(NoLigatures(chart->titleFont()));
  chart->legend()->setFont(NoLigatures(chart->legend()->font()));
  for (QAbstractAxis* axis : chart->axes()) {
    axis->setLabelsFont(NoLigatures(axis->labelsFont()));
    axis->setTitleFont(NoLigatures(axis->titleFont()));
  }
  QChartView view(owned.release());  // the view owns its chart
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(kChartPixels);
  // Laid out as the view would be for showing.
  (void)view.grab(QRect(0, 0, 1, 1));
  const double scale =
      std::min(box.width() / kChartPixels.width(), box.height() / kChartPixels.height());
  p.save();
  p.translate(box.topLeft());
  p.scale(scale, scale);
  view.QWidget::render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  // In the chart's own pixels from here on.
  const QRectF area = chart->plotArea();
  QStringList outside;
  for (const Threshold& t : r.stats.applied) {
    const double y = chart->PositionOf(QPointF(0, t.value)).y();
    if (!(y >= area.top() && y <= area.bottom())) {
      outside.append(Q(t.Text()));
      continue;
    }
    QPen pen(kThresholdLine, 2);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    QFont label = Font(9);
    label.setPixelSize(kThresholdLabelPixels);
    p.setFont(label);
    p.drawText(QRectF(area.left() + 4, y - 15, area.width() - 8, 14), Qt::AlignRight,
               QStringLiteral("\u2265 %1").arg(Q(t.Text())));
  }
  p.restore();
  if (!outside.isEmpty()) {
    const double line = pages.LineHeight(Font(7));
    p.setFont(Font(7));
    p.setPen(kText);
    p.drawText(
        QRectF(box.left(), box.bottom() - line, box.width(), line), Qt::AlignRight,
        QStringLiteral("beyond the chart's values: %1").arg(outside.join(QStringLiteral(", "))));
  }
}

// Each day with events: its events, those of the value or peak at or above
// each threshold, and the events of each shift begun that day.
void PerDay(Pages& pages, const RecordStatistics& s) {
  if (s.days.empty()) return;
  pages.Need(Mm(12));
  pages.Paragraph(QStringLiteral("Per day (%1)").arg(Q(s.columns[0].quantity)), Font(9, true));
  std::vector<Column> columns{{QStringLiteral("date"), 0.1},
                              {QStringLiteral("events"), 0.07, true}};
  for (const Threshold& t : s.applied) {
    columns.push_back({QStringLiteral("\u2265 %1").arg(Q(t.Text())), 0.07, true});
  }
  columns.push_back({QStringLiteral("events per shift begun that day"), 0.5, false, true});
  Table table(pages, std::move(columns), Font(7));
  for (std::size_t i = 0; i < s.days.size(); ++i) {
    const DayCounts& d = s.days[i];
    const auto date = s.Day(d.day);
    std::vector<QString> cells{date ? Q(DateText(*date)) : QString::number(d.day),
                               Count(d.counts.events)};
    for (std::size_t t = 0; t < s.applied.size(); ++t)
      cells.push_back(Count(d.counts.atOrAbove[t]));
    QStringList shifts;
    for (const ShiftCounts& shift : s.shiftDays) {
      if (shift.day != d.day || shift.counts.events == 0) continue;
      shifts.append(QStringLiteral("%1: %2").arg(Q(ShiftName(s.shifts[shift.shift])),
                                                 Count(shift.counts.events)));
    }
    cells.push_back(shifts.join(QStringLiteral(", ")));
    table.Row(cells, i % 2 == 1);
  }
  if (s.moreDays.days > 0) {
    table.Spanning({QStringLiteral("%1 more days").arg(Count(s.moreDays.days)),
                    QStringLiteral("%1 events").arg(Count(s.moreDays.counts.events))});
  }
  table.Draw();
  pages.Down(Mm(2));
}

// The values at the range's limits, and each threshold at or beyond one, in
// stats' words: a count there is no plain count of values above a number.
QStringList SaturationLines(const RecordStatistics& s) {
  QStringList lines;
  const bool overflowLimit = s.limit.has_value();
  const auto events = [](std::uint64_t n) {
    return Count(n) + (n == 1 ? QStringLiteral(" event") : QStringLiteral(" events"));
  };
  for (const ColumnStatistics& c : s.columns) {
    const QString who = s.columns.size() > 1 ? Q(c.quantity) + QStringLiteral(": ") : QString();
    const auto limit = [&s](double at) {
      return Q(ValueText({ColumnValue::State::Number, at}, s));
    };
    if (c.top && c.atTop > 0) {
      lines.append(who + events(c.atTop) +
                   (overflowLimit ? QStringLiteral(" above the range's limit (")
                                  : QStringLiteral(" at or above the range's top (")) +
                   limit(*c.top) + QStringLiteral(")"));
    }
    if (c.floor && c.atFloor > 0) {
      lines.append(who + events(c.atFloor) + QStringLiteral(" at or below the range's floor (") +
                   limit(*c.floor) + QStringLiteral(")"));
    }
    for (const Threshold& t : s.applied) {
      switch (Against(c, t.value)) {
        case AgainstRange::Within:
          break;
        case AgainstRange::AtOrAboveTop:
          lines.append(who + Q(t.Text()) +
                       (t.value > *c.top ? QStringLiteral(" is above") : QStringLiteral(" is at")) +
                       (overflowLimit ? QStringLiteral(" the range's limit (")
                                      : QStringLiteral(" the range's top (")) +
                       limit(*c.top) + QStringLiteral("): ") + events(c.atTop) +
                       (overflowLimit ? QStringLiteral(" overflowed above it")
                                      : QStringLiteral(" saturated at the top")));
          break;
        case AgainstRange::AtOrBelowFloor:
          if (c.atFloor == 0) break;  // no value stands for less than it reads
          lines.append(
              who + Q(t.Text()) +
              (t.value < *c.floor ? QStringLiteral(" is below") : QStringLiteral(" is at")) +
              QStringLiteral(" the range's floor (") + limit(*c.floor) + QStringLiteral("): ") +
              events(c.atFloor) + QStringLiteral(" at the floor counted"));
          break;
      }
    }
  }
  return lines;
}

// Returns the page it begins on.
int Detail(Pages& pages, const ReportRecord& r) {
  const RecordStatistics& s = r.stats;
  pages.NewPage();
  const int first = pages.page();
  pages.Paragraph(QStringLiteral("%1 \u00B7 record %2 \u00B7 %3")
                      .arg(RecordingName(r.recording))
                      .arg(s.listed.listNumber)
                      .arg(Q(s.modeName)),
                  Font(12, true));
  pages.Paragraph(Q(s.summary), Font(6.5, false, true));
  pages.Down(Mm(1));
  if (!s.knownMode()) {
    pages.Paragraph(QStringLiteral("An unknown sensor mode: its values cannot be read."), Font(9));
    return first;
  }
  QString facts = QStringLiteral("%1 events").arg(Count(s.events));
  if (s.first.event != 0) {
    facts += QStringLiteral(" from %1 to %2 (%3)")
                 .arg(Moment(s.first, s), Moment(s.last, s), Q(SpanText(*s.span())));
  }
  if (s.untimed > 0) facts += QStringLiteral(", %1 without a time of day").arg(Count(s.untimed));
  if (!s.date) facts += QStringLiteral("; the header holds no calendar date: times of day alone");
  if (s.result.status == ExportStatus::CutShort) {
    facts += QStringLiteral("; cut short: %1 of %2 events in the file")
                 .arg(Count(s.result.entriesPresent), Count(s.result.EventCount));
  } else if (s.result.status == ExportStatus::ReadError) {
    facts += QStringLiteral("; a read error ended it");
  }
  pages.Paragraph(facts, Font(9));
  pages.Down(Mm(1.5));

  // The statistics' own table gives the columns, as stats' outputs walk it.
  std::vector<Column> valueColumns{{Q(s.unit), 0.1}};
  for (const ValueStatistic& statistic : kValueStatistics) {
    const QString title = Q(statistic.label);
    valueColumns.push_back({title, statistic.count != nullptr ? 0.065 : 0.085, true});
    if (statistic.eventColumns) valueColumns.push_back({title + QStringLiteral(" at"), 0.17, true});
  }
  for (const std::uint32_t p : s.percentiles)
    valueColumns.push_back({Q(PercentileName(p)), 0.08, true});
  Table values(pages, std::move(valueColumns), Font(6.5));
  for (const ColumnStatistics& v : s.columns) {
    std::vector<QString> row{Q(v.quantity)};
    for (const ValueStatistic& statistic : kValueStatistics) {
      if (statistic.count != nullptr) {
        row.push_back(Count(statistic.count(v)));
        continue;
      }
      const ValueAt at = statistic.value(v);
      row.push_back(Number(at.value, s));
      if (statistic.eventColumns) {
        row.push_back(at.at.event == 0
                          ? QStringLiteral("-")
                          : QStringLiteral("#%1 %2").arg(at.at.event).arg(Moment(at.at, s)));
      }
    }
    for (const ColumnValue& p : v.percentiles) row.push_back(Number(p, s));
    values.Row(std::move(row));
  }
  values.Draw();
  pages.Down(Mm(1));
  for (std::size_t t = 0; t < s.applied.size(); ++t) {
    QStringList counts;
    for (const ColumnStatistics& v : s.columns) {
      counts.append(QStringLiteral("%1 %2").arg(Q(v.quantity), Count(v.atOrAbove[t])));
    }
    pages.Paragraph(QStringLiteral("At or above %1: %2")
                        .arg(Q(s.applied[t].Text()), counts.join(QStringLiteral(", "))),
                    Font(8));
  }
  for (const QString& line : SaturationLines(s)) pages.Paragraph(line, Font(8));
  for (const Threshold& t : s.notApplied) {
    pages.Paragraph(
        QStringLiteral("%1 not applied: the values are in %2").arg(Q(t.Text()), Q(s.unit)),
        Font(8));
  }
  pages.Down(Mm(2));

  pages.Need(Mm(kChartHeightMm));
  Chart(pages, QRectF(0, pages.y(), pages.width(), Mm(kChartHeightMm)), r);
  pages.Down(Mm(kChartHeightMm + 3));

  // Per hour and per shift, the first threshold's counts of the value or peak over them.
  std::vector<QString> hourLabels;
  std::vector<std::uint64_t> hours;
  std::vector<std::uint64_t> hoursAbove;
  for (std::size_t h = 0; h < s.hours.size(); ++h) {
    hourLabels.push_back(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    hours.push_back(s.hours[h].events);
    if (!s.applied.empty()) hoursAbove.push_back(s.hours[h].atOrAbove[0]);
  }
  std::vector<QString> shiftLabels;
  std::vector<std::uint64_t> shifts;
  std::vector<std::uint64_t> shiftsAbove;
  for (std::size_t i = 0; i < s.shiftTotals.size(); ++i) {
    shiftLabels.push_back(Q(ShiftName(s.shifts[i])));
    shifts.push_back(s.shiftTotals[i].events);
    if (!s.applied.empty()) shiftsAbove.push_back(s.shiftTotals[i].atOrAbove[0]);
  }
  const QString aboveName = s.applied.empty()
                                ? QString()
                                : QStringLiteral("%1 at or above %2")
                                      .arg(Q(s.columns[0].quantity), Q(s.applied[0].Text()));
  pages.Need(Mm(kHistogramHeightMm));
  const double top = pages.y();
  Histogram(pages, QRectF(0, top, pages.width() * 0.62, Mm(kHistogramHeightMm)),
            QStringLiteral("Events per hour of the day"), hourLabels, hours, hoursAbove, aboveName);
  Histogram(pages, QRectF(pages.width() * 0.67, top, pages.width() * 0.33, Mm(kHistogramHeightMm)),
            QStringLiteral("Events per shift"), shiftLabels, shifts, shiftsAbove, aboveName);
  pages.Down(Mm(kHistogramHeightMm + 3));

  PerDay(pages, s);

  pages.Need(Mm(8));
  pages.Paragraph(QStringLiteral("The largest events (%1)").arg(Q(s.columns[0].quantity)),
                  Font(9, true));
  Table largest(pages,
                {{QStringLiteral("#"), 0.06, true},
                 {QStringLiteral("event"), 0.12, true},
                 {QStringLiteral("date and time"), 0.3, true},
                 {QStringLiteral("value"), 0.2, true}},
                Font(7));
  for (std::size_t i = 0; i < s.largest.size(); ++i) {
    const ValueAt& v = s.largest[i];
    largest.Row(
        {QString::number(i + 1), QString::number(v.at.event), Moment(v.at, s), Value(v.value, s)},
        i % 2 == 1);
  }
  largest.Draw();
  return first;
}

// The PDF's bytes passed on to the output until a stop cuts them off: what
// the writer adds as it is given up (its last page, its trailer) goes nowhere,
// so that an unfinished report never looks finished.
class CutOff final : public QIODevice {
 public:
  explicit CutOff(QIODevice& out) : out_(out) { open(QIODevice::WriteOnly); }
  void Cut() { cut_ = true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    return cut_ ? size : out_.write(data, size);
  }

 private:
  QIODevice& out_;
  bool cut_ = false;
};

std::unique_ptr<QPdfWriter> WriterFor(const ReportContents& contents, QIODevice& device) {
  auto writer = std::make_unique<QPdfWriter>(&device);
  writer->setResolution(kDotsPerInch);
  writer->setPageSize(contents.pageSize);
  writer->setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                         QPageLayout::Millimeter);
  writer->setTitle(QStringLiteral("Audit report"));
  writer->setCreator(contents.program);
  return writer;
}

// The summary of the recordings given, made as stats makes it: each
// recording's records in their order, one without records as not read (with
// its reason) or as read whole and empty.
PlantSummary PlantOf(const ReportContents& c) {
  PlantSummaryBuilder builder(c.options);
  std::size_t next = 0;  // the records come in their recordings' order
  for (std::size_t i = 0; i < c.recordings.size(); ++i) {
    const std::size_t from = next;
    for (; next < c.records.size() && c.records[next].recording == c.recordings[i]; ++next) {
      builder.Add(c.recordings[i], c.records[next].stats);
    }
    if (next != from) continue;
    if (const auto why = c.unreadable.find(i); why != c.unreadable.end()) {
      builder.Failed(c.recordings[i], why->second);
    } else {
      builder.Empty(c.recordings[i]);
    }
  }
  return builder.Finish();
}

}  // namespace

// Part 0 of a pass is the cover, the summary of the recordings and the table
// of every record, part 1 + i record i's pages.
struct ReportDrawing::State {
  State(const ReportContents& c, QIODevice& out, StopCheck check)
      : contents(c), plant(PlantOf(c)), stop(std::move(check)), device(out) {
    counting.open(QIODevice::WriteOnly);
    writer = WriterFor(contents, counting);
    pages.emplace(*writer, nullptr, 0, contents.program, stop);
  }

  void End(ReportEnd how, QString reason = {}) {
    end = how;
    why = std::move(reason);
    finished = true;
    if (how != ReportEnd::Written) device.Cut();
  }

  const ReportContents& contents;
  PlantSummary plant;
  StopCheck stop;
  CutOff device;
  QBuffer counting;  // the first pass's, which counts the pages
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  std::optional<Pages> pages;  // destroyed before the painter and the writer
  std::vector<int> starts;     // the first pass's pages of the table and of each record
  bool drawing = false;        // the second pass
  std::size_t next = 0;
  bool finished = false;
  ReportEnd end = ReportEnd::Written;
  QString why;
};

ReportDrawing::ReportDrawing(const ReportContents& contents, QIODevice& out, StopCheck stop)
    : state_(std::make_unique<State>(contents, out, std::move(stop))) {}

ReportDrawing::~ReportDrawing() = default;

std::size_t ReportDrawing::Parts(const ReportContents& contents) {
  return 2 * (contents.records.size() + 1);
}

ReportEnd ReportDrawing::end() const {
  return state_->end;
}

const QString& ReportDrawing::why() const {
  return state_->why;
}

bool ReportDrawing::Next() {
  State& s = *state_;
  if (s.finished) return false;
  if (s.stop && s.stop()) {
    s.End(ReportEnd::Stopped);
    return false;
  }
  Pages& pages = *s.pages;
  const auto begun = [&](int page) {
    if (!s.drawing) s.starts.push_back(page);
  };
  if (s.next == 0) {
    Cover(pages, s.contents);
    Contents(pages, s.contents, s.drawing ? s.starts : std::vector<int>{});
    begun(PlantPages(pages, s.plant));
    if (!pages.stopped()) begun(Summary(pages, s.contents));
  } else {
    begun(Detail(pages, s.contents.records[s.next - 1]));
  }
  if (pages.stopped()) {
    s.End(ReportEnd::Stopped);
    return false;
  }
  if (++s.next <= s.contents.records.size()) return true;
  pages.Finish();
  if (!s.drawing) {
    // Counted: now drawn, with "Page N of M".
    const int total = pages.page();
    s.pages.reset();
    s.writer = WriterFor(s.contents, s.device);
    if (!s.painter.begin(s.writer.get())) {
      s.End(ReportEnd::Failed, QStringLiteral("the PDF could not be begun"));
      return false;
    }
    s.pages.emplace(*s.writer, &s.painter, total, s.contents.program, s.stop);
    s.drawing = true;
    s.next = 0;
    return true;
  }
  s.pages.reset();
  if (!s.painter.end()) {
    s.End(ReportEnd::Failed, QStringLiteral("the PDF could not be finished"));
    return false;
  }
  s.End(ReportEnd::Written);
  return false;
}

QPageSize PageSizeFor(const QLocale& locale) {
  switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::Philippines:
    case QLocale::PuertoRico:
    case QLocale::Guatemala:
    case QLocale::CostaRica:
      return QPageSize(QPageSize::Letter);
    default:
      return QPageSize(QPageSize::A4);
  }
}

ReportEnd WriteAuditReport(const ReportContents& contents, QIODevice& out, const StopCheck& stop,
                           QString* why) {
  ReportDrawing drawing(contents, out, stop);
  while (drawing.Next()) {
  }
  if (why != nullptr) *why = drawing.why();
  return drawing.end();
}

}  // namespace korvan::report
