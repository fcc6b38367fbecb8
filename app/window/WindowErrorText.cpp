/*
 * Turns a caught exception into the sentence shown to the user: ErrorText finds the exception's
 * type and, for errors that carry a fault or a system code, hands them to one of the helpers above
 * it, which switch on that value to pick the words. Nothing here keeps state. A new fault or error
 * type needs its own case, or it falls to a general wording.
 */
#include "WindowErrorText.h"

#include <cerrno>
#include <new>

#include "app/FloatText.h"
#include "app/RecordingLoader.h"
#include "audio/EAudioError.h"
#include "coherent/EInputError.h"
#include "dsp/EMathError.h"

namespace {

// The switch has no default, so a compiler can warn when a TMathFault is added without its text;
// the return after it serves a value outside the cases.
std::string MathText(TMathFault fault) {
  switch (fault) {
    case TMathFault::InvalidOperation: return "Недопустимая операция с плавающей точкой";
    case TMathFault::DivisionByZero: return "Деление на ноль с плавающей точкой";
    case TMathFault::Overflow: return "Переполнение с плавающей точкой";
  }
  return "Ошибка вычислений с плавающей точкой";
}

// The classic loader's file errors, by the system's code.
std::string FileText(const EInOutError& error) {
  switch (error.Code) {
    case ENOENT: return "Файл не найден";
    case EACCES:
    case EPERM: return "Нет доступа к файлу";
    case EFBIG: return "Файл слишком велик для классического приёмника";
    case ENOMEM: return "Не хватает памяти";
    // Code 0 is no system error, so the exception's own words stand as the detail instead of a
    // number.
    case 0: return "Файл изменился во время чтения (" + std::string(error.what()) + ")";
    default: return "Ошибка ввода-вывода " + std::to_string(error.Code);
  }
}

// The recording reader's, by the system's code where the system failed.
std::string ReaderText(const EAudioError& error) {
  // Built from Name() and Reason(), not from what(), which already joins the two: "take.wav" with
  // the reason "3 channels" gives "take.wav: запись не прочитана (3 channels)".
  const std::string name = error.Name() + ": ";
  switch (error.SystemCode()) {
    case 0: return name + "запись не прочитана (" + error.Reason() + ")";
    case ENOENT: return name + "файл не найден";
    case EACCES:
    case EPERM: return name + "нет доступа к файлу";
    case EISDIR: return name + "это папка, а не запись";
    default: return name + "ошибка чтения " + std::to_string(error.SystemCode());
  }
}

std::string InputText(coherent::TInputFault fault) {
  switch (fault) {
    case coherent::TInputFault::SampleRate: return "Частота дискретизации записи должна быть от 4000 до 192000 Гц";
    case coherent::TInputFault::Carrier:
      return "Частота несущей должна быть больше 0 Гц и меньше половины частоты дискретизации";
    case coherent::TInputFault::CarrierIq:
      return "Частота несущей записи I/Q должна лежать в пределах ± половины частоты дискретизации";
    case coherent::TInputFault::SymbolRate:
      return "Скорость должна быть больше 0 и не больше половины частоты дискретизации";
    case coherent::TInputFault::Phases: return "Число фаз должно быть 2, 4 или 8";
    case coherent::TInputFault::Rolloff: return "Коэффициент скругления должен быть от 0 до 1";
    case coherent::TInputFault::NotFinite: return "В записи есть отсчёт, который не является конечным числом";
  }
  return "Недопустимые данные для когерентного приёмника";
}

}  // namespace

// The tests run in order and the first match wins, so a class derived from another one tested here
// must stand before it. Casting the pointer gives null on a mismatch, where casting a reference
// would throw.
std::string ErrorText(const std::exception& error) {
  if (dynamic_cast<const EWindowError*>(&error) != nullptr) return error.what();
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "Не хватает памяти";
  if (const auto* e = dynamic_cast<const EConvertError*>(&error))
    return "«" + e->Text() + "» — не число (числа пишутся с точкой: 1800.5)";
  if (const auto* e = dynamic_cast<const EMathError*>(&error)) return MathText(e->Fault());
  if (const auto* e = dynamic_cast<const EInOutError*>(&error)) return FileText(*e);
  if (const auto* e = dynamic_cast<const EAudioError*>(&error)) return ReaderText(*e);
  if (const auto* e = dynamic_cast<const coherent::EInputError*>(&error)) return InputText(e->Fault());
  // Anything else: the library's words, said to be an error.
  return std::string("Ошибка: ") + error.what();
}

std::string NoSignalText(const std::string& seen) { return "PSK-сигнал не найден (" + seen + ")"; }
