// Times as people type them for Go to time, the table's filters and find and
// plot's range: on the record's clock, a minute as an end to its last second,
// and refused with the reason.
#include <chrono>
#include <optional>

#include <QTest>

#include "chart/typed_time.hpp"

using korvan::chart::RecordDay;
using korvan::chart::SecondsOf;

class TypedTimeTest final : public QObject {
  Q_OBJECT

 private slots:
  void readOnTheRecordsClock();
  void refusedWithTheReason();
};

constexpr double kDay = 86400;
const RecordDay kDated =
    std::chrono::year_month_day{std::chrono::year(2025), std::chrono::March, std::chrono::day(14)};

void TypedTimeTest::readOnTheRecordsClock() {
  struct Case {
    const char* text;
    RecordDay date;
    std::optional<double> first;
    bool end;
    double seconds;
  } cases[] = {
      {"09:05:07", kDated, std::nullopt, false, 9 * 3600 + 5 * 60 + 7},
      {" 09:05 ", kDated, std::nullopt, false, 9 * 3600 + 5 * 60},
      // As an end, a minute reaches to its last second; a second typed stays.
      {"09:05", kDated, std::nullopt, true, 9 * 3600 + 5 * 60 + 59},
      {"09:05:07", kDated, std::nullopt, true, 9 * 3600 + 5 * 60 + 7},
      {"2025-03-15 01:30", kDated, std::nullopt, false, kDay + 5400},
      {"2025-03-13 23:00", kDated, std::nullopt, false, -3600},
      {"09:05:07 +1d", std::nullopt, std::nullopt, false, kDay + 9 * 3600 + 5 * 60 + 7},
      {"+2d 06:00", std::nullopt, std::nullopt, false, 2 * kDay + 6 * 3600},
      {"06:00+1d", std::nullopt, std::nullopt, false, kDay + 6 * 3600},
      // Without the first event's time a time of day is on the first day; with
      // it, the first such moment from it on.
      {"06:00", std::nullopt, std::nullopt, false, 6 * 3600},
      {"06:00", std::nullopt, 22 * 3600.0, false, kDay + 6 * 3600},
      {"23:00", std::nullopt, 22 * 3600.0, false, 23 * 3600},
      {"22:00", std::nullopt, 22 * 3600.0, false, 22 * 3600},
      {"06:00", std::nullopt, kDay + 3600.0, false, kDay + 6 * 3600},
      // A day typed is that day, whenever the first event was.
      {"06:00 +1d", std::nullopt, 2 * kDay, false, kDay + 6 * 3600},
  };
  for (const Case& c : cases) {
    QString why;
    const std::optional<double> seconds =
        SecondsOf(QString::fromUtf8(c.text), c.date, c.first, c.end, &why);
    QVERIFY2(seconds.has_value(), qPrintable(QStringLiteral("%1: %2").arg(c.text, why)));
    QVERIFY2(*seconds == c.seconds,
             qPrintable(QStringLiteral("%1: %2, not %3").arg(c.text).arg(*seconds).arg(c.seconds)));
  }
}

void TypedTimeTest::refusedWithTheReason() {
  struct Case {
    const char* text;
    RecordDay date;
    const char* why;
  } cases[] = {
      {"25:00", kDated, "\"25:00\" is no time, such as 2025-03-14 09:05:07"},
      {"09:60", std::nullopt, "\"09:60\" is no time, such as 09:05:07 +1d"},
      {"09:05:60", std::nullopt, "\"09:05:60\" is no time, such as 09:05:07 +1d"},
      {"soon", std::nullopt, "\"soon\" is no time, such as 09:05:07 +1d"},
      {"", std::nullopt, "\"\" is no time, such as 09:05:07 +1d"},
      {"2025-02-30 09:05", kDated, "\"2025-02-30 09:05\" is no date"},
      {"2025-03-14 09:05", std::nullopt,
       "\"2025-03-14 09:05\": the record has no calendar date; type the day after the first, "
       "such as 09:05:07 +1d"},
  };
  for (const Case& c : cases) {
    QString why;
    QVERIFY2(!SecondsOf(QString::fromUtf8(c.text), c.date, 0.0, false, &why), c.text);
    QCOMPARE(why, QString::fromUtf8(c.why));
  }
  // The reason is for those who ask.
  QVERIFY(!SecondsOf(QStringLiteral("soon"), std::nullopt, std::nullopt));
}

QTEST_GUILESS_MAIN(TypedTimeTest)
#include "test_typed_time.moc"
