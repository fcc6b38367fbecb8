/*
 * Recognises a SigMF pair by its endings, derives either path from the other, and turns the JSON
 * metadata into a sample type and a rate. ReadSigMF opens the metadata file and hands the stream
 * to ParseSigMF, which checks the fields in turn and throws at the first one it cannot accept;
 * only after that is the data path filled in. The data file itself is not opened here.
 */
#include "SigMF.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "EAudioError.h"

namespace {

constexpr std::string_view kMeta = ".sigmf-meta";
constexpr std::string_view kData = ".sigmf-data";

bool EndsWith(const std::string& s, std::string_view end) {
  // The strict > refuses a bare ending, so a matching name keeps at least one character once the
  // ending is cut.
  return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool IsSigMFName(const std::string& path) { return EndsWith(path, kMeta) || EndsWith(path, kData); }

// Both endings are equally long, so either is cut the same way.
std::string SigMFMetaPath(const std::string& path) { return path.substr(0, path.size() - kMeta.size()) + std::string(kMeta); }
std::string SigMFDataPath(const std::string& path) { return path.substr(0, path.size() - kData.size()) + std::string(kData); }

TSigMFRecording ReadSigMF(const std::string& path) {
  const std::string metaPath = SigMFMetaPath(path);
  std::ifstream in(metaPath, std::ios::binary);
  if (!in) throw EAudioError(path, "no SigMF metadata " + metaPath + " to read");
  TSigMFRecording recording = ParseSigMF(in, path);
  recording.DataPath = SigMFDataPath(path);
  return recording;
}

TSigMFRecording ParseSigMF(std::istream& in, const std::string& path) {
  nlohmann::json meta;
  try {
    meta = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw EAudioError(path, "damaged SigMF metadata (" + std::string(e.what()) + ")");
  }
  // The contains test comes first because operator[] on a non-const object would insert a null
  // "global".
  const nlohmann::json* global = meta.is_object() && meta.contains("global") ? &meta["global"] : nullptr;
  if (!global || !global->is_object()) throw EAudioError(path, "SigMF metadata without its \"global\" object");

  const auto datatype = global->find("core:datatype");
  if (datatype == global->end() || !datatype->is_string())
    throw EAudioError(path, "SigMF metadata without \"core:datatype\"");
  const auto type = SampleTypeFromSigMF(datatype->get<std::string>());
  if (!type) throw EAudioError(path, "unsupported format (SigMF datatype \"" + datatype->get<std::string>() + "\")");

  const auto rate = global->find("core:sample_rate");
  if (rate == global->end() || !rate->is_number() || !(rate->get<double>() > 0.0))
    throw EAudioError(path, "SigMF metadata without a positive \"core:sample_rate\"");

  // An absent count passes as one channel; a present one must be an unsigned integer, so 1.0 is
  // refused just as 2 is.
  const auto channels = global->find("core:num_channels");
  if (channels != global->end() && !(channels->is_number_unsigned() && channels->get<unsigned>() == 1))
    throw EAudioError(path, "SigMF recording of " + channels->dump() + " channels; only one channel is read");

  return TSigMFRecording{"", *type, rate->get<double>()};
}
