/*
 * Switches a progress bar to Qt's busy display, which the range 0..0 selects, and restores it on
 * destruction.
 */
#include "TWorkingBar.h"

#include <QProgressBar>

TWorkingBar::TWorkingBar(QProgressBar* bar) : Bar_(bar) { Bar_->setRange(0, 0); }

TWorkingBar::~TWorkingBar() {
  Bar_->setRange(0, 100);
  Bar_->setValue(0);
}
