// The window's error messages: each kind the libraries throw said in
// Russian, with the file's name or the refused text where the user needs it.

#include "WindowErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>

#include "app/FloatText.h"
#include "app/RecordingLoader.h"
#include "audio/EAudioError.h"
#include "coherent/EInputError.h"
#include "dsp/EMathError.h"

namespace {

// True when text has no Latin letter outside the parts allowed (a file name,
// a library's detail in parentheses).
bool RussianOutside(const std::string& text, const std::string& allowed) {
  std::string rest = text;
  if (!allowed.empty()) {
    // Only the first occurrence is cut out; if the allowed part is missing, the whole text is
    // checked, so its Latin letters still count.
    const std::size_t at = rest.find(allowed);
    if (at != std::string::npos) rest.erase(at, allowed.size());
  }
  // In UTF-8 every byte of a Cyrillic letter, a guillemet or a dash is 0x80 or above, so it falls
  // outside both ranges whether char is signed or not. Digits and punctuation pass too.
  for (char c : rest)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
  return true;
}

TEST(WindowErrorText, EveryKindInRussian) {
  struct Case {
    // A callable rather than a stored exception, so that each error is really thrown, some of them
    // by library code such as StrToFloat.
    std::function<void()> Throw;
    std::string Text;
    // Empty means no Latin letter at all; for the a.flac case it is the entire message, which
    // leaves the exact comparison to do the checking.
    std::string Allowed;  // Latin text the message may keep
  } cases[] = {
      {[] { throw std::bad_alloc(); }, "Не хватает памяти", ""},
      {[] { StrToFloat("1800,5"); }, "«1800,5» — не число (числа пишутся с точкой: 1800.5)", ""},
      {[] { throw EMathError(TMathFault::InvalidOperation); }, "Недопустимая операция с плавающей точкой", ""},
      {[] { throw EMathError(TMathFault::DivisionByZero); }, "Деление на ноль с плавающей точкой", ""},
      {[] { throw EMathError(TMathFault::Overflow); }, "Переполнение с плавающей точкой", ""},
      {[] { throw EInOutError("File not found", ENOENT); }, "Файл не найден", ""},
      {[] { throw EInOutError("File access denied", EACCES); }, "Нет доступа к файлу", ""},
      {[] { throw EInOutError("File too large", EFBIG); }, "Файл слишком велик для классического приёмника", ""},
      {[] { throw EInOutError("I/O error 5", EIO); }, "Ошибка ввода-вывода 5", ""},
      {[] { throw EInOutError("the file shrank while it was read: 4 of 8 samples", 0); },
       "Файл изменился во время чтения (the file shrank while it was read: 4 of 8 samples)",
       "the file shrank while it was read: 4 of 8 samples"},
      {[] { throw EAudioError("take.wav", "not found", ENOENT); }, "take.wav: файл не найден", "take.wav"},
      {[] { throw EAudioError("takes", "is a folder, not a recording", EISDIR); }, "takes: это папка, а не запись",
       "takes"},
      {[] { throw EAudioError("a.flac", "damaged (bad header)"); }, "a.flac: запись не прочитана (damaged (bad header))",
       "a.flac: запись не прочитана (damaged (bad header))"},
      {[] { throw coherent::EInputError(coherent::TInputFault::SymbolRate, "symbol rate must be above 0"); },
       "Скорость должна быть больше 0 и не больше половины частоты дискретизации", ""},
      {[] { throw coherent::EInputError(coherent::TInputFault::CarrierIq, "carrier must lie within"); },
       "Частота несущей записи I/Q должна лежать в пределах ± половины частоты дискретизации", "I/Q"},
      {[] { throw EWindowError("Не удалось записать"); }, "Не удалось записать", ""},
      {[] { throw std::runtime_error("something else"); }, "Ошибка: something else", "something else"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      c.Throw();
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::exception& e) {
      // The catch is by reference, so the exception keeps its real type and ErrorText can tell the
      // kinds apart behind std::exception.
      EXPECT_EQ(ErrorText(e), c.Text);
      EXPECT_TRUE(RussianOutside(ErrorText(e), c.Allowed));
    }
  }
  // Every input fault has words of its own.
  for (int fault = 0; fault <= static_cast<int>(coherent::TInputFault::NotFinite); ++fault) {
    // Walks the values from 0 to NotFinite by number; an enumerator placed after NotFinite would
    // not be visited.
    const std::string text = ErrorText(coherent::EInputError(static_cast<coherent::TInputFault>(fault), "x"));
    EXPECT_TRUE(RussianOutside(text, "I/Q")) << text;
    // Getting this general phrase back would mean that the fault was given no wording; the number
    // printed tells which one.
    EXPECT_NE(text, "Недопустимые данные для когерентного приёмника") << fault;
  }
  EXPECT_EQ(NoSignalText("noise only"), "PSK-сигнал не найден (noise only)");
}

}  // namespace
