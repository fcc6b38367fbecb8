#pragma once
// The window's own texts that its code and its tests share.

// The caption: this prefix, then a notice before the first load, the loaded
// file's name after it.
inline constexpr const char* CaptionPrefix = "Korvane - demo - ";
inline constexpr const char* NoFileNotice = "файл не загружен";
// Shown, followed by the path, for a FIFO, a device or a socket: the window
// reads only files, and never waits on a pipe.
inline constexpr const char* NotRegularFileText = "Не обычный файл (канал, устройство или сокет):\n";
