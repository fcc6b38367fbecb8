// Raw I/Q files and SigMF recordings: every stored coding decodes to the
// same scale, and the files read as complex (or real) samples at their rate.

#include <gtest/gtest.h>

#include <complex>
#include <cstring>

#include "AudioTestFiles.h"
#include "audio/TSampleType.h"

namespace {

struct TCodingCase {
  const char* Name;         // SigMF datatype
  TBytes Bytes;             // two values as stored
  std::vector<float> Want;  // decoded
};

// Each row stores -1/2 (or the coding's lowest code) and a positive value.
const TCodingCase kCodings[] = {
    {"rf32_le", {0, 0, 0, 0xBF, 0, 0, 0x40, 0x3F}, {-0.5f, 0.75f}},
    {"cf32_be", {0xBF, 0, 0, 0, 0x3F, 0x40, 0, 0}, {-0.5f, 0.75f}},
    {"cf64_le", {0, 0, 0, 0, 0, 0, 0xE0, 0xBF, 0, 0, 0, 0, 0, 0, 0xE8, 0x3F}, {-0.5f, 0.75f}},
    {"ci32_le", {0, 0, 0, 0x80, 0, 0, 0, 0x60}, {-1.0f, 0.75f}},
    {"ci16_le", {0x00, 0xC0, 0x00, 0x60}, {-0.5f, 0.75f}},
    {"ri16_be", {0x80, 0x00, 0x00, 0x01}, {-1.0f, 1.0f / 32768.0f}},
    {"ci8", {0xC0, 0x60}, {-0.5f, 0.75f}},
    {"cu8", {0x40, 0xE0}, {-0.5f, 0.75f}},
    {"ru16_le", {0x00, 0x40, 0xFF, 0xFF}, {-0.5f, 32767.0f / 32768.0f}},
    {"cu32_be", {0x00, 0x00, 0x00, 0x00, 0xE0, 0x00, 0x00, 0x00}, {-1.0f, 0.75f}},
};

TEST(SampleTypeTest, EveryCodingDecodesToFullScaleOne) {
  for (const TCodingCase& c : kCodings) {
    SCOPED_TRACE(c.Name);
    const auto type = SampleTypeFromSigMF(c.Name);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->Name(), c.Name);
    ASSERT_EQ(type->ValueBytes() * 2, c.Bytes.size());
    std::vector<float> got(2);
    type->Decode(c.Bytes.data(), 2, got.data());
    EXPECT_EQ(got, c.Want);
  }
  // Names that are not SigMF datatypes: a 16-bit coding without its byte
  // order, an 8-bit one with one, an unknown width, no leading c or r.
  for (const char* bad : {"ci16", "cu8_le", "cf16_le", "f32_le", "cf32_le_x", ""})
    EXPECT_FALSE(SampleTypeFromSigMF(bad)) << bad;
}

class RawIqTest : public AudioFilesTest {
 protected:
  // A few I/Q points that every coding stores exactly.
  const std::vector<std::complex<float>> Points{{0.5f, -0.25f}, {-1.0f, 0.0f}, {0.125f, 0.75f}, {-0.5f, 0.5f}};

  TBytes Encode(const char* type) const {
    TBytes b;
    for (std::complex<float> z : Points)
      for (float v : {z.real(), z.imag()}) {
        if (std::string(type) == "cf32") {
          unsigned char bytes[4];
          std::memcpy(bytes, &v, 4);  // little-endian machines
          b.insert(b.end(), bytes, bytes + 4);
        } else if (std::string(type) == "cs16") {
          const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32768.0f));
          b.insert(b.end(), {static_cast<unsigned char>(s & 0xFF), static_cast<unsigned char>(s >> 8)});
        } else {
          b.push_back(static_cast<unsigned char>(v * 128.0f + 128.0f));
        }
      }
    return b;
  }
};

TEST_F(RawIqTest, RawFilesByTheirExtension) {
  for (const char* type : {"cf32", "cs16", "cu8"}) {
    SCOPED_TRACE(type);
    const std::string path = WriteBytes(std::string("radio.") + type, Encode(type));
    TReadOptions options;
    options.SampleRate = 96000.0;
    TAudioReader reader(path, options);
    EXPECT_TRUE(reader.Complex());
    EXPECT_EQ(reader.Info().Frames, 4);
    EXPECT_EQ(reader.Info().Describe(), "raw I/Q, complex, 96000 Hz, " + RawSampleType(type)->Name());
    EXPECT_EQ(ReadComplex(reader), Points);
  }
}

TEST_F(RawIqTest, SigMFByItsMetaOrItsData) {
  WriteBytes("rec.sigmf-data", Encode("cs16"));
  const std::string meta =
      R"({"global": {"core:datatype": "ci16_le", "core:sample_rate": 48000, "core:version": "1.0.0"},
                              "captures": [{"core:sample_start": 0, "core:frequency": 145800000}], "annotations": []})";
  WriteBytes("rec.sigmf-meta", TBytes(meta.begin(), meta.end()));
  for (const char* name : {"rec.sigmf-meta", "rec.sigmf-data"}) {
    SCOPED_TRACE(name);
    TAudioReader reader(Path(name), {});
    EXPECT_EQ(reader.Info().Describe(), "SigMF, complex, 48000 Hz, ci16_le");
    EXPECT_EQ(ReadComplex(reader), Points);
  }

  // Real data: one real sample per value, read in the real form.
  const std::string real = R"({"global": {"core:datatype": "ri16_le", "core:sample_rate": 8000}})";
  WriteBytes("real.sigmf-meta", TBytes(real.begin(), real.end()));
  WriteBytes("real.sigmf-data", Encode("cs16"));
  TAudioReader reader(Path("real.sigmf-data"), {});
  EXPECT_FALSE(reader.Complex());
  EXPECT_EQ(reader.Info().Describe(), "SigMF, mono, 8000 Hz, ri16_le");
  std::vector<float> want;
  for (std::complex<float> z : Points) want.insert(want.end(), {z.real(), z.imag()});
  EXPECT_EQ(ReadReal(reader), want);
}

}  // namespace
