/*
 * Moves values between the window's controls and the receivers: field texts become run inputs, an
 * estimate is written back into the fields, and progress, lamps and result lines go to their
 * widgets. Strobes pile up here during a run until ClearResult empties them together with the
 * memo.
 */
#include "TRunView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "EstimateText.h"
#include "app/ClassicFit.h"
#include "app/FloatText.h"

TRunFields TRunView::ClassicFields() const {
  TRunFields fields;
  // The texts are copied unconverted, so a field that is no number raises no error here, unlike in
  // CoherentHints.
  fields.Freq = edFreq->text().toStdString();
  fields.Rate = edRate->text().toStdString();
  fields.Band = edBand->text().toStdString();
  fields.ModulIndex = cbModul->currentIndex();
  return fields;
}

coherent::THints TRunView::CoherentHints() const {
  coherent::THints hints;
  hints.CarrierHz = StrToFloat(edFreq->text().toStdString());
  hints.SymbolRate = StrToFloat(edRate->text().toStdString());
  // The list index counts doublings: 0 gives 2 phases, 1 gives 4, 2 gives 8. An entry must be
  // selected, as an index of -1 is no valid shift.
  hints.Phases = 2 << cbModul->currentIndex();
  return hints;
}

void TRunView::ShowEstimate(const coherent::TEstimate& estimate, bool classic, double sampleRate) {
  const coherent::TSignalParams& p = estimate.Params;
  edFreq->setText(QString::fromStdString(CarrierField(p.CarrierHz)));
  edRate->setText(QString::fromStdString(RateField(p.SymbolRate)));
  cbModul->setCurrentIndex(ModulIndexOfPhases(p.Phases));
  AppendResultLine(EstimateLine(estimate));
  if (!classic) return;  // the band and the carrier loop are the classic receiver's alone
  const TClassicFit fit = FitClassic(p.CarrierHz, p.SymbolRate, sampleRate);
  edBand->setText(QString::fromStdString(FieldNumber(fit.BandHz, 0)));
  cbPLL->setChecked(fit.Tracking);
  AppendResultLine(ClassicFitLine(fit, sampleRate));
}

bool TRunView::CarrierTrackingOn() { return cbPLL->isChecked(); }

void TRunView::SetCarrierLamp(TColor colour) {
  // The remembered colour starts as clGray, so a first call with clGray leaves the label
  // untouched.
  if (colour == CarrierLamp_) return;
  CarrierLamp_ = colour;
  SetFontColour(Label8, colour);
}

void TRunView::SetClockLamp(TColor colour) {
  if (colour == ClockLamp_) return;
  ClockLamp_ = colour;
  SetFontColour(Label10, colour);
}

void TRunView::ClearResult() {
  Memo1->clear();
  Strobes_ = {};
}

void TRunView::OnStrobe(const TStrobeEvent& event) {
  // Each strobe adds one entry to both lists, so the same index in Positions and Points means the
  // same strobe.
  Strobes_.Positions.push_back(event.SamplePos);
  Strobes_.Points.emplace_back(static_cast<float>(event.I), static_cast<float>(event.Q));
}

void TRunView::AppendResultLine(const std::string& line) { Memo1->appendPlainText(QString::fromStdString(line)); }

void TRunView::SetProgress(int position) { ProgressBar1->setValue(position); }
