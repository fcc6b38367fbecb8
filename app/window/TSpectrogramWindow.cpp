/*
 * Draws the part of a recording's spectrogram that View_ spans and turns mouse events into changes
 * of that view or of the chosen stretch. The wheel and the double click change View_, a left drag
 * sets Chosen_, and both lead to Redraw, which computes the picture anew from the samples. Event
 * positions are mapped from the window to the picture first; At then turns them into seconds and
 * hertz.
 */
#include "TSpectrogramWindow.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "pictures/PictureTitle.h"
#include "pictures/TPlotFrame.h"

namespace {

constexpr double kZoomStep = 0.8;       // one wheel notch in: spans times this
constexpr double kShortestSpan = 0.02;  // of the view, seconds; and hertz
constexpr int kClickSlack = 3;          // pixels a click may move and stay a click
constexpr TColor kChosen = 0xFFFF00;    // the chosen stretch's edges (cyan)

const TPictureTexts& Texts() { return TPictureTexts::Russian(); }

}  // namespace

TSpectrogramWindow::TSpectrogramWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      Picture_(new TImageView(kSpectrogramWidth, kSpectrogramHeight, this)),
      Cursor_(new QLabel(this)) {
  setWindowTitle(QString::fromStdString(Texts().Spectrogram));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(Picture_);
  layout->addWidget(Cursor_);
  // Without tracking, Qt reports mouse moves only while a button is held; the picture is a widget
  // of its own and needs it too.
  setMouseTracking(true);
  Picture_->setMouseTracking(true);
}

void TSpectrogramWindow::SetRun(const TRunSeen& seen, const TSamplesView& samples) {
  Seen_ = seen;
  Samples_ = samples;
  // The old stretch belongs to the previous recording and must go before ResetZoom draws.
  Chosen_.reset();
  ResetZoom();
}

void TSpectrogramWindow::Forget() {
  Samples_ = {};
  Seen_ = {};
  Chosen_.reset();
  hide();
}

void TSpectrogramWindow::ResetZoom() {
  if (!HasRun()) return;
  View_ = WholeView(Samples_);
  Redraw();
}

void TSpectrogramWindow::ZoomAt(int x, int y, double factor) {
  const auto point = At(x, y);
  if (!point || !HasRun()) return;
  const TSpectrogramView whole = WholeView(Samples_);
  // Scales one axis so that the value under the cursor keeps its place. With 0..10 shown, the
  // cursor at 4 and a factor of 0.8, the span becomes 8 and the start 4 - 0.4 * 8 = 0.8; in
  // 0.8..8.8 the value 4 again lies at 0.4 of the width.
  const auto zoom = [factor](double at, double low, double high, double wholeLow, double wholeHigh) {
    // The inner minimum keeps the lower limit from passing the upper one, which std::clamp
    // requires: a recording of 0.01 s gets 0.01 for both.
    const double span = std::clamp((high - low) * factor, std::min(kShortestSpan, wholeHigh - wholeLow), wholeHigh - wholeLow);
    // Near an end the view is shifted, not cut, so it keeps its span and stays inside the whole.
    const double from = std::clamp(at - (at - low) / (high - low) * span, wholeLow, wholeHigh - span);
    return std::pair{from, from + span};
  };
  std::tie(View_.FromS, View_.ToS) = zoom(point->first, View_.FromS, View_.ToS, whole.FromS, whole.ToS);
  std::tie(View_.LowHz, View_.HighHz) = zoom(point->second, View_.LowHz, View_.HighHz, whole.LowHz, whole.HighHz);
  Redraw();
}

std::optional<std::pair<double, double>> TSpectrogramWindow::At(int x, int y) const {
  const TPlotBox& box = kSpectrogramBox;
  // Right and Bottom are exclusive, so the last column inside is Right - 1.
  if (x < box.Left || y < box.Top || x >= box.Right || y >= box.Bottom) return std::nullopt;
  // The half takes the middle of the pixel: in a box 100 pixels wide showing 0..10 s, the leftmost
  // column stands for 0.05 s.
  const double t = View_.FromS + (x - box.Left + 0.5) / box.Width() * (View_.ToS - View_.FromS);
  // Rows count downwards while frequency grows upwards, hence the subtraction from HighHz.
  const double f = View_.HighHz - (y - box.Top + 0.5) / box.Height() * (View_.HighHz - View_.LowHz);
  return std::pair{t, f};
}

