// The coherent receiver in the window: opening what the recording reader
// reads, the estimate filling the fields, a run putting the receiver's
// digits into the memo with the displays shown, and closing during a run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <cmath>
#include <regex>
#include <set>
#include <utility>

#include "TCoherentRun.h"
#include "WindowTestFixture.h"
#include "app/FloatText.h"
#include "app/RecordingLoader.h"
#include "audio/ToCoherent.h"
#include "synth/PskGenerator.h"
#include "synth/WavFile.h"
#include "cli/score/SymbolScore.h"
#include "coherent/CoherentReceiver.h"

namespace fs = std::filesystem;

namespace {

// A clean signal at 20 dB Es/N0, as korvane-gen makes it.
TGenJob Signal(double sampleRate, int phases, double carrierHz, double baud, double seconds) {
  TGenJob job;
  job.Signal.Phases = phases;
  job.Signal.CarrierHz = carrierHz;
  job.Signal.SymbolRate = baud;
  job.Signal.SampleRate = sampleRate;
  job.Signal.SampleCount = std::llround(seconds * sampleRate);
  job.Signal.Seed = 5;
  job.Signal.EsN0dB = 20.0;
  return job;
}

TGenJob Channels(TGenJob job, int channels, int signalChannel) {
  job.Channels = channels;
  job.SignalChannel = signalChannel;
  return job;
}

TGenJob Iq(TGenJob job, TGenFormat format) {
  job.Signal.Iq = true;
  job.Channels = 2;
  job.Format = format;
  return job;
}

double Energy(const coherent::TRecording& r) {
  double sum = 0.0;
  for (float x : r.Real) sum += double{x} * x;
  for (const auto& z : r.Iq) sum += std::norm(std::complex<double>(z));
  return sum;
}

struct OpenCase {
  const char* Name;                  // file name, its extension saying what it is
  TGenJob Job;
  std::optional<int> Item;           // the channel chosen from the list offered; none: no list
  std::size_t ItemsOffered;          // how many choices that list has
  std::optional<std::string> Rate;   // the rate typed for raw I/Q; none: not asked
  bool Loaded;                       // else the window keeps no recording
  bool Complex;
  bool Silent;                       // the channel read holds no signal
};

// Every recording the reader reads opens, with the user's choices asked
// where the file leaves them open.
TEST_F(WindowTest, TheCoherentReceiverOpensWhatTheReaderReads) {
  const TGenJob wav48 = Signal(48000, 4, 1500, 300, 0.5);
  const OpenCase cases[] = {
      {"mono48.wav", wav48, {}, 0, {}, true, false, false},
      {"stereo-mean.wav", Channels(wav48, 2, 2), 0, 4, {}, true, false, false},
      {"stereo-left.wav", Channels(wav48, 2, 2), 1, 4, {}, true, false, true},
      {"stereo-right.wav", Channels(wav48, 2, 2), 2, 4, {}, true, false, false},
      {"stereo-iq.wav", Iq(wav48, TGenFormat::Wav16), 3, 4, {}, true, true, false},
      {"stereo-cancelled.wav", Channels(wav48, 2, 0), std::nullopt, 4, {}, false, false, false},
      {"three.wav", Channels(wav48, 3, 3), 2, 3, {}, true, false, false},
      {"take.flac", [&] { TGenJob j = wav48; j.Format = TGenFormat::Flac; return j; }(), {}, 0, {}, true, false, false},
      {"raw.cf32", Iq(wav48, TGenFormat::Cf32), {}, 0, "48000", true, true, false},
      {"raw-cancelled.cf32", Iq(wav48, TGenFormat::Cf32), {}, 0, std::nullopt, false, false, false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reopen();
    Form->SetReceiver(TReceiverChoice::Coherent);
    const std::string path = WriteGen(c.Name, c.Job);
    Dialogs->ItemAnswers.push_back(c.Item);
    Dialogs->TextAnswers.push_back(c.Rate);
    Load(path);
    EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages.front();
    EXPECT_EQ(Dialogs->ItemLists.empty() ? 0u : Dialogs->ItemLists[0].size(), c.ItemsOffered);
    EXPECT_EQ(Dialogs->TextLabels.size(), std::string(c.Name).ends_with(".cf32") ? 1u : 0u);
    EXPECT_EQ(Form->btStart->isEnabled(), c.Loaded);
    EXPECT_EQ(Form->miEstimate->isEnabled(), c.Loaded);
    EXPECT_EQ(Caption(), std::string(CaptionPrefix) + (c.Loaded ? c.Name : NoFileNotice));
    EXPECT_EQ(Form->State().LastDir, Dir.string()) << "the next dialog starts in the chosen file's folder";
    if (!c.Loaded) continue;
    const coherent::TRecording& r = Form->CoherentRecording();
    EXPECT_EQ(r.SampleRate, 48000.0);
    EXPECT_EQ(r.Complex, c.Complex);
    EXPECT_EQ(r.Size(), 24000u);
    EXPECT_EQ(Energy(r) == 0.0, c.Silent);
  }
}

TEST_F(WindowTest, TheCoherentReceiverRefusesWhatCannotBeRead) {
  const std::string fifo = (Dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = (Dir / "missing.wav").string();
  const std::string text = WriteBytes("notes.wav", {'n', 'o', 't', 'e', 's'});
  const std::string loaded = WriteGen("good.wav", Signal(48000, 2, 1500, 300, 0.5));
  // I/Q at a radio's rate: the reader takes it, the window leaves it to korvane-demod.
  const std::string fast = WriteGen("fast.cf32", Iq(Signal(1000000, 2, -200000, 9600, 0.05), TGenFormat::Cf32));
  struct Case {
    std::string Path;
    std::string Message;  // what the message starts with
    std::optional<std::string> Rate;  // typed for raw I/Q
  } cases[] = {
      {fifo, NotRegularFileText + fifo, {}},  // at once, though no one writes to it
      {missing, missing + ": файл не найден", {}},
      {Dir.string(), Dir.string() + ": это папка, а не запись", {}},
      {text, text + ": запись не прочитана (", {}},
      {fast, fast + ": частота дискретизации 1000000 Гц выше 192000 Гц, которые берёт окно; такую запись I/Q декодирует korvane-demod", "1000000"},
  };
  Form->SetReceiver(TReceiverChoice::Coherent);
  Load(loaded);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    Dialogs->Messages.clear();
    if (c.Rate) Dialogs->TextAnswers.push_back(c.Rate);
    Load(c.Path);
    ASSERT_EQ(Dialogs->Messages.size(), 1u);
    EXPECT_EQ(Dialogs->Messages[0].rfind(c.Message, 0), 0u) << Dialogs->Messages[0];
    // The recording loaded before stays.
    EXPECT_EQ(Caption(), std::string(CaptionPrefix) + "good.wav");
    EXPECT_TRUE(Form->btStart->isEnabled());
    EXPECT_EQ(Form->CoherentRecording().Size(), 24000u);
  }
}

// The classic receiver keeps its loader's rule; the coherent one reads the file.
TEST_F(WindowTest, A48kHzRecordingIsRefusedByTheClassicReceiverAndReadByTheCoherentOne) {
  const std::string path = WriteGen("take48.wav", Signal(48000, 4, 1500, 300, 0.5));
  struct Case {
    TReceiverChoice Receiver;
    std::vector<std::string> Messages;
    bool Loaded;
  } cases[] = {
      {TReceiverChoice::Classic, {RefusalText}, false},
      {TReceiverChoice::Coherent, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Receiver == TReceiverChoice::Classic ? "classic" : "coherent");
    Reopen();
    Form->SetReceiver(c.Receiver);
    Form->OpenFile(path);  // as `korvane FILE` and a drop open it
    EXPECT_EQ(Dialogs->Messages, c.Messages);
    EXPECT_EQ(Form->btStart->isEnabled(), c.Loaded);
    EXPECT_EQ(Caption(), std::string(CaptionPrefix) + (c.Loaded ? "take48.wav" : NoFileNotice));
  }

  // Chosen after a refusal, the coherent receiver reads the file refused.
  Reopen();
  Form->SetReceiver(TReceiverChoice::Classic);
  Form->OpenFile(path);
  Form->SetReceiver(TReceiverChoice::Coherent);
  EXPECT_EQ(Dialogs->Messages, std::vector<std::string>{RefusalText});
  EXPECT_TRUE(Form->btStart->isEnabled());
  EXPECT_EQ(Caption(), std::string(CaptionPrefix) + "take48.wav");

  // Chosen afterwards, the classic receiver says why it cannot take the
  // recording, once; the coherent one has it still.
  Dialogs->Messages.clear();
  Form->SetReceiver(TReceiverChoice::Classic);
  EXPECT_EQ(Dialogs->Messages, std::vector<std::string>{RefusalText});
  EXPECT_FALSE(Form->btStart->isEnabled());
  EXPECT_FALSE(Form->miEstimate->isEnabled());
  EXPECT_EQ(Caption(), std::string(CaptionPrefix) + NoFileNotice);
  Form->SetReceiver(TReceiverChoice::Coherent);
  Form->SetReceiver(TReceiverChoice::Classic);
  EXPECT_EQ(Dialogs->Messages.size(), 1u);
  Form->SetReceiver(TReceiverChoice::Coherent);
  EXPECT_TRUE(Form->btStart->isEnabled());
  EXPECT_EQ(Caption(), std::string(CaptionPrefix) + "take48.wav");
}

struct EstimateCase {
  const char* Name;
  TReceiverChoice Receiver;
  TGenJob Job;
  bool Found;
};

void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.Name; }

class WindowEstimateTest : public WindowTest, public testing::WithParamInterface<EstimateCase> {};

TEST_P(WindowEstimateTest, FillsTheFieldsOrSaysNoSignalWasFound) {
  const EstimateCase& c = GetParam();
  Form->SetReceiver(c.Receiver);
  Dialogs->ItemAnswers.push_back(0);
  Load(WriteGen(std::string(c.Name) + ".wav", c.Job));
  ASSERT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages.front();
  ASSERT_TRUE(Form->miEstimate->isEnabled());
  Form->Memo1->setPlainText(QStringLiteral("earlier"));
  Form->miEstimate->trigger();

  EXPECT_GT(Form->Blocks, 0) << "the window processed its messages meanwhile";
  EXPECT_FALSE(Form->Running());
  if (!c.Found) {
    ASSERT_EQ(Dialogs->Messages.size(), 1u);
    EXPECT_EQ(Dialogs->Messages[0].rfind("PSK-сигнал не найден (", 0), 0u) << Dialogs->Messages[0];
    EXPECT_EQ(TextOf(Form->edFreq), "1800");
    EXPECT_EQ(TextOf(Form->edRate), "200");
    EXPECT_EQ(Form->cbModul->currentIndex(), 0);
    EXPECT_EQ(TextOf(Form->Memo1), "earlier");
    return;
  }
  const TPskSettings& sent = c.Job.Signal;
  EXPECT_TRUE(Dialogs->Messages.empty());
  EXPECT_NEAR(StrToFloat(TextOf(Form->edFreq)), sent.CarrierHz, 1.0);
  EXPECT_NEAR(StrToFloat(TextOf(Form->edRate)), sent.SymbolRate, sent.SymbolRate * 1e-3);
  EXPECT_EQ(Form->cbModul->currentIndex(), sent.Phases / 4);
  // The classic receiver also gets its band and carrier loop, in a line of their own.
  const bool classic = c.Receiver == TReceiverChoice::Classic;
  EXPECT_EQ(Form->Memo1->blockCount(), classic ? 3 : 2);
  const std::string line = Form->Memo1->document()->findBlockByNumber(1).text().toStdString();
  EXPECT_EQ(line.rfind("Оценка: несущая " + TextOf(Form->edFreq) + " Гц, скорость " + TextOf(Form->edRate) +
                           " Бод, ФМ" + std::to_string(sent.Phases) + ", ",
                       0),
            0u)
      << line;
  EXPECT_NE(line.find("; достоверность "), std::string::npos) << line;
  EXPECT_EQ(Form->ProgressBar1->value(), 100);
  if (classic)
    EXPECT_EQ(Form->Memo1->document()->lastBlock().text().toStdString().rfind("Классический приёмник: полоса фильтра ", 0), 0u);
}

TGenJob Silence(double sampleRate) {
  TGenJob job = Signal(sampleRate, 2, 1800, 200, 2.0);
  job.Signal.Amplitude = 0.0;
  return job;
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, WindowEstimateTest,
    testing::Values(EstimateCase{"stereo48k", TReceiverChoice::Coherent,
                                 Channels(Signal(48000, 4, 1500, 300, 3.0), 2, 0), true},
                    EstimateCase{"classic8k", TReceiverChoice::Classic, Signal(8000, 8, 1700, 250, 3.0), true},
                    EstimateCase{"silence", TReceiverChoice::Coherent, Silence(48000), false}),
    [](const testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.Name); });

