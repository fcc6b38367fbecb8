/*
 * Runs a file's decided digits through the frame decoder and turns what it finds into text.
 * FindFrames gives each frame its times by mapping symbol numbers to sample indexes, and its
 * outcome feeds both FrameLines, for the output lines, and FrameSummary, for the one-line count.
 * PSK31 takes a separate way through all three, as it yields running text instead of frames.
 */
#include "FrameJob.h"

#include <cstdio>
#include <stdexcept>

#include "frames/Ax25Frame.h"
#include "frames/HexText.h"

TFrameOutcome FindFrames(const std::string& digits, const std::vector<std::int64_t>& samples, double sampleRate,
                         int phases, const TFrameRequest& request) {
  if (request.Framing == frames::TFraming::Psk31 && phases != 2)
    throw std::invalid_argument("PSK31 text is sent on two phases; the signal has " + std::to_string(phases));
  frames::TFrameDecoder decoder({phases, request.Mapping, request.Line, request.Framing});
  decoder.Push(digits);
  TFrameOutcome out;
  out.Framing = request.Framing;
  out.Failed = decoder.Failed();
  if (request.Framing == frames::TFraming::Psk31) out.Text = decoder.Text();
  // A symbol number is also the index into samples: if symbol 40 was decided at sample 12000 and
  // the rate is 8000, its time is 1.5 s. A number outside the list gives 0, a negative one
  // included, since the cast makes it huge.
  const auto timeOf = [&](std::int64_t symbol) {
    const auto i = static_cast<std::size_t>(symbol);
    return i < samples.size() ? static_cast<double>(samples[i]) / sampleRate : 0.0;
  };
  for (frames::TFoundFrame& f : decoder.Frames()) {
    const double start = timeOf(f.FirstSymbol), end = timeOf(f.LastSymbol);
    out.Frames.push_back({std::move(f), start, end});
  }
  return out;
}

std::string TerminalText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, which would otherwise add a second line feed.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string FrameLines(const std::string& file, const TFrameOutcome& o, bool prefixText) {
  std::string lines;
  if (o.Framing == frames::TFraming::Psk31) {
    const std::string text = TerminalText(o.Text);
    if (!prefixText) return text.empty() || text.back() == '\n' ? text : text + '\n';
    // Blank lines keep their prefix, and a last line without a line feed gets one: "AB\n\nC" from
    // file f becomes "f: AB", "f: " and "f: C".
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines += file + ": " + text.substr(start, end - start) + '\n';
      start = end + 1;
    }
    return lines;
  }
  for (const TTimedFrame& t : o.Frames) {
    const std::vector<std::uint8_t>& bytes = t.Frame.Bytes;
    char head[64];
    std::snprintf(head, sizeof head, "%.3f %zu ", t.StartS, bytes.size());
    lines += file + ": " + head + frames::HexText(bytes);
    if (t.Frame.Ax25) {
      const frames::TAx25Frame& a = *t.Frame.Ax25;
      lines += ' ' + frames::Ax25HeaderText(a) + ": " + frames::PrintableText(a.Info.data(), a.Info.size());
    }
    lines += '\n';
  }
  return lines;
}

std::string FrameSummary(const TFrameOutcome& o) {
  // Counts the text as decoded, including control characters that TerminalText drops.
  if (o.Framing == frames::TFraming::Psk31)
    return o.Text.empty() ? "no text" : std::to_string(o.Text.size()) + " characters of text";
  const std::string failed = std::to_string(o.Failed) + " failed the check";
  if (o.Frames.empty()) return "no valid frame (" + failed + ")";
  return std::to_string(o.Frames.size()) + (o.Frames.size() == 1 ? " frame, " : " frames, ") + failed;
}
