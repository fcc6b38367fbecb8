/*
 * Decodes a finished run's digits into frames or text and words the outcome for the memo. PSK31
 * goes once through a decoder and yields text only. HDLC and AX.25 push the same digits through a
 * fresh decoder for each line code, and the best result supplies the frames, the failure count and
 * the line code named in the memo. The frames' bytes can then go to KissBytes.
 */
#include "RunFrames.h"

#include "frames/Ax25Frame.h"
#include "frames/Kiss.h"
#include "frames/TFrameDecoder.h"

namespace {

// The line codes tried for HDLC and AX.25, the first kept on a tie.
constexpr const char* kLines[] = {"nrzi", "g3ruh,nrzi", "none"};

// Line ends and other control characters as blanks: the memo line stays one line.
std::string OneLine(const std::string& text) {
  std::string line;
  // The cast matters where char is signed: bytes from 0x80 up would be negative there, count as
  // below 0x20 and be blanked.
  for (const char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  return line;
}

std::string FirstHeader(const frames::TFoundFrame& f, frames::TFraming framing) {
  // Under AX.25 framing a frame can pass its check and yet carry no AX.25 header; it is then
  // described by its size.
  if (framing == frames::TFraming::Ax25 && f.Ax25) return frames::Ax25HeaderText(*f.Ax25);
  return std::to_string(f.Bytes.size()) + " байт" + (framing == frames::TFraming::Ax25 ? ", не AX.25" : "");
}

}  // namespace

TRunFrames FrameRunDigits(TFramingChoice choice, const std::string& digits, int phases) {
  TRunFrames out;
  if (choice == TFramingChoice::None) return out;
  if (choice == TFramingChoice::Psk31) {
    if (phases != 2) {
      out.MemoLine = "PSK31: текст передаётся двумя фазами, а здесь " + std::to_string(phases);
      return out;
    }
    frames::TFrameDecoder decoder({2, frames::TBitMapping::Gray, frames::DefaultLine(frames::TFraming::Psk31),
                                   frames::TFraming::Psk31});
    decoder.Push(digits);
    out.MemoLine = "PSK31: " + OneLine(decoder.Text());
    return out;
  }
  const frames::TFraming framing = choice == TFramingChoice::Ax25 ? frames::TFraming::Ax25 : frames::TFraming::Hdlc;
  std::vector<frames::TFoundFrame> best;
  std::int64_t failed = 0;
  const char* line = kLines[0];
  for (const char* candidate : kLines) {
    frames::TFrameDecoder decoder({phases, frames::TBitMapping::Gray, frames::ParseLineCodes(candidate), framing});
    decoder.Push(digits);
    std::vector<frames::TFoundFrame> found = decoder.Frames();
    // The first candidate is taken even with no frames, so that failed and line describe a real
    // attempt. After that only a strictly larger count wins: 3, 3 and 5 frames select the third
    // code, 0, 0 and 0 stay with the first.
    if (candidate == kLines[0] || found.size() > best.size()) {
      best = std::move(found);
      failed = decoder.Failed();
      line = candidate;
    }
  }
  const std::string name = std::string("Кадры ") + (framing == frames::TFraming::Ax25 ? "AX.25" : "HDLC");
  const std::string failedText = std::to_string(failed) + " с ошибкой проверки";
  if (best.empty()) {
    out.MemoLine = name + ": ни одного верного (" + failedText + ")";
    return out;
  }
  // The header has to be read before the loop below moves the bytes out of best.
  out.MemoLine = name + " (" + line + "): " + std::to_string(best.size()) + " верных, " + failedText +
                 "; первый: " + FirstHeader(best.front(), framing);
  for (frames::TFoundFrame& f : best) out.Frames.push_back(std::move(f.Bytes));
  return out;
}

std::vector<std::uint8_t> KissBytes(const std::vector<std::vector<std::uint8_t>>& frames) {
  std::vector<std::uint8_t> bytes;
  for (const auto& f : frames) frames::AppendKissFrame(f.data(), f.size(), bytes);
  return bytes;
}
