// The views of the last run (menu Вид): the spectrogram opens, zooms with
// the wheel about the cursor, says where the cursor is, and a stretch
// chosen on it is what Start Dem demodulates next; the eye opens; the
// spectrum zooms in frequency and comes back to its drawing at rest.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWheelEvent>

#include "StretchRuns.h"
#include "TMainLayout.h"
#include "WindowTestFixture.h"
#include "app/TDemodRun.h"
#include "coherent/CoherentReceiver.h"

namespace {

class TQuietHost : public TRunHost {
 public:
  bool CarrierTrackingOn() override { return false; }
  void SetCarrierLamp(TColor) override {}
  void SetClockLamp(TColor) override {}
  void ClearResult() override {}
  void AppendResultLine(const std::string&) override {}
};

int NonBlack(const QImage& image) { return image.width() * image.height() - CountPixels(image, ToRgb32(clBlack)); }

void Wheel(QWidget* widget, QPoint at, int notches) {
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST_F(WindowTest, TheLastRunsSpectrogramAndEyeOpenAndTheSpectrogramZooms) {
  Load(WritePsk("a.wav", 4, 6.0));
  EXPECT_FALSE(Form->miSpectrogram->isEnabled()) << "no run yet";
  EXPECT_FALSE(Form->miEye->isEnabled());
  Form->cbModul->setCurrentIndex(1);
  Form->btStartClick();
  ASSERT_TRUE(Form->miSpectrogram->isEnabled());
  Form->miSpectrogram->trigger();
  TSpectrogramWindow& spectrogram = Form->Views().Spectrogram();
  ASSERT_TRUE(spectrogram.isVisible());
  EXPECT_NEAR(spectrogram.View().ToS, 6.0, 0.01);
  EXPECT_GT(NonBlack(spectrogram.Picture().Image()), 100000);

  // Two notches in about a point: both spans shrink to 0.64 of theirs, the
  // point staying where it was.
  const QPoint at(kSpectrogramBox.Left + 300, kSpectrogramBox.Top + 100);
  const auto before = spectrogram.At(at.x(), at.y());
  ASSERT_TRUE(before);
  Wheel(&spectrogram, spectrogram.Picture().mapTo(&spectrogram, at), 2);
  EXPECT_NEAR(spectrogram.View().ToS - spectrogram.View().FromS, 6.0 * 0.64, 0.01);
  EXPECT_NEAR(spectrogram.View().HighHz - spectrogram.View().LowHz, 4000.0 * 0.64, 1.0);
  const auto after = spectrogram.At(at.x(), at.y());
  EXPECT_NEAR(after->first, before->first, 0.01);
  EXPECT_NEAR(after->second, before->second, 5.0);
  EXPECT_NE(spectrogram.CursorText().toStdString().find("t = "), std::string::npos);
  Mouse(&spectrogram, QEvent::MouseButtonDblClick, spectrogram.Picture().mapTo(&spectrogram, at), Qt::LeftButton);
  EXPECT_NEAR(spectrogram.View().ToS - spectrogram.View().FromS, 6.0, 0.01);

  Form->miEye->trigger();
  ASSERT_TRUE(Form->Views().Eye().isVisible());
  EXPECT_GT(NonBlack(Form->Views().Eye().Picture().Image()), 100000);

  // A new recording: the views hold nothing of the old one.
  Load(WritePsk("b.wav", 2, 3.0));
  EXPECT_FALSE(spectrogram.isVisible());
  EXPECT_FALSE(Form->miSpectrogram->isEnabled());
}

TEST_F(WindowTest, AStretchChosenOnTheSpectrogramIsWhatStartDemodulates) {
  const std::string path = WritePsk("a.wav", 2, 8.0);
  for (const TReceiverChoice receiver : {TReceiverChoice::Classic, TReceiverChoice::Coherent}) {
    SCOPED_TRACE(receiver == TReceiverChoice::Classic ? "classic" : "coherent");
    Reopen();
    Form->SetReceiver(receiver);
    Load(path);
    Form->btStartClick();
    const std::string whole = TextOf(Form->Memo1);
    TSpectrogramWindow& spectrogram = Form->Views().Spectrogram();
    // Dragged from 2 s to 5 s.
    const int y = kSpectrogramBox.Top + 50;
    const auto column = [](double t) { return kSpectrogramBox.Left + static_cast<int>(t / 8.0 * kSpectrogramBox.Width()); };
    Mouse(&spectrogram, QEvent::MouseButtonPress, QPoint(column(2.0), y), Qt::LeftButton);
    Mouse(&spectrogram, QEvent::MouseButtonRelease, QPoint(column(5.0), y), Qt::LeftButton);
    const auto chosen = spectrogram.Chosen();
    ASSERT_TRUE(chosen);
    EXPECT_NEAR(chosen->first, 2.0, 0.02);
    EXPECT_NEAR(chosen->second, 5.0, 0.02);
    Form->btStartClick();
    const std::string part = TextOf(Form->Memo1);
    const TStretch stretch = *StretchOf(chosen->first, chosen->second, 8000.0, 64000);
    std::string expected;
    if (receiver == TReceiverChoice::Classic) {
      TMainState cut = ClassicStretch(Form->State(), stretch);
      TQuietHost host;
      TRunFields fields;
      expected = RunDemodulation(cut, fields, host, nullptr).Text;
    } else {
      coherent::THints hints;
      hints.CarrierHz = 1800.0, hints.SymbolRate = 200.0, hints.Phases = 2;
      expected = coherent::Receive(CoherentStretch(Form->CoherentRecording(), stretch), hints, {}).Digits;
    }
    EXPECT_EQ(part, expected);
    EXPECT_GT(part.size(), 500u);  // 3 s at 200 Bd
    EXPECT_LT(part.size(), whole.size() * 3 / 4);
    // The run's span is marked where it lies in the whole recording.
    ASSERT_TRUE(Form->Views().HasRun());
  }
}

TEST_F(WindowTest, TheSpectrumZoomsInFrequencyAndComesBackToItsDrawingAtRest) {
  Load(WritePsk("a.wav", 2, 3.0));
  Form->btStartClick();
  const QImage atRest = Form->imSpec->Image().copy();
  Wheel(Form->imSpec, QPoint(180, 100), 3);
  EXPECT_LT(Form->Displays().ZoomCount(), 512);
  EXPECT_NE(Form->imSpec->Image(), atRest);
  // The carrier marker (red) stays on the carrier: 1800 Hz among the bins shown.
  const double bin = 1800.0 / 8000.0 * 1024.0;
  const int x = static_cast<int>(std::lround((bin - Form->Displays().ZoomFirst()) / Form->Displays().ZoomCount() * 400.0));
  EXPECT_EQ(Form->imSpec->Image().pixel(x, 100), ToRgb32(clRed));
  Mouse(Form->imSpec, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton);
  EXPECT_EQ(Form->imSpec->Image(), atRest);
}
