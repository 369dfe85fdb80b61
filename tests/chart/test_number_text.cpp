// Values as people read and type them: SI-prefixed in the record's unit with
// the digits of the record's CSV or written out, in the user's locale; and
// typed back with a prefix and a unit, or refused with the reason.
#include <optional>
#include <string>

#include <QLocale>
#include <QTest>

#include "chart/number_text.hpp"

using korvan::Notation;
using korvan::chart::LabelUnitOf;
using korvan::chart::RecordNumberText;
using korvan::chart::TypedValue;

class NumberTextTest final : public QObject {
  Q_OBJECT

 private slots:
  void valuesWithTheRecordsDigits();
  void valuesWrittenOutInEveryState();
  void typedWithPrefixAndUnit();
  void refusedWithTheReason();
  void typedTextReadsBack();
};

const QLocale kAmerican(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

void NumberTextTest::valuesWithTheRecordsDigits() {
  struct Case {
    double value;
    const char* unit;
    Notation notation;
    QLocale locale;
    QString text;
  } cases[] = {
      // The CSV's %4.3e: four digits; a float's tail is not shown.
      {static_cast<double>(6.44e-17F), "W/m²", Notation::Exponent, kAmerican,
       QString::fromUtf8("64.4 aW/m²")},
      {1.061e-3, "W/m²", Notation::Exponent, kGerman, QString::fromUtf8("1,061 mW/m²")},
      // %4.3f: to the thousandth, whatever the prefix.
      {12.3456789, "V", Notation::Fixed, kAmerican, QStringLiteral("12.346 V")},
      {1234.5678, "V", Notation::Fixed, kGerman, QStringLiteral("1,234568 kV")},
      {0.012, "V/m", Notation::Fixed, kAmerican, QStringLiteral("12 mV/m")},
      {0.0004, "V/m", Notation::Fixed, kAmerican, QString::fromUtf8("400 µV/m")},
      {0, "V", Notation::Fixed, kAmerican, QStringLiteral("0 V")},
      // %3d: the integer's digits.
      {950, "V", Notation::Integer, kAmerican, QStringLiteral("950 V")},
      {15000, "V", Notation::Integer, kGerman, QStringLiteral("15 kV")},
      // A unit with a prefix of its own, and a decibel unit (no prefix).
      {12.5, "mV", Notation::Fixed, kAmerican, QStringLiteral("12.5 mV")},
      {40.512, "dBµV/m", Notation::Fixed, kGerman, QString::fromUtf8("40,512 dBµV/m")},
      {-10.25, "dBm", Notation::Fixed, kAmerican, QStringLiteral("-10.25 dBm")},
  };
  for (const Case& c : cases) {
    QCOMPARE(RecordNumberText(c.value, LabelUnitOf(c.unit), c.notation, c.locale), c.text);
  }
}

// As the legend, tooltips and cursor readouts write them: seven digits at
// most, an overflow as what it lies above, the other states in words.
void NumberTextTest::valuesWrittenOutInEveryState() {
  using State = korvan::ColumnValue::State;
  struct Case {
    korvan::ColumnValue value;
    const char* unit;
    std::optional<double> limit;
    QLocale locale;
    QString text;
  } cases[] = {
      {{State::Number, 90.5}, "V", std::nullopt, kAmerican, QStringLiteral("90.5 V")},
      {{State::Number, 90.5}, "V", std::nullopt, kGerman, QStringLiteral("90,5 V")},
      {{State::Number, 1.0 / 3}, "V", std::nullopt, kAmerican, QStringLiteral("333.3333 mV")},
      {{State::Number, 116.9},
       "dB\xC2\xB5V/m",
       std::nullopt,
       kAmerican,
       QString::fromUtf8("116.9 dB\xC2\xB5V/m")},
      {{State::Overflow, 2000}, "V", 2000.0, kAmerican, QStringLiteral("Overflow (above 2 kV)")},
      {{State::Overflow, 2000}, "V", 2500.0, kGerman, QStringLiteral("Overflow (above 2,5 kV)")},
      {{State::Infinite, 0},
       "V",
       std::nullopt,
       kAmerican,
       QStringLiteral("inf V (beyond a float)")},
      {{State::None, 0}, "dBm", std::nullopt, kAmerican, QStringLiteral("no value")},
  };
  for (const Case& c : cases) {
    QCOMPARE(korvan::chart::ValueText(c.value, LabelUnitOf(c.unit), c.limit, c.locale), c.text);
  }
}

void NumberTextTest::typedWithPrefixAndUnit() {
  struct Case {
    QLocale locale;
    QString text;
    const char* recordUnit;
    double value;
    const char* unit;
  } cases[] = {
      {kAmerican, QStringLiteral("0.5 kV"), "V", 500, "V"},
      {kGerman, QStringLiteral("0,5 kV"), "V", 500, "V"},
      {kAmerican, QStringLiteral("0.5kV"), "V", 500, "V"},
      {kAmerican, QStringLiteral("500"), "V", 500, "V"},
      {kAmerican, QStringLiteral("1,000"), "V", 1000, "V"},  // a thousand in en-US
      {kGerman, QStringLiteral("1.000,5 V"), "V", 1000.5, "V"},
      {kAmerican, QStringLiteral("100 mV/m"), "V/m", 0.1, "V/m"},
      {kAmerican, QStringLiteral("1e-3 V/m"), "V/m", 1e-3, "V/m"},
      {kAmerican, QStringLiteral("1E3 V/m"), "V/m", 1000, "V/m"},
      {kAmerican, QString::fromUtf8("64.4 aW/m²"), "W/m²", 64.4e-18, "W/m²"},
      {kAmerican, QStringLiteral("64.4 aW/m2"), "W/m²", 64.4e-18, "W/m²"},
      {kAmerican, QString::fromUtf8("30 µV/m"), "V/m", 30e-6, "V/m"},
      {kAmerican, QStringLiteral("30 uV/m"), "V/m", 30e-6, "V/m"},
      {kAmerican, QStringLiteral("2 EW"), "W", 2e18, "W"},  // exa, no exponent
      // Of the record's quantity: in its unit (0.5 V is 500 mV).
      {kAmerican, QStringLiteral("0.5 V"), "mV", 500, "mV"},
      {kAmerican, QStringLiteral("12 mV"), "V", 0.012, "V"},
      // Decibels as they are.
      {kAmerican, QStringLiteral("-10 dBm"), "dBm", -10, "dBm"},
      {kGerman, QStringLiteral("40,5 dBuV/m"), "dBµV/m", 40.5, "dBµV/m"},
      // Another quantity stays in its own unit.
      {kAmerican, QStringLiteral("2 kV/m"), "V", 2000, "V/m"},
  };
  for (const Case& c : cases) {
    QString why;
    const std::optional<TypedValue> typed =
        korvan::chart::ReadTypedValue(c.text, c.recordUnit, &why, c.locale);
    QVERIFY2(typed.has_value(), qPrintable(c.text + QStringLiteral(": ") + why));
    QCOMPARE(typed->unit, std::string(c.unit));
    QVERIFY2(qFuzzyCompare(typed->value, c.value), qPrintable(c.text));
  }
}

void NumberTextTest::refusedWithTheReason() {
  struct Case {
    QLocale locale;
    QString text;
    const char* recordUnit;
    QString why;
  } cases[] = {
      {kAmerican, QStringLiteral("ten"), "V",
       QStringLiteral("\"ten\" is no number and unit, such as 0.5 kV")},
      {kGerman, QStringLiteral("0.5.1 kV"), "V",
       QStringLiteral("\"0.5.1 kV\" is no number and unit, such as 0,5 kV")},
      {kAmerican, QStringLiteral("5 parsec"), "V",
       QStringLiteral("\"5 parsec\": no record's values are in parsec; the units are ")},
      // A prefix to a decibel is no unit.
      {kAmerican, QStringLiteral("3 kdBm"), "dBm",
       QStringLiteral("\"3 kdBm\": no record's values are in kdBm; the units are ")},
      {kAmerican, QStringLiteral("2 V/m"), "V",
       QStringLiteral("\"2 V/m\" is not in V, the unit of these values")},
      {kAmerican, QStringLiteral("1e400 V"), "V",
       QStringLiteral("\"1e400 V\" is no number and unit")},
      {kAmerican, QStringLiteral("1e300 YV"), "V",
       QStringLiteral("\"1e300 YV\" is beyond any value")},
  };
  for (const Case& c : cases) {
    QString why;
    QVERIFY2(!korvan::chart::ReadRecordValue(c.text, c.recordUnit, &why, c.locale),
             qPrintable(c.text));
    QVERIFY2(why.startsWith(c.why), qPrintable(why));
  }
}

void NumberTextTest::typedTextReadsBack() {
  // What a window puts back into an input reads as the same value.
  for (const QLocale& locale : {kAmerican, kGerman}) {
    for (const auto& [value, unit] : {std::pair{500.0, "V"},
                                      {0.1, "V/m"},
                                      {64.4e-18, "W/m²"},
                                      {1234.5, "mV"},
                                      {-10.5, "dBm"},
                                      {0.0, "W"}}) {
      const QString text = korvan::chart::TypedValueText(value, unit, locale);
      const auto back = korvan::chart::ReadRecordValue(text, unit, nullptr, locale);
      QVERIFY2(back && qFuzzyCompare(1 + *back, 1 + value), qPrintable(text));
    }
  }
  QCOMPARE(korvan::chart::TypedValueText(0.5, "W", kGerman), QStringLiteral("500 mW"));
  QCOMPARE(korvan::chart::TypedValueText(1500, "V", kGerman), QStringLiteral("1,5 kV"));
}

QTEST_GUILESS_MAIN(NumberTextTest)
#include "test_number_text.moc"
