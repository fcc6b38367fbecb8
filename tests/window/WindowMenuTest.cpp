// The menu bar: its menus and items, when each can act, the receiver
// choice, saving what the window shows, and what is remembered between
// starts.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "TMainLayout.h"
#include "WindowTestFixture.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

QImage Rgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The menus are built from the design's rows (TMainLayout.h), in their
// order; every menu and every item of a menu has a mnemonic of its own, and
// no two items share a key.
TEST_F(WindowTest, MenusAreAsDesignedWithMnemonicsAndKeysOfTheirOwn) {
  const QList<QAction*> bar = Form->MainMenu->actions();
  ASSERT_EQ(bar.size(), static_cast<qsizetype>(std::size(MenuRows)));
  std::set<int> barMnemonics;
  std::set<QKeySequence> keys;
  std::size_t items = 0;
  for (std::size_t m = 0; m < std::size(MenuRows); ++m) {
    const TMenuRow& row = MenuRows[m];
    SCOPED_TRACE(row.Name);
    QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName().toStdString(), row.Name);
    EXPECT_EQ(menu->title().toStdString(), row.Title);
    barMnemonics.insert(QKeySequence::mnemonic(menu->title())[0].toCombined());
    const QList<QAction*> actions = menu->actions();
    std::set<int> itemMnemonics;
    qsizetype at = 0;
    for (const TMenuItemRow& item : row.Items) {
      SCOPED_TRACE(item.Name);
      if (item.SeparatorBefore) {
        ASSERT_LT(at, actions.size());
        EXPECT_TRUE(actions[at++]->isSeparator());
      }
      ASSERT_LT(at, actions.size());
      const QAction* action = actions[at++];
      if (!item.Choices.empty()) {
        // A submenu of choices: checkable items without keys, one group, the first checked.
        const QMenu* choices = action->menu();
        ASSERT_NE(choices, nullptr);
        EXPECT_EQ(choices->objectName().toStdString(), item.Name);
        EXPECT_EQ(choices->title().toStdString(), item.Text);
        itemMnemonics.insert(QKeySequence::mnemonic(choices->title())[0].toCombined());
        const QList<QAction*> offered = choices->actions();
        ASSERT_EQ(offered.size(), static_cast<qsizetype>(item.Choices.size()));
        std::set<int> choiceMnemonics;
        for (std::size_t c = 0; c < item.Choices.size(); ++c) {
          const QAction* choice = offered[static_cast<qsizetype>(c)];
          EXPECT_EQ(choice->objectName().toStdString(), item.Choices[c].Name);
          EXPECT_EQ(choice->text().toStdString(), item.Choices[c].Text);
          EXPECT_TRUE(choice->isCheckable());
          EXPECT_EQ(choice->actionGroup(), Form->grFrames);
          EXPECT_TRUE(choice->shortcut().isEmpty());
          EXPECT_EQ(choice->isChecked(), c == 0);
          choiceMnemonics.insert(QKeySequence::mnemonic(choice->text())[0].toCombined());
        }
        EXPECT_EQ(choiceMnemonics.size(), item.Choices.size()) << "every choice has a mnemonic of its own";
        continue;
      }
      EXPECT_EQ(action->objectName().toStdString(), item.Name);
      EXPECT_EQ(action->text().toStdString(), item.Text);
      EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(item.Keys)));
      EXPECT_EQ(action->isCheckable(), row.Exclusive);
      EXPECT_EQ(action->actionGroup() == Form->grReceiver, row.Exclusive);
      itemMnemonics.insert(QKeySequence::mnemonic(action->text())[0].toCombined());
      if (!action->shortcut().isEmpty()) keys.insert(action->shortcut());
      ++items;
    }
    EXPECT_EQ(at, actions.size()) << "no item beyond the rows";
    EXPECT_EQ(itemMnemonics.size(), row.Items.size()) << "every item of a menu has a mnemonic of its own";
  }
  EXPECT_EQ(barMnemonics.size(), std::size(MenuRows)) << "every menu has a mnemonic of its own";
  EXPECT_EQ(keys.size(), items - 1) << "every item but the About box has a key of its own";
  // The members are the designed items.
  const std::pair<const QAction*, const char*> members[] = {
      {Form->miOpen, "miOpen"},         {Form->miSaveResult, "miSaveResult"}, {Form->miSaveImages, "miSaveImages"},
      {Form->miExit, "miExit"},         {Form->miClassic, "miClassic"},       {Form->miCoherent, "miCoherent"},
      {Form->miEstimate, "miEstimate"}, {Form->miAbout, "miAbout"},       {Form->miSaveFrames, "miSaveFrames"},
      {Form->miFramesNone, "miFramesNone"}, {Form->miFramesAx25, "miFramesAx25"}};
  for (const auto& [action, name] : members) EXPECT_EQ(action->objectName().toStdString(), name);
  EXPECT_TRUE(Form->grReceiver->isExclusive());
  EXPECT_TRUE(Form->miClassic->isChecked());
  EXPECT_FALSE(Form->miCoherent->isChecked());
}

