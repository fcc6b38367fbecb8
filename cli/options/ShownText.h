#pragma once
// Names and values as the tools' messages show them, so that one message is
// always one line: a file name with a line end in it must not split the
// "PROGRAM: FILE: reason" line, nor a control character reach the terminal.
//
// A text that would show as it is, is shown as it is. Otherwise it goes in
// double quotes, with \ and " escaped and every control character (below
// 0x20, and 0x7f) written as \n, \r, \t or \xHH. Bytes of 0x80 and above
// (UTF-8) are left alone.

#include <string>
#include <string_view>

// A file name: quoted only when it holds a control character.
std::string ShownName(std::string_view name);

// An option's value: quoted also when empty or when it holds a blank, so
// that "--mod ' 4'" shows where its value starts and ends.
std::string ShownValue(std::string_view value);
