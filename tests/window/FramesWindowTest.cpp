// Сигнал → Кадры: after a run the memo tells the frames found (or the text
// read), Файл → Сохранить кадры… writes them as KISS, and the choice is
// remembered between starts.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TMainLayout.h"
#include "WindowTestFixture.h"
#include "frames/Kiss.h"
#include "synth/FrameSignal.h"

namespace {

std::string LastLine(const TfmMain& form) { return form.Memo1->document()->lastBlock().text().toStdString(); }

TEST_F(WindowTest, FramesMenuReadsTheRunAndSavesKiss) {
  // 20 s of AX.25 frames, NRZI, at the window's default settings.
  TFrameSignalSettings framing;
  framing.Line = frames::ParseLineCodes("nrzi");
  framing.PreambleFlags = 16;
  const TFrameSignal sent = RandomAx25Signal(4000, 3, framing);
  ASSERT_GE(sent.Frames.size(), 2u);
  TGenJob job;
  job.Signal.Digits = sent.Digits;
  job.Signal.SampleCount = static_cast<std::int64_t>(sent.Digits.size()) * GenSampleRate / 200;
  job.Signal.TrailingSilence = 0.5;
  job.Signal.EsN0dB = 20.0;
  const std::string path = WriteGen("frames.wav", job);

  Load(path);
  EXPECT_FALSE(Form->miSaveFrames->isEnabled());
  Form->miFramesAx25->trigger();
  EXPECT_EQ(Form->Framing(), TFramingChoice::Ax25);
  Form->btStartClick();
  ASSERT_EQ(Form->Memo1->blockCount(), 2) << "the digits, then the frames";
  EXPECT_EQ(LastLine(*Form), "Кадры AX.25 (nrzi): " + std::to_string(sent.Frames.size()) +
                                 " верных, 0 с ошибкой проверки; первый: N0CALL>CQ");
  ASSERT_TRUE(Form->miSaveFrames->isEnabled());

  const std::string kiss = (Dir / "frames.kiss").string();
  Dialogs->SaveAnswers.push_back(kiss);
  Form->miSaveFrames->trigger();
  EXPECT_EQ(Dialogs->SaveProposals.back(), (Dir / "frames.kiss").string());
  std::vector<std::uint8_t> expected;
  for (const auto& f : sent.Frames) frames::AppendKissFrame(f.data(), f.size(), expected);
  std::ifstream in(kiss, std::ios::binary);
  const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(written, expected);

  // Remembered; HDLC names the size of the first frame instead of its header.
  Reopen();
  EXPECT_EQ(Form->Framing(), TFramingChoice::Ax25);
  EXPECT_TRUE(Form->miFramesAx25->isChecked());
  Load(path);
  Form->miFramesHdlc->trigger();
  Form->btStartClick();
  EXPECT_EQ(LastLine(*Form), "Кадры HDLC (nrzi): " + std::to_string(sent.Frames.size()) +
                                 " верных, 0 с ошибкой проверки; первый: " + std::to_string(sent.Frames[0].size()) +
                                 " байт");

  // "нет": the run's memo as it always was, nothing to save.
  Form->miFramesNone->trigger();
  Form->btStartClick();
  EXPECT_EQ(Form->Memo1->blockCount(), 1);
  EXPECT_FALSE(Form->miSaveFrames->isEnabled());
  EXPECT_TRUE(Dialogs->Messages.empty());
}

TEST_F(WindowTest, FramesMenuReadsPsk31Text) {
  TGenJob job;
  const std::string text = "CQ CQ de N0CALL";
  const TFrameSignal sent = Psk31Signal(text, 64, 32);
  job.Signal.Digits = sent.Digits;
  job.Signal.Pulse = TGenPulse::Psk31;
  job.Signal.SymbolRate = 31.25;
  job.Signal.CarrierHz = 1000.0;
  job.Signal.SampleCount = static_cast<std::int64_t>(sent.Digits.size()) * 256;
  job.Signal.EsN0dB = 20.0;
  Load(WriteGen("psk31.wav", job));
  Form->miCoherent->trigger();
  Form->edFreq->setText(QStringLiteral("1000"));  // nominal values for the coherent receiver
  Form->edRate->setText(QStringLiteral("31.25"));
  Form->miFramesPsk31->trigger();
  Form->btStartClick();
  EXPECT_EQ(LastLine(*Form), "PSK31: " + text);
  EXPECT_FALSE(Form->miSaveFrames->isEnabled()) << "text is no frames";
}

}  // namespace
