// SPDX-License-Identifier: GPL-3.0-or-later
// What the soak test types and pastes: nasty texts for any field, ordinary ones per kind
// of field, and the texts for the depth field, which keep redraws quick.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace soak {

inline QString Latin1(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Texts for any field: nothing, lone signs and separators, values beyond every range and
// below every resolution, zero sizes, zoom factors and intervals, hexadecimal, bytes of
// 128 and more, control characters, long digit runs and long sexagesimal tails.
inline QStringList NastyTexts() {
  QStringList texts = {
      "", " ", "-", "+", ":", ",", ".", "--", "- -5", "-x5", "e", "1e", "2e+", "1.5e-",
      "0", "-0", "0,0", "-0,0", "0,000", "5,0", "0,001", "-2,5", "1,5,5", "1.2.3",
      "12,5 Pixel", "1:30", "-1:30:30", "1:x", "1:-30", "1e6000:1", "- -1e6000:1e6000",
      "1e6000", "-1e6000", "1e-6000", "1e4933", "1,1e4932", "1e308", "2e308", "-1e308",
      "1,7976931348623157e308", "4,9e-324", "1e-300", "1e-4951", "1e300",
      "$FFFFFFFF", "$80000000", "$7fffffff", "0x1F", "x1F", "$", "0x", "$100000000",
      "2147483647", "2147483648", "-2147483648", "21474836470", "-1", "255", "256", "300",
      "-256", "1", "128", "129", "4", "10", "x2", "*2", "/2", ":2", "x0", "/0", ":0", "*0",
      "x-2", "x", "/", "*", "x1e-300", "/1e-300", "x1e300", ".5", "*1", "x1e6000", "/1e6000",
      "\t5", "5\t", "\n7"};
  texts << Latin1("\x80") << Latin1("\xff\xfe") << Latin1("\xb9") << Latin1("1\xb2")
        << Latin1("\xe4\xf6\xfc") << Latin1("Seitenl\xe4nge 3")
        << Latin1(std::string("4\0" "2", 3));
  texts << QString(40, u'9') << QString(300, u'7') << QString(5000, u'1')
        << QString(4000, u'0') + "25" << "0," + QString(400, u'0') + "1"
        << "1" + QString(5000, u'0') + "e-5000" << QString(40000, u'3');
  QString tails = "1";
  for (int i = 0; i < 2000; ++i) tails += ":1,5";
  texts << tails;
  return texts;
}

// Ordinary texts for each kind of field, so that what the nasty texts break (a zero
// interval, a zero or huge size, a centre far off) is mended now and then and redraws
// get to paint the set.
struct PlainTexts {
  QStringList centre = {"0", "-0,5", "0,25", "-1,25", "0,3", "-0,75", "0.1", "-1"};
  QStringList side = {"5,0", "2,5", "1", "0,5", "0,01", "3", "-2,5"};
  QStringList depth = {"20", "50", "100", "150", "250"};
  QStringList zoom = {"x2", "/2", "*4", "x1,5", "2", ":3", "*1"};
  QStringList colour = {"1", "2", "4", "-4", "7", "10", "64", "128", "255", "-255"};
};

// Texts for the depth field: the same kinds, but each reads as a depth of at most a few
// hundred or faults, so that a redraw of the small drawing area stays quick.
inline QStringList DepthTexts() {
  QStringList texts = {
      "", "-", ":", "0", "1", "2,5", "3.5", "40", "100", "250", "65536", "1e2", "-0",
      "1e6000", "-1e6000", "1e-6000", "1e19", "-1e19", "9223372036854775808", "1:30",
      "$FFFFFFFF", "0x64", "x", "1e4933", ".", "2e+"};
  texts << Latin1("\xb9\xff") << QString(40, u'9') << QString(3000, u'0') + "42"
        << "1," + QString(3000, u'9');
  return texts;
}

}  // namespace soak
