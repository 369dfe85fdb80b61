#include "tests/support/reference_export.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "recording/header_decoder.hpp"

namespace korvan::testing {

namespace {

using Ext = long double;

// A file with a position, written piece by piece.
struct PlainFile {
  std::string bytes;
  std::size_t position = 0;
  void Seek(std::size_t at) { position = at; }
  std::size_t Write(const char* data, std::size_t n) {
    if (bytes.size() < position + n) bytes.resize(position + n);
    std::memcpy(bytes.data() + position, data, n);
    position += n;
    return n;
  }
};

struct Source {
  std::span<const std::uint8_t> bytes;
  // Reads n bytes at offset into out; returns the count read.
  std::size_t Read(std::int64_t offset, std::uint8_t* out, std::size_t n) const {
    if (offset < 0 || offset >= static_cast<std::int64_t>(bytes.size())) return 0;
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t count = std::min(n, bytes.size() - at);
    std::memcpy(out, bytes.data() + at, count);
    return count;
  }
};

std::int32_t Trunc(Ext x) {
  if (!(x > -2147483649.0L && x < 2147483648.0L)) return 0;
  return static_cast<std::int32_t>(x);
}

float Decade(std::int64_t c, const RecordSettings& s) {
  return static_cast<float>(static_cast<Ext>(c - s.ZeroDbCount) / static_cast<Ext>(s.CountsPerDb) *
                            0.05L);
}

float TwentyKvVolts(float x, double factor) {
  const double arg = static_cast<double>(static_cast<Ext>(x) * static_cast<Ext>(2.302585092994));
  float y = static_cast<float>(std::exp(arg));
  float v = static_cast<float>(static_cast<Ext>(y) * static_cast<Ext>(factor));
  return v;
}

int EsdLevel(std::int16_t raw, const RecordSettings& s) {
  if (raw == 0) return 0;
  if (s.SensorMode < 0) {
    std::int64_t v = raw;
    if (!s.RemoteAntenna) v += Trunc(static_cast<Ext>(30.0F) * static_cast<Ext>(s.CountsPerDb));
    const Ext k = s.RemoteAntenna ? static_cast<Ext>(1.6) : static_cast<Ext>(3.2);
    v -= Trunc((static_cast<Ext>(60.0F) - static_cast<Ext>(s.Distance)) *
               (static_cast<Ext>(s.CountsPerDb) * k) * 0.05L);
    float y = TwentyKvVolts(Decade(v, s), 0.1);
    if (static_cast<double>(y) >= 99.9) y = 99.99F;
    const auto r = static_cast<std::int16_t>(Trunc(static_cast<Ext>(y) * static_cast<Ext>(250.0F)));
    return r >= 20000 ? 20000 : r;
  }
  static const std::uint16_t levels[10] = {5, 10, 20, 50, 100, 150, 200, 500, 750, 1000};
  const float x = Decade(raw, s);
  const float w = static_cast<float>(static_cast<Ext>(x) * static_cast<Ext>(s.CountsPerDb) *
                                         static_cast<Ext>(20.0F) +
                                     static_cast<Ext>(s.ZeroDbCount));
  const auto v = static_cast<std::int16_t>(Trunc(w));
  if (v == 0) return 0;
  int i = 0;
  while (i < 10 && !(v < static_cast<int>(s.CalibrationCounts[static_cast<std::size_t>(i)]))) ++i;
  if (i == 0) return 5;
  if (i == 10) return 999;
  const auto K = [&](int j) { return s.CalibrationCounts[static_cast<std::size_t>(j)]; };
  const auto L = [&](int j) { return levels[j]; };
  const float h = static_cast<float>(static_cast<Ext>(static_cast<std::uint16_t>(L(i) - L(i - 1))) /
                                     static_cast<Ext>(static_cast<std::uint16_t>(K(i) - K(i - 1))));
  const float o =
      static_cast<float>(static_cast<Ext>(L(i)) - static_cast<Ext>(K(i)) * static_cast<Ext>(h));
  const auto r = static_cast<std::int16_t>(
      Trunc(static_cast<Ext>(v) * static_cast<Ext>(h) + static_cast<Ext>(o)));
  return r > 999 ? 999 : r;
}

double Pow10(double y) {
  return std::exp(static_cast<double>(static_cast<Ext>(y) * static_cast<Ext>(2.302585092994)));
}

double D(Ext x) {
  return static_cast<double>(x);
}

double EmiLevel(std::int16_t reading, const RecordSettings& s) {
  double a = D(static_cast<Ext>(reading - s.ZeroDbCount));
  a = D(static_cast<Ext>(a) / static_cast<Ext>(s.CountsPerDb));
  a = D(static_cast<Ext>(a) + static_cast<Ext>(120.0) - static_cast<Ext>(13.1));
  a = D(static_cast<Ext>(a) + static_cast<Ext>(s.LevelCorrection) * static_cast<Ext>(0.5));
  return a;
}

double FieldStrength(double level) {
  const double y = D((static_cast<Ext>(level) - static_cast<Ext>(120.0)) * static_cast<Ext>(0.05));
  return Pow10(y);
}

struct PeakAverage {
  double peak, average, limit;
  bool hasLimit;
  const char* number;  // printf conversion of a value
};

PeakAverage Values(std::int16_t p, std::int16_t a, const RecordSettings& s) {
  const auto mode = s.SensorMode;
  const std::uint8_t options = s.Options;
  PeakAverage out{0, 0, 0, true, "%4.3f"};
  const auto each = [&](std::int16_t reading) -> double {
    if (mode == 7) {
      const double level = EmiLevel(reading, s);
      return options == 0 ? FieldStrength(level) : level;
    }
    if (mode == 8) {
      const double e = FieldStrength(EmiLevel(reading, s));
      return D(static_cast<Ext>(e) * static_cast<Ext>(e) * static_cast<Ext>(0.0026525198938992));
    }
    if (mode == 9) {
      const double e = FieldStrength(EmiLevel(reading, s));
      const double metres = static_cast<std::int8_t>(options) * 0.25;
      if (metres == 0) return 0.0;
      const double t = D(static_cast<Ext>(metres) * static_cast<Ext>(e));
      const double t2 = D(static_cast<Ext>(t) * static_cast<Ext>(t));
      return D(static_cast<Ext>(t2) * static_cast<Ext>(0.0333333333333333));
    }
    // RF
    double level = D(static_cast<Ext>(reading - s.ZeroDbCount));
    level = D(static_cast<Ext>(level) / static_cast<Ext>(s.CountsPerDb));
    switch (options) {
      case 0: {
        const double y =
            D((static_cast<Ext>(level) - static_cast<Ext>(13.01)) * static_cast<Ext>(0.05));
        double v = D(static_cast<Ext>(Pow10(y)) * static_cast<Ext>(1000.0));
        if (s.Attenuation == 20) v = D(static_cast<Ext>(v) * static_cast<Ext>(10.0));
        return v;
      }
      case 1:
        // One expression, rounded once when stored: the inner sum is not a stored value.
        return D((static_cast<Ext>(106.9) + static_cast<Ext>(level)) +
                 static_cast<Ext>(s.Attenuation));
      case 2:
        return D(static_cast<Ext>(s.Attenuation) + static_cast<Ext>(level));
      default:
        return level;
    }
  };
  out.peak = each(p);
  out.average = each(a);
  const bool att = s.Attenuation != 0;
  switch (mode) {
    case 7:
      out.limit = options == 0 ? 20.0 : 147.0;
      break;
    case 8:
      out.limit = 1.07;
      out.number = "%4.3e";
      break;
    case 9:
      out.limit = 5600.0;
      break;
    default:
      if (options == 0)
        out.limit = att ? 2240.0 : 224.0;
      else if (options == 1)
        out.limit = att ? 127.0 : 107.0;
      else if (options == 2)
        out.limit = att ? 20.0 : 0.0;
      else
        out.hasLimit = false;
  }
  return out;
}

}  // namespace

std::string ReferenceExport(std::span<const std::uint8_t> recording, std::int32_t offset,
                            std::int32_t listNumber, std::int32_t listedCount) {
  const Source in{recording};
  PlainFile out;
  char line[400];
  std::size_t position = 0;
  const auto put = [&](int n) {
    out.Seek(position);
    position += out.Write(line, static_cast<std::size_t>(n));
  };

  std::uint8_t header[101] = {};
  in.Read(offset, header, 101);
  put(std::snprintf(line, sizeof line, "Record \xB9 %05d.", listNumber));
  const DecodedHeader decoded =
      DecodeHeader(std::span<const std::uint8_t, 101>(header, 101), listedCount);
  const RecordSettings& s = decoded.settings;
  const auto length = static_cast<int>(decoded.line.size());
  std::memcpy(line, decoded.line.data() + 9, static_cast<std::size_t>(length - 9));
  put(length - 9);

  const auto mode = s.SensorMode;
  const bool esd = mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == -128 || mode == -125;
  const bool peakAverage = mode >= 7 && mode <= 10;
  if (!esd && !peakAverage) return out.bytes;
  put(std::snprintf(line, sizeof line,
                    esd ? ",,,%c%c   Number,   Time, Value(V),%c%c"
                        : ",,,%c%c   Number,   Time,   Peak,   Average,%c%c",
                    13, 10, 13, 10));

  const std::int64_t fileSize = static_cast<std::int64_t>(recording.size());
  const std::int64_t need = esd ? 5 : 8;
  for (std::uint32_t i = 0; i < s.EventCount; ++i) {
    const std::int64_t at = offset + 96 + 8 * static_cast<std::int64_t>(i);
    if (at + need > fileSize) break;  // entries beyond the end of the file are not written
    std::uint8_t value[8] = {};
    std::uint8_t time[3] = {};
    in.Read(at, value, esd ? 2 : 8);
    in.Read(at + 2, time, 3);
    bool twelve = false, pm = false;
    if (time[2] & 0x40) {
      twelve = true;
      pm = (time[2] & 0x20) != 0;
      time[2] &= 0x1F;
    }
    const int sec = time[0], min = time[1], hour = time[2];
    if ((hour >> 4) == 0) {
      put(std::snprintf(line, sizeof line, "%09d,%d:%d%d:%d%d", static_cast<int>(i + 1), hour & 15,
                        min >> 4, min & 15, sec >> 4, sec & 15));
    } else {
      put(std::snprintf(line, sizeof line, "%09d,%d%d:%d%d:%d%d", static_cast<int>(i + 1),
                        hour >> 4, hour & 15, min >> 4, min & 15, sec >> 4, sec & 15));
    }
    put(std::snprintf(line, sizeof line, "%s", twelve && pm ? " PM," : twelve ? " AM," : ","));

    const auto first = static_cast<std::int16_t>(value[0] | (value[1] << 8));
    if (s.CountsPerDb == 0.0F) {
      put(std::snprintf(line, sizeof line, esd ? ",%c%c" : ",,%c%c", 13, 10));
      continue;
    }
    if (esd) {
      if (mode == 3 || mode == -125) {
        float v = TwentyKvVolts(Decade(first, s), mode == 3 ? 0.015 : 0.1);
        if (mode == -125 && static_cast<double>(v) >= 99.9) v = 99.99F;
        put(std::snprintf(line, sizeof line, "%4.3f,%c%c", static_cast<double>(v), 13, 10));
      } else {
        put(std::snprintf(line, sizeof line, "%3d,%c%c", EsdLevel(first, s), 13, 10));
      }
      continue;
    }
    const auto second = static_cast<std::int16_t>(value[5] | (value[7] << 8));
    const PeakAverage v = Values(first, second, s);
    const bool pOver = v.hasLimit && v.peak > v.limit;
    const bool aOver = v.hasLimit && v.average > v.limit;
    char fmt[40];
    std::snprintf(fmt, sizeof fmt, "%s,%s,%%c%%c", pOver ? "%s" : v.number,
                  aOver ? "%s" : v.number);
    if (!pOver && !aOver) put(std::snprintf(line, sizeof line, fmt, v.peak, v.average, 13, 10));
    if (pOver && aOver) put(std::snprintf(line, sizeof line, fmt, "Overflow", "Overflow", 13, 10));
    if (!pOver && aOver) put(std::snprintf(line, sizeof line, fmt, v.peak, "Overflow", 13, 10));
    if (pOver && !aOver) put(std::snprintf(line, sizeof line, fmt, "Overflow", v.average, 13, 10));
  }
  return out.bytes;
}

}  // namespace korvan::testing