// With the classic receiver chosen, the estimate also sets the band and the
// carrier loop for the rate found: a 1000-Bd recording, which the default
// 400 Hz band without tracking turns to noise, then decodes cleanly.
TEST_F(WindowTest, TheEstimateFitsTheClassicReceiversBandToTheRate) {
  TPskSettings settings;
  settings.Phases = 4;
  settings.CarrierHz = 1800.0;
  settings.SymbolRate = 1000.0;
  settings.SampleCount = 10 * 8000;
  settings.Seed = 5;
  settings.EsN0dB = 20.0;
  const TPskSignal signal = GeneratePsk(settings);
  const std::string path = (Dir / "fast.wav").string();
  WriteWav(path, signal.Samples);
  Load(path);
  TScoreSettings scoring;
  scoring.Phases = 4;
  const auto ser = [&] {
    Form->btStartClick();
    const TScore score = ScoreDigits(TextOf(Form->Memo1), signal.Digits, scoring);
    EXPECT_GT(score.Compared, 9000);
    return score.SymbolErrorRate();
  };
  Form->edRate->setText(QStringLiteral("1000"));
  Form->cbModul->setCurrentIndex(1);
  EXPECT_GT(ser(), 0.3) << "the default band and no tracking";

  Form->Memo1->clear();
  Form->miEstimate->trigger();
  ASSERT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages.front();
  EXPECT_EQ(TextOf(Form->edRate), "1000");
  EXPECT_EQ(TextOf(Form->edBand), "2000");
  EXPECT_TRUE(Form->cbPLL->isChecked());
  EXPECT_EQ(Form->Memo1->document()->lastBlock().text().toStdString(),
            "Классический приёмник: полоса фильтра 2000 Гц, АПЧ включена");
  EXPECT_LT(ser(), 0.001);

  // The coherent receiver's estimate leaves the classic receiver's settings alone.
  Form->edBand->setText(QStringLiteral("400"));
  Form->cbPLL->setChecked(false);
  Form->SetReceiver(TReceiverChoice::Coherent);
  Form->miEstimate->trigger();
  EXPECT_EQ(TextOf(Form->edBand), "400");
  EXPECT_FALSE(Form->cbPLL->isChecked());
  EXPECT_EQ(Form->Memo1->document()->lastBlock().text().toStdString().rfind("Оценка: ", 0), 0u);
}