// A key of the menu works wherever the focus is: the fields and the memo
// keep none of them for themselves.
TEST_F(WindowTest, MenuKeysReachTheirItemsFromEveryControl) {
  Load(WritePsk("run.wav", 2, 0.5));
  Form->show();
  QApplication::setActiveWindow(Form.get());
  const auto press = [](QWidget* focus, QAction* item) {
    SCOPED_TRACE(focus->objectName().toStdString() + ": " + item->text().toStdString());
    focus->setFocus();
    QSignalSpy triggered(item, &QAction::triggered);
    const QKeyCombination key = item->shortcut()[0];
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    EXPECT_EQ(triggered.count(), 1);
  };
  for (QWidget* focus : {static_cast<QWidget*>(Form->edFreq), static_cast<QWidget*>(Form->Memo1),
                         static_cast<QWidget*>(Form->cbModul)}) {
    Form->Memo1->setPlainText(QStringLiteral("0123"));  // something to save
    for (QAction* item : {Form->miOpen, Form->miSaveResult, Form->miSaveImages, Form->miCoherent, Form->miClassic,
                          Form->miEstimate})
      press(focus, item);
  }
  press(Form->edRate, Form->miExit);
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(WindowTest, MenuItemsAreEnabledWhenTheyCanAct) {
  // open, save result, save images, exit, classic, coherent, estimate, about
  const auto states = [&] {
    const TfmMain& f = *Form;
    return std::vector<bool>{f.miOpen->isEnabled(),     f.miSaveResult->isEnabled(), f.miSaveImages->isEnabled(),
                             f.miExit->isEnabled(),     f.miClassic->isEnabled(),    f.miCoherent->isEnabled(),
                             f.miEstimate->isEnabled(), f.miAbout->isEnabled()};
  };
  using S = std::vector<bool>;
  EXPECT_EQ(states(), (S{1, 0, 1, 1, 1, 1, 0, 1})) << "at start";
  Load(WritePsk("run.wav", 2, 1.0));
  EXPECT_EQ(states(), (S{1, 0, 1, 1, 1, 1, 1, 1})) << "with a recording";

  S duringRun;
  Form->OnMessages = [&](int block) {
    if (block != 0) return;
    duringRun = states();
    // A key or a click on a disabled item does nothing.
    Form->miEstimate->trigger();
    Form->miCoherent->trigger();
  };
  Form->btStartClick();
  EXPECT_EQ(duringRun, (S{0, 0, 0, 1, 0, 0, 0, 1})) << "during a run";
  EXPECT_EQ(Form->Receiver(), TReceiverChoice::Classic);
  EXPECT_EQ(Form->Memo1->blockCount(), 1);
  EXPECT_EQ(states(), (S{1, 1, 1, 1, 1, 1, 1, 1})) << "after the run";

  // The receivers: one at a time; the band and the carrier loop are the classic one's.
  Form->miCoherent->trigger();
  EXPECT_EQ(Form->Receiver(), TReceiverChoice::Coherent);
  EXPECT_TRUE(Form->miCoherent->isChecked());
  EXPECT_FALSE(Form->miClassic->isChecked());
  EXPECT_FALSE(Form->edBand->isEnabled());
  EXPECT_FALSE(Form->cbPLL->isEnabled());
  EXPECT_TRUE(Form->btStart->isEnabled()) << "the classic receiver's recording serves the coherent one";
  Form->miClassic->trigger();
  EXPECT_EQ(Form->Receiver(), TReceiverChoice::Classic);
  EXPECT_TRUE(Form->edBand->isEnabled());
  EXPECT_TRUE(Form->cbPLL->isEnabled());
  EXPECT_TRUE(Dialogs->Messages.empty());

  // "Выход" closes the window as its close button does.
  Form->show();
  Form->miExit->trigger();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(FftTablesAlive());
}

TEST_F(WindowTest, SavesTheResultLineAndTheImages) {
  const std::string recording = WritePsk("run.wav", 2, 1.0);
  Load(recording);
  Form->btStartClick();
  const std::string digits = Form->Memo1->toPlainText().toStdString();
  ASSERT_GT(digits.size(), 50u);
  Form->AppendResultLine("012");  // the last line is what is saved

  // Cancelled: nothing written. The dialog proposes the recording's name.
  Form->miSaveResult->trigger();
  EXPECT_EQ(Dialogs->SaveProposals.back(), (Dir / "run-result.txt").string());
  Dialogs->SaveAnswers.push_back((Dir / "result.txt").string());
  Form->miSaveResult->trigger();
  EXPECT_EQ(ReadText(Dir / "result.txt"), "012\n");

  // Both pictures as the window shows them.
  Dialogs->SaveAnswers.push_back((Dir / "pictures.png").string());
  Form->miSaveImages->trigger();
  EXPECT_EQ(Dialogs->SaveProposals.back(), (Dir / "run.png").string());
  EXPECT_TRUE(Dialogs->Questions.empty());
  const QImage spectrum(QString::fromStdString((Dir / "pictures-spectrum.png").string()));
  const QImage vector(QString::fromStdString((Dir / "pictures-vector.png").string()));
  EXPECT_EQ(Rgb32(spectrum), Form->imSpec->Image());
  EXPECT_EQ(Rgb32(vector), Form->imVec->Image());
  EXPECT_GT(CountPixels(Form->imSpec->Image(), ToRgb32(clRed)), 100) << "the carrier marker is in the picture";

  // Files already there are replaced only when the user agrees.
  std::ofstream(Dir / "pictures-vector.png") << "old";
  Dialogs->SaveAnswers.push_back((Dir / "pictures").string());  // no extension typed
  Form->miSaveImages->trigger();
  ASSERT_EQ(Dialogs->Questions.size(), 1u);
  EXPECT_NE(Dialogs->Questions[0].find((Dir / "pictures-spectrum.png").string()), std::string::npos);
  EXPECT_NE(Dialogs->Questions[0].find((Dir / "pictures-vector.png").string()), std::string::npos);
  EXPECT_EQ(ReadText(Dir / "pictures-vector.png"), "old");
  Dialogs->SaveAnswers.push_back((Dir / "pictures.PNG").string());
  Dialogs->ConfirmAnswers.push_back(true);
  Form->miSaveImages->trigger();
  EXPECT_EQ(Rgb32(QImage(QString::fromStdString((Dir / "pictures-vector.png").string()))), Form->imVec->Image());

  // A file that cannot be written is said so, and nothing is left behind.
  const fs::path nowhere = Dir / "no-such-folder" / "result.txt";
  Dialogs->SaveAnswers.push_back(nowhere.string());
  Form->miSaveResult->trigger();
  ASSERT_EQ(Dialogs->Messages.size(), 1u);
  EXPECT_EQ(Dialogs->Messages[0].rfind("Не удалось записать " + nowhere.string() + ": ", 0), 0u)
      << Dialogs->Messages[0];
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

TEST_F(WindowTest, RemembersTheReceiverAndTheLastFolder) {
  // Nothing stored: as the window always started (StartsWithTheDesignedControls).
  EXPECT_EQ(Form->Receiver(), TReceiverChoice::Classic);

  fs::create_directories(Dir / "takes");
  const std::string path = WritePsk("takes/run.wav", 2, 0.5);
  Form->miCoherent->trigger();
  Load(path);
  Reopen();
  EXPECT_EQ(Form->Receiver(), TReceiverChoice::Coherent);
  EXPECT_TRUE(Form->miCoherent->isChecked());
  EXPECT_FALSE(Form->edBand->isEnabled());
  EXPECT_FALSE(Form->cbPLL->isEnabled());
  EXPECT_FALSE(Form->btStart->isEnabled()) << "recordings are not remembered";
  Form->btFileOpenClick();
  EXPECT_EQ(Dialogs->InitialDirs.back(), (Dir / "takes").string());

  // A folder that is gone, and a choice this version does not know, count as none.
  Form->miClassic->trigger();
  fs::remove_all(Dir / "takes");
  QSettings(QStringLiteral("korvane"), QStringLiteral("korvane"))
      .setValue(QStringLiteral("receiver"), QStringLiteral("other"));
  Reopen();
  EXPECT_EQ(Form->Receiver(), TReceiverChoice::Classic);
  EXPECT_TRUE(Form->edBand->isEnabled());
  EXPECT_EQ(Form->State().LastDir, ExecutableDir());
}

}  // namespace
