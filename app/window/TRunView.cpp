#include "TRunView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

bool TRunView::CarrierTrackingOn() { return cbPLL->isChecked(); }

void TRunView::SetCarrierLamp(TColor colour) {
  if (colour == CarrierLamp_) return;
  CarrierLamp_ = colour;
  SetFontColour(Label8, colour);
}

void TRunView::SetClockLamp(TColor colour) {
  if (colour == ClockLamp_) return;
  ClockLamp_ = colour;
  SetFontColour(Label10, colour);
}

void TRunView::ClearResult() { Memo1->clear(); }

void TRunView::AppendResultLine(const std::string& line) { Memo1->appendPlainText(QString::fromStdString(line)); }

void TRunView::SetProgress(int position) { ProgressBar1->setValue(position); }
