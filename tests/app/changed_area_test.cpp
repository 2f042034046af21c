// SPDX-License-Identifier: GPL-3.0-or-later
// What the window repaints after pixels changed: every changed pixel, and for a pass's
// rows outward from the axis not the band shown before.
#include <QRandomGenerator>
#include <QTest>
#include <vector>

#include "changed_area.h"

namespace {

struct Run {
  int Left, Right, Y;
};

// Every pixel of `runs` lies in `region`.
bool Covers(const QRegion& region, const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (!region.contains(QRect(QPoint(run.Left, run.Y), QPoint(run.Right, run.Y)))) return false;
  }
  return true;
}

}  // namespace

class ChangedAreaTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsOutwardFromTheAxisLeaveOutTheShownBand() {
    ChangedArea changed;
    const int axis = 300, left = 10, right = 620;
    // The axis row and ten rows on each side, then shown.
    for (int k = 0; k <= 10; ++k) {
      changed.Add(left, right, axis - k);
      changed.Add(left, right, axis + k);
    }
    QCOMPARE(changed.Take(), QRegion(QRect(QPoint(left, axis - 10), QPoint(right, axis + 10))));
    // The next rows form a band above and one below, with the shown band between.
    for (int k = 11; k <= 40; ++k) {
      changed.Add(left, right, axis - k);
      changed.Add(left, right, axis + k);
    }
    QRegion expected(QRect(QPoint(left, axis - 40), QPoint(right, axis - 11)));
    expected += QRect(QPoint(left, axis + 11), QPoint(right, axis + 40));
    QCOMPARE(changed.Take(), expected);
    QVERIFY(changed.Take().isEmpty());
  }

  void bandsThatGrowTogetherBecomeOne() {
    ChangedArea changed;
    changed.Add(0, 9, 0);
    changed.Add(0, 9, 5);
    for (int y = 1; y <= 4; ++y) changed.Add(0, 9, y);
    QCOMPARE(changed.Take(), QRegion(QRect(0, 0, 10, 6)));
  }

  // Pixels and runs anywhere, taken at random moments (outlines, passes, both): what is
  // taken covers all that changed since the last take and nothing beyond the bounds of
  // those changes.
  void everyChangeIsTaken() {
    QRandomGenerator random(20261216);
    ChangedArea changed;
    std::vector<Run> pending;
    QRect bounds;
    for (int step = 0; step < 20000; ++step) {
      if (random.bounded(6) == 0) {
        const QRegion taken = changed.Take();
        QVERIFY(Covers(taken, pending));
        QVERIFY(bounds.contains(taken.boundingRect()) || pending.empty());
        QCOMPARE(taken.isEmpty(), pending.empty());
        pending.clear();
        bounds = QRect();
        continue;
      }
      const int left = random.bounded(1000), y = random.bounded(700);
      const int right = left + (random.bounded(2) ? 0 : random.bounded(300));
      changed.Add(left, right, y);
      pending.push_back({left, right, y});
      bounds |= QRect(QPoint(left, y), QPoint(right, y));
    }
  }
};

QTEST_APPLESS_MAIN(ChangedAreaTest)
#include "changed_area_test.moc"
