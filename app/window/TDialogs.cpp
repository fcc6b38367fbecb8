/*
 * Words the two questions about reading a recording and puts them through the virtual dialogs; the
 * rate returns as typed, the channel choice as read options.
 */
#include "TDialogs.h"

#include <cstddef>
#include <utility>

std::optional<std::string> TDialogs::AskSampleRate(const std::string& fileName) {
  return AskText("Частота дискретизации", fileName + ": запись I/Q без заголовка.\nЧастота дискретизации, Гц:", "");
}

std::optional<TReadOptions> TDialogs::AskChannel(const std::string& fileName, const TRecordingInfo& info) {
  std::vector<std::string> items;
  std::vector<TReadOptions> choices;
  // Fills both lists in step, so a chosen index fits either: for two channels, index 3 gives
  // Channel 0 with Iq true.
  const auto add = [&](std::string item, int channel, bool iq) {
    items.push_back(std::move(item));
    TReadOptions options;
    options.Channel = channel;
    options.Iq = iq;
    choices.push_back(options);
  };
  if (info.Channels == 2) {
    add("Среднее двух каналов", 0, false);
    add("Канал 1 (левый)", 1, false);
    add("Канал 2 (правый)", 2, false);
    add("I/Q: канал 1 — I, канал 2 — Q", 0, true);
  } else {
    for (int channel = 1; channel <= info.Channels; ++channel) add("Канал " + std::to_string(channel), channel, false);
  }
  const std::optional<int> chosen = ChooseItem("Канал записи", fileName + ": " + info.Describe() + ".\nЧто читать:", items);
  // Checked before the cast below, which would turn -1 into a huge index.
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(choices.size())) return std::nullopt;
  return choices[static_cast<std::size_t>(*chosen)];
}