// The run's line is the receiver's digits for the fields' values, as the
// command line prints them; the displays show the last block at the end.
TEST_F(WindowTest, ACoherentRunPutsTheReceiversDigitsIntoTheMemo) {
  struct Case {
    const char* Name;
    TGenJob Job;
    TReceiverChoice LoadedBy;  // the classic loader's recording serves too
    const char* Freq;
    const char* Rate;
    int ModulIndex;
  } cases[] = {
      {"stereo48k.wav", Channels(Signal(48000, 4, 1500, 300, 3.0), 2, 0), TReceiverChoice::Coherent, "1500", "300", 1},
      {"classic8k.wav", Signal(8000, 2, 1800, 200, 3.0), TReceiverChoice::Classic, "1790", "200.5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reopen();
    const std::string path = WriteGen(c.Name, c.Job);
    Form->SetReceiver(c.LoadedBy);
    Dialogs->ItemAnswers.push_back(0);  // a stereo file's mean, as the command line reads it
    Load(path);
    Form->SetReceiver(TReceiverChoice::Coherent);
    Form->edFreq->setText(QString::fromUtf8(c.Freq));
    Form->edRate->setText(QString::fromUtf8(c.Rate));
    Form->cbModul->setCurrentIndex(c.ModulIndex);
    bool lampsLit = false;
    Form->OnMessages = [&](int) {
      lampsLit |= FontColour(Form->Label8) == ToRgb32(clRed) && FontColour(Form->Label10) == ToRgb32(clRed);
    };
    Form->btStartClick();

    coherent::THints hints;
    hints.CarrierHz = StrToFloat(c.Freq);
    hints.SymbolRate = StrToFloat(c.Rate);
    hints.Phases = 2 << c.ModulIndex;
    coherent::TDemodOptions options;
    options.KeepSymbols = true;
    const coherent::TCoherentResult expected =
        coherent::Receive(ReadCoherentRecording(path, TReadOptions{}), hints, options);
    ASSERT_GT(expected.Digits.size(), 500u);
    EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages.front();
    EXPECT_EQ(TextOf(Form->Memo1), expected.Digits);
    EXPECT_EQ(Form->Memo1->blockCount(), 1);
    EXPECT_TRUE(lampsLit) << "the lamps were lit while the receiver was locked";
    for (const QLabel* lamp : {Form->Label8, Form->Label10}) EXPECT_EQ(FontColour(lamp), ToRgb32(clGray));
    EXPECT_EQ(Form->ProgressBar1->value(), 100);

    // Every decided point of the run stays in the vector diagram, as a density.
    std::set<std::pair<long, long>> points;
    for (const coherent::TSymbol& s : expected.Symbols)
      points.insert({static_cast<long>(std::floor(100.0 + s.I * PointRadius)), static_cast<long>(std::floor(100.0 - s.Q * PointRadius))});
    const QImage& vec = Form->imVec->Image();
    EXPECT_EQ(CountPixels(vec, ToRgb32(clBlack)), 200 * 200 - static_cast<int>(points.size()));
    for (const auto& [x, y] : points) EXPECT_NE(vec.pixel(static_cast<int>(x), static_cast<int>(y)), ToRgb32(clBlack));

#ifdef KORVANE_DEMOD
    int status = 0;
    const std::string printed =
        CommandOutput(std::string("\"") + KORVANE_DEMOD + "\" --receiver coherent --freq " + c.Freq + " --rate " +
                          c.Rate + " --mod " + std::to_string(2 << c.ModulIndex) + " \"" + path + "\"",
                      status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, expected.Digits + "\n");
#endif
  }
}

// A run the receiver doubts says so in the memo, above its digits (the
// memo's last line, the one a saved result takes); a confident run has the
// digits alone.
TEST_F(WindowTest, ADoubtedRunSaysSoAboveItsDigits) {
  struct Case {
    const char* Name;
    double Baud;        // of the signal; the fields say 200
    bool Doubted;
  } cases[] = {
      {"fast.wav", 2400, true},
      {"fit.wav", 200, false},
  };
  Form->SetReceiver(TReceiverChoice::Coherent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(WriteGen(c.Name, Signal(8000, 2, 1800, c.Baud, 2.0)));
    Form->edFreq->setText(QStringLiteral("1800"));
    Form->edRate->setText(QStringLiteral("200"));
    Form->cbModul->setCurrentIndex(0);
    Form->btStartClick();
    ASSERT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages.front();
    const QString memo = Form->Memo1->toPlainText();
    const QString digits = Form->Memo1->document()->lastBlock().text();
    EXPECT_GT(digits.size(), 300);
    EXPECT_EQ(digits.toStdString().find_first_not_of("01"), std::string::npos);
    EXPECT_EQ(Form->Memo1->blockCount(), c.Doubted ? 2 : 1);
    if (c.Doubted)
      EXPECT_TRUE(std::regex_match(Form->Memo1->document()->firstBlock().text().toStdString(),
                                   std::regex("Низкая достоверность 0(\\.[0-9]+)? \\(EVM [0-9]+ %\\): цифры, вероятно, неверны")))
          << memo.toStdString();
  }
}

// I/Q tells a carrier below the centre from one above it: the spectrum
// runs from -fs/2 to +fs/2, the marker at the signed carrier and the
// signal's peak beside it.
TEST_F(WindowTest, TheSpectrumOfIqShowsNegativeFrequencies) {
  for (const double carrier : {-6000.0, 6000.0}) {
    SCOPED_TRACE(carrier);
    Reopen();
    Form->SetReceiver(TReceiverChoice::Coherent);
    Dialogs->TextAnswers.push_back("48000");
    Load(WriteGen("iq.cf32", Iq(Signal(48000, 2, carrier, 2400, 1.0), TGenFormat::Cf32)));
    ASSERT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages.front();
    Form->edFreq->setText(QString::number(carrier));
    Form->edRate->setText(QStringLiteral("2400"));
    Form->btStartClick();
    ASSERT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages.front();
    const QImage& spectrum = Form->imSpec->Image();
    const int marker = IqMarkerX(carrier, 48000.0, spectrum.width());
    EXPECT_EQ(marker, carrier < 0 ? 150 : 250);
    for (int y = 0; y < spectrum.height(); ++y) ASSERT_EQ(spectrum.pixel(marker, y), ToRgb32(clRed)) << y;
    // The curve's highest point (its smallest row) lies within the signal's
    // band around the marker, on the same side of the middle.
    int top = spectrum.height();
    int topX = -1;
    for (int x = 0; x < spectrum.width(); ++x)
      for (int y = 0; y < top; ++y)
        if (spectrum.pixel(x, y) == ToRgb32(clYellow)) {
          top = y;
          topX = x;
          break;
        }
    EXPECT_LT(std::abs(topX - marker), 25) << "2400 Bd spans about 20 columns each side";
  }
}

TEST_F(WindowTest, ACoherentRunShowsFieldErrorsAndNoSignal) {
  struct Case {
    const char* Freq;
    const char* Rate;
    const char* Message;  // what the message starts with
    bool Silent;          // a recording without a signal
    bool MemoKept;        // the error came before the run cleared the memo
  } cases[] = {
      {"abc", "300", "«abc» — не число", false, true},
      {"1500", "", "«» — не число", false, true},
      {"1500", "0", "Скорость должна быть больше 0", false, false},  // the receiver's refusal, in the window's words
      {"30000", "300", "Частота несущей должна быть больше 0 Гц и меньше половины частоты дискретизации", false, false},
      {"1500", "300", "PSK-сигнал не найден (", true, false},
  };
  const std::string signal = WriteGen("signal.wav", Signal(48000, 4, 1500, 300, 1.0));
  const std::string silence = WriteGen("silence.wav", Silence(48000));
  Form->SetReceiver(TReceiverChoice::Coherent);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Freq) + " " + c.Rate);
    Load(c.Silent ? silence : signal);
    Dialogs->Messages.clear();
    Form->edFreq->setText(QString::fromUtf8(c.Freq));
    Form->edRate->setText(QString::fromUtf8(c.Rate));
    Form->Memo1->setPlainText(QStringLiteral("earlier"));
    Form->btStartClick();
    ASSERT_EQ(Dialogs->Messages.size(), 1u);
    EXPECT_EQ(Dialogs->Messages[0].rfind(c.Message, 0), 0u) << Dialogs->Messages[0];
    EXPECT_EQ(TextOf(Form->Memo1), c.MemoKept ? "earlier" : "");
    EXPECT_FALSE(Form->Running());
    EXPECT_TRUE(Form->btStart->isEnabled());
    EXPECT_TRUE(Form->btFileOpen->isEnabled());
  }
}

TEST_F(WindowTest, ClosingDuringACoherentRunOrAnEstimateStopsIt) {
  const std::string path = WriteGen("run.wav", Signal(48000, 2, 1500, 300, 3.0));
  struct Case {
    const char* Stage;
    bool Estimate;  // the estimate instead of a run
    bool Showing;   // close once the receiver has ended and its points are shown (in yellow)
  } cases[] = {{"working", false, false}, {"showing", false, true}, {"estimating", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stage);
    Reopen();
    Form->SetReceiver(TReceiverChoice::Coherent);
    Load(path);
    RunAndCloseWhen([&](int) { return !c.Showing || CountPixels(Form->imVec->Image(), ToRgb32(clYellow)) > 0; },
                    c.Estimate ? std::function<void()>([&] { Form->miEstimate->trigger(); }) : nullptr);
    EXPECT_EQ(TextOf(Form->edFreq), "1800") << "the fields stay as they were";
  }
}

}  // namespace