void TSpectrogramWindow::Choose(double fromS, double toS) {
  // A drag may run either way: 5 to 2 is stored as 2..5.
  Chosen_ = std::pair{std::min(fromS, toS), std::max(fromS, toS)};
  Redraw();
}

void TSpectrogramWindow::LetGo() {
  Chosen_.reset();
  Redraw();
}

void TSpectrogramWindow::Redraw() {
  if (!HasRun()) return;
  TBitmap image(kSpectrogramWidth, kSpectrogramHeight);
  const TSpectrogram cells = SpectrogramCells(Samples_, View_);
  const std::string subtitle = Chosen_ ? Printf("участок %.3f..%.3f с: Start Dem демодулирует только его", Chosen_->first, Chosen_->second)
                                       : std::string("колесо: масштаб, двойной щелчок: всё, протяжка: участок");
  TPlotFrame(image, kSpectrogramBox, {}, {}).Begin(PictureTitle(Seen_, Texts(), Texts().Spectrogram), subtitle, kPaper);
  DrawSpectrogram(image, kSpectrogramBox, Seen_, cells, Texts());
  if (Chosen_) {
    // This frame carries the view's ranges, so the marks can be given in seconds and hertz.
    TPlotFrame frame(image, kSpectrogramBox, {View_.FromS, View_.ToS, ""}, {View_.LowHz, View_.HighHz, ""});
    frame.VerticalLine(Chosen_->first, kChosen);
    frame.VerticalLine(Chosen_->second, kChosen);
    // The bar joining the two edges lies 3 % below the top: at 970 Hz when 0..1000 Hz is shown.
    const double top = View_.HighHz - (View_.HighHz - View_.LowHz) * 0.03;
    frame.Line(Chosen_->first, top, Chosen_->second, top, kChosen);
  }
  Picture_->ShowBitmap(image);
}

void TSpectrogramWindow::ShowCursor(int x, int y) {
  const auto point = At(x, y);
  QString text = point ? QString("t = %1 с, f = %2 Гц").arg(point->first, 0, 'f', 3).arg(point->second, 0, 'f', 1) : QString();
  if (Chosen_) text += QString("   участок %1..%2 с").arg(Chosen_->first, 0, 'f', 3).arg(Chosen_->second, 0, 'f', 3);
  Cursor_->setText(text);
}

void TSpectrogramWindow::wheelEvent(QWheelEvent* event) {
  const QPoint at = Picture_->mapFrom(this, event->position().toPoint());
  // An ordinary wheel notch is 120: a delta of 240 gives 2 notches and a factor of 0.64, and -120
  // gives 1.25, which zooms out.
  const int notches = event->angleDelta().y() / 120;
  if (notches != 0) ZoomAt(at.x(), at.y(), std::pow(kZoomStep, notches));
  ShowCursor(at.x(), at.y());
  event->accept();
}

void TSpectrogramWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = Picture_->mapFrom(this, event->position().toPoint());
  ShowCursor(at.x(), at.y());
}

void TSpectrogramWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = Picture_->mapFrom(this, event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    LetGo();
  } else if (event->button() == Qt::LeftButton && At(at.x(), at.y())) {
    // The pixel is kept, not the time, so it is converted with the view in force at release. It is
    // set only inside the plot, which lets the release use the result of At unchecked.
    PressedX_ = at.x();
  }
  ShowCursor(at.x(), at.y());
}

void TSpectrogramWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!PressedX_ || event->button() != Qt::LeftButton) return;
  const QPoint at = Picture_->mapFrom(this, event->position().toPoint());
  // A drag that ends outside the plot chooses up to its edge; the clamp also ensures that At
  // returns a value. Only time matters, so any row inside would do.
  const int x = std::clamp(at.x(), kSpectrogramBox.Left, kSpectrogramBox.Right - 1);
  const int y = kSpectrogramBox.Top;
  // A move of 3 pixels still counts as a click and drops the stretch; 4 pixels choose one.
  if (std::abs(x - *PressedX_) <= kClickSlack)
    LetGo();
  else
    Choose(At(*PressedX_, y)->first, At(x, y)->first);
  PressedX_.reset();
  ShowCursor(at.x(), at.y());
}

// Qt sends a plain press and release before this event, so a double click inside the plot also
// drops the chosen stretch. The release that follows finds no PressedX_ and does nothing.
void TSpectrogramWindow::mouseDoubleClickEvent(QMouseEvent*) { ResetZoom(); }
